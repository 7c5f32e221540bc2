#pragma once
// État commun du sous-classement dans le processus : registre des sous-classeurs démarrés, noms
// des deux propriétés de fenêtre, crochet (filtre d'événements) partagé par les fenêtres.
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class GSubClasser;
class QWidget;

// Message sans équivalent Qt direct, ou envoyé par SendMessage à une fenêtre accrochée.
class EvenementMessage : public QEvent {
public:
    static QEvent::Type type();
    EvenementMessage(qint32 msg, qint32 w, qint32 l)
        : QEvent(type()), uMsg(msg), wParam(w), lParam(l) {}
    qint32 uMsg;
    qint32 wParam;
    qint32 lParam;
    qint32 resultat = 0;
};

class MSubClasser : public QObject {
    Q_OBJECT
public:
    static MSubClasser& instance();

    // Registre : "#" + KeyRnd, dans l'ordre d'ajout.
    void Enregistrer(GSubClasser* s);
    void Retirer(GSubClasser* s);
    int nombreEnregistres() const;

    // Noms des propriétés "OLDPROC-..." et "SUBCOUNT-...", faits une fois par processus.
    void FaireNoms();
    const QByteArray& nomOldProc() const { return m_nomOldProc; }
    const QByteArray& nomCompte() const { return m_nomCompte; }

    // Remplace / rend la procédure de la fenêtre ; rend l'ancienne.
    qint32 Accrocher(QWidget* fenetre);
    void Decrocher(QWidget* fenetre);
    bool estAccrochee(QWidget* fenetre) const;

    // La procédure de fenêtre partagée : rend le résultat ; continuer dit si le message
    // poursuit vers l'ancienne procédure.
    qint32 WindowProc(qint32 hwnd, qint32 uMsg, qint32 wParam, qint32 lParam, bool& continuer);
    // Livre un message à la gestion propre de la fenêtre, sans passer par les filtres.
    qint32 AppelerProcedure(QWidget* fenetre, qint32 uMsg, qint32 wParam, qint32 lParam);
    // Suivi du survol et de la sortie demandé sur un mouvement.
    void SuivreSouris(qint32 hwnd);

    // Capture de la souris, suivie d'un mouvement factice à la position du pointeur, lu avant tout
    // autre événement de souris de la fenêtre : le contrôle sait aussitôt où est le pointeur.
    void Capturer(qint32 hwnd, qint32 lParam);
    static qint32 CodeVirtuel(int cleQt);
    static bool Traduire(QWidget* fenetre, QEvent* e, qint32& uMsg, qint32& wParam, qint32& lParam);

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    MSubClasser() = default;
    struct Suivi {
        bool sortie = false;
        bool survolEnAttente = false;
        qint32 dernierePosition = 0;
        bool suiviSourisAvant = false;
        bool mouvementCapture = false;
        qint32 positionCapture = 0;
    };
    void LivrerMouvementCapture(QWidget* fenetre, qint32 hwnd);
    QList<QPair<QString, QPointer<GSubClasser>>> m_registre;
    QByteArray m_nomOldProc;
    QByteArray m_nomCompte;
    QHash<QWidget*, Suivi> m_suivis;
    qint32 m_prochaineProcedure = 0x00400000;
};
