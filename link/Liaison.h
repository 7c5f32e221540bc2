#pragma once
// L'état de la liaison avec le décodeur, au niveau du programme : le port série de la fenêtre
// principale, le tampon de réception et le texte brut montré par la fenêtre de configuration.
#include "base/Parametres.h"
#include "link/HorlogeDecodeur.h"
#include "link/Journal.h"
#include "link/PortSerie.h"
#include "timing/Programme.h"
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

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

    // Les opérations qui démarrent ou arrêtent le décodeur traitent ici, sans rendre la main, ce
    // qu'il a envoyé juste avant : le rassemblement en cours se termine par 50 ms d'attente sur le
    // port, puis le lot est montré brut ou offert aux courses, et acquitté.
    void recevoir();
    // Ce que le système a déjà reçu est lu et offert tout de suite (acquitté avec le lot) : avant
    // une remise à zéro de l'horloge du décodeur, ses enregistrements se placent sur l'ancienne.
    void offrirLeRecu();
    // Un lot se rassemble : une arrivée du port a lancé les 50 ms au bout desquelles il est
    // acquitté ; la boucle d'événements reste servie pendant ce temps.
    bool enRassemblement() const { return m_rassemblement.isActive(); }

    // Le port du décodeur ; chaque arrivée est lue aussitôt, ses enregistrements complets écrits
    // au journal puis offerts aux courses ; la première d'un lot lance son rassemblement.
    PortSerie MSComm;
    // Ce qui a été reçu et pas encore utilisé (un enregistrement coupé attend la suite).
    QString TamponReception;
    // Les lots reçus pour le chronométrage, écrits avant d'être offerts aux courses.
    JournalPassages Journal;
    // L'horloge du décodeur et ses époques : chaque enregistrement y est placé avant d'être offert.
    HorlogeDecodeur Horloge;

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
    void surFinRassemblement();
    void surPortPerdu(const QString& description);
    // Journal puis offre des enregistrements complets du tampon, sans acquitter.
    void offrirLesComplets();
    // Fin d'un lot : le reste du port, texte brut ou offre, un acquittement, l'avis des
    // enregistrements endommagés du lot.
    void terminerLot();
    // Point d'entrée d'un événement : une erreur arrête le lot sans l'acquitter et prévient
    // l'opérateur ; le programme continue.
    void proteger(const std::function<void()>& traitement);

    Programme& m_courses;
    QString m_texteMessage;
    bool m_texteBrut = false;
    bool m_erreurMontree = false;
    bool m_avisEndommages = false;
    int m_endommagesEnAttente = 0;
    QTimer m_rassemblement;
    // Le lot en cours a reçu quelque chose (déjà offert peut-être) : il sera acquitté.
    bool m_recuDuLot = false;
    int m_endommagesDuLot = 0;
    // Une découpe travaille sur le tampon : une boucle imbriquée n'en lance pas une autre.
    bool m_dansLOffre = false;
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
