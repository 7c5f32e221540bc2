#pragma once
// L'état de la liaison avec le décodeur, au niveau du programme : le port série de la fenêtre
// principale, le tampon de réception et le texte brut montré par la fenêtre de configuration.
#include "base/Parametres.h"
#include "link/Journal.h"
#include "link/PortSerie.h"
#include "timing/Programme.h"
#include <QObject>
#include <QString>

class Liaison : public QObject {
    Q_OBJECT
public:
    // Les enregistrements reçus sont offerts aux courses de ce programme.
    explicit Liaison(Programme& courses, QObject* parent = nullptr);

    Programme& courses() const { return m_courses; }
    // La fenêtre de configuration, tant qu'elle est montrée, veut voir chaque lot reçu en texte
    // brut ; aucun passage n'est alors enregistré, sauf pour les courses qui tiennent le décodeur.
    bool versTexteBrut() const { return m_texteBrut; }
    void setTexteBrut(bool brut) { m_texteBrut = brut; }

    // La seule entrée de la réception : le port l'appelle à chaque arrivée, les opérations qui
    // démarrent ou arrêtent le décodeur pour traiter ce qu'il a envoyé juste avant. Le lot est
    // montré brut ou offert aux courses, puis acquitté.
    void recevoir();

    // Le port du décodeur ; sa réception déclenche recevoir().
    PortSerie MSComm;
    // Ce qui a été reçu et pas encore utilisé (un enregistrement coupé attend la suite).
    QString TamponReception;
    // Les lots reçus pour le chronométrage, écrits avant d'être offerts aux courses.
    JournalPassages Journal;

    // Texte brut reçu pendant que la fenêtre de configuration est active, le plus récent en haut.
    const QString& Text_Message() const { return m_texteMessage; }
    void setText_Message(const QString& texte);

    // Des enregistrements endommagés ont été mis de côté : l'opérateur est prévenu une fois par
    // lot ; ceux des lots reçus pendant que l'avis est ouvert font un seul avis après lui.
    void SignalerEndommages(int nombre);

signals:
    void Text_MessageChange(const QString& texte);

private:
    void surOnComm();
    void surPortPerdu(const QString& description);

    Programme& m_courses;
    QString m_texteMessage;
    bool m_texteBrut = false;
    bool m_erreurMontree = false;
    bool m_avisEndommages = false;
    int m_endommagesEnAttente = 0;
};

// La liaison installée par la composition du programme (ou par les tests) ; sans elle, le
// programme s'arrête au premier appel en le disant.
Liaison& liaison();
// Rend celle qui était installée.
Liaison* InstallerLiaison(Liaison* l);

// Les pièces de tout le programme que le cœur atteint par parametres(), programme() et liaison() :
// créées et installées ensemble ; à la destruction, celles d'avant sont remises.
struct PiecesDuProgramme {
    PiecesDuProgramme()
        : m_reglagesAvant(InstallerParametres(&reglages)),
          m_coursesAvant(InstallerProgramme(&courses)), m_liaisonAvant(InstallerLiaison(&liaison)) {
    }
    ~PiecesDuProgramme() {
        InstallerLiaison(m_liaisonAvant);
        InstallerProgramme(m_coursesAvant);
        InstallerParametres(m_reglagesAvant);
    }
    PiecesDuProgramme(const PiecesDuProgramme&) = delete;
    PiecesDuProgramme& operator=(const PiecesDuProgramme&) = delete;

    Parametres reglages;
    Programme courses;
    Liaison liaison{courses};

private:
    Parametres* m_reglagesAvant;
    Programme* m_coursesAvant;
    Liaison* m_liaisonAvant;
};
