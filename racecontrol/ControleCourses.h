#pragma once
// Le contrôle des courses : les opérations que les boutons du panneau de commande lancent
// (départ et arrêt, suspension et reprise, remise à zéro, importation, exportation,
// récupération), l'ouverture du décodeur, les règles du décodeur pendant les courses (démarrage
// et arrêt d'essai, décodeur éteint puis rallumé) et la fin du programme. Il tient l'horloge de
// chaque course : instants de départ, suspensions, reprises et arrêt sur l'horloge du décodeur ;
// les champs de la course (S_Duree, L_HeureDebutDecodeur) en sont les vues. La composition du
// programme le construit avec les courses, la liaison et les réglages ; les fenêtres l'appellent.
#include "racecontrol/CadreProgression.h"
#include "timing/Course.h"
#include "timing/HorlogeCourse.h"
#include <QObject>
#include <QString>
#include <optional>

#include "link/Liaison.h"

inline const QString NomFenetreChronometrage = QStringLiteral("Frm_Chronometrage");

class ControleCourses : public QObject {
    Q_OBJECT
public:
    ControleCourses(Programme& courses, Liaison& liaison, const Parametres& reglages,
                    QObject* parent = nullptr);

    Programme& courses() const { return m_courses; }
    Liaison& liaison() const { return m_liaison; }
    const Parametres& reglages() const { return m_reglages; }

    void DepartArret(Course& course, CadreProgression& cadre);
    void SuspendreReprendre(Course& course, CadreProgression& cadre);
    void RemiseAZero(Course& course);
    bool ImporterCourse(Course& course, CadreProgression& cadre);
    // fin vide : message de fin de mise à jour ; "Non" (sauvegardes du cycle) : rien.
    bool ExporterCourse(Course& course, CadreProgression& cadre, const QString& fin);
    bool RecupererCourse(Course& course, CadreProgression& cadre, const QString& fin);
    // Annule le drapeau d'une course, après confirmation de l'opérateur : les passages gardés
    // après l'arrivée comptent de nouveau. Faux quand il n'y a rien à annuler ou que l'opérateur
    // renonce.
    bool AnnulerDrapeau(Course& course, CadreProgression& cadre);
    // Les courses en marche dont l'arrivée est finie (chaque concurrent arrivé, ou le délai après
    // le drapeau passé) se closent comme par "Arrêt" : classement final, enregistrées. Rend le
    // nombre de courses closes.
    int CloturesAutomatiques(CadreProgression& cadre);
    // La règle d'arrivée d'une course, changée sur son panneau avant le départ. Faux (rien ne
    // change) quand la course est partie.
    bool ChangerRegle(Course& course, const RegleArrivee& regle);

    // Le temps de course de maintenant (rien pour une course sans horloge).
    std::optional<int64_t> tempsDeCourse(const Course& course) const;
    // L'annonce de l'arrivée recalculée maintenant.
    void annoncer(Course& course) const;

    // Le bouton "Actualisation" : classements des courses en marche, tableau de la course 1 décalé.
    void Actualisation();

    // Le démarrage d'essai de la fenêtre de configuration. Des courses tiennent le décodeur : il
    // n'est pas fait, l'opérateur dit si le décodeur a été éteint puis rallumé (son horloge est
    // alors remise à zéro et chaque course en marche continue sur la nouvelle).
    void DemarrageEssai();
    // L'arrêt d'essai : refusé tant que des courses tiennent le décodeur.
    void ArretEssai();
    // La fenêtre de configuration se ferme : le port ne reste pas ouvert derrière elle, sauf
    // quand des courses le tiennent ; le chronométrage retrouve les enregistrements.
    void FermetureConfiguration();
    // Décodeur éteint puis rallumé pendant que des courses le tiennent : remise à zéro de son
    // horloge (la commande de départ, rien d'autre), les courses en marche continuent sur la
    // nouvelle époque sans que leur temps saute. "Erreur" sans course qui tient le décodeur ni
    // port ouvert, "Non" quand la commande n'a pas pu partir.
    QString RemettreHorlogeDecodeur();

    // Fin polie du programme (Annuler au démarrage, signal de fin, fin de session) : le décodeur
    // est arrêté et vidé d'abord (chaque passage reçu est enregistré), puis chaque course en cours
    // a son classement final et est enregistrée. Les courses en marche le restent dans leur
    // classeur : leur horloge continue, la récupération la reprend.
    void SauverEtFermer(CadreProgression& cadre);

    // Une course tient des passages : une importation l'actualise au lieu de la recharger.
    static bool TientDesPassages(const Course& course);

private:
    // L'horloge d'une course en marche compte sur l'époque courante du décodeur : il ne doit pas
    // être remis à zéro sous elle. Le programme hérite de son époque s'il n'en connaît pas.
    bool horlogeTenue();
    QString ouvrirDecodeur(bool& remiseAZero);
    void arreterSiPlusPersonne();
    void surRemiseAZero(const InstantDecodeur& avant, const InstantDecodeur& apres);
    // Les vues de l'horloge dans les champs de la course, et la ligne du journal.
    void noterHorloge(Course& course, const QString& genre);
    bool actionClasseur(Course& course, CadreProgression& cadre, const QString& legende,
                        const QString& fin,
                        const std::function<bool(class Tableur&, const QString&)>& travail);
    void classementFinal(Course& course);
    // L'arrêt confirmé (ou la clôture) : horloge fermée, classement final, enregistrement.
    void arreter(Course& course, CadreProgression& cadre, const QString& genre, const QString& fin);
    EvenementJournal evenement(const Course& course, const QString& genre) const;

    Programme& m_courses;
    Liaison& m_liaison;
    const Parametres& m_reglages;
};

// Le contrôle installé par la composition du programme (ou par les tests), pour les fenêtres ;
// sans lui, le programme s'arrête au premier appel en le disant.
ControleCourses& controleCourses();
ControleCourses* InstallerControleCourses(ControleCourses* c);

// Les pièces du programme (réglages, courses, liaison) et son contrôle des courses, créés et
// installés ensemble ; à la destruction, ceux d'avant sont remis.
struct PiecesDuControle {
    PiecesDuControle() : m_controleAvant(InstallerControleCourses(&controle)) {}
    ~PiecesDuControle() { InstallerControleCourses(m_controleAvant); }
    PiecesDuControle(const PiecesDuControle&) = delete;
    PiecesDuControle& operator=(const PiecesDuControle&) = delete;

    PiecesDuProgramme pieces;
    ControleCourses controle{pieces.courses, pieces.liaison, pieces.reglages};

private:
    ControleCourses* m_controleAvant;
};
