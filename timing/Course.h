#pragma once
// Une place de course (1 à 4) : les textes de ses champs, l'état de ses boutons et son tableau des
// concurrents. La fenêtre de chronométrage dessine ces objets ; elle ne garde aucun état à elle.
#include "base/Couleurs.h"
#include "timing/Arrivee.h"
#include "timing/GrilleConcurrents.h"
#include "timing/HorlogeCourse.h"
#include <QObject>
#include <QString>
#include <cstdint>

// Une étiquette : son texte, sa visibilité, sa position en twips et son info-bulle.
struct Champ {
    QString Caption;
    bool Visible = true;
    int Left = 0;
    int Top = 0;
    QString ToolTipText;
};

// Un bouton : légende, couleur de fond (rouge + 256 x vert + 65536 x bleu), état, visibilité.
struct Bouton {
    QString Caption;
    uint32_t BackColor = 0;
    bool Enabled = true;
    bool Visible = true;
};

inline const QString TexteDepart = QStringLiteral("Départ");
inline const QString TexteArret = QStringLiteral("Arrêt");
inline const QString TexteReprise = QStringLiteral("Reprise");
inline const QString TexteSuspendre = QStringLiteral("Suspendre");
inline const QString SansDecalage = QStringLiteral("00:00:000000");

// L'état d'une course : arrêtée (bouton "Départ"), en marche (elle tient le décodeur) ou suspendue
// ("Arrêt" grisé, "Reprise"). Seul le contrôle des courses l'écrit : opérations, récupération,
// rejeu du journal.
enum class EtatCourse { Arretee, EnMarche, Suspendue };

class Course : public QObject {
    Q_OBJECT
public:
    explicit Course(int numero, QObject* parent = nullptr);

    int numero() const { return m_numero; }
    EtatCourse etat() const { return m_etat; }
    // En marche ou suspendue : elle a un départ, son bouton départ/arrêt affiche "Arrêt".
    bool enCours() const { return m_etat != EtatCourse::Arretee; }
    bool suspendue() const { return m_etat == EtatCourse::Suspendue; }
    // Ses passages comptent : elle tient le décodeur.
    bool tientLeDecodeur() const { return m_etat == EtatCourse::EnMarche; }
    // Pose l'état ; les légendes, couleurs et états des boutons départ/arrêt, suspension et RAZ en
    // sont tirés ici, et nulle part ailleurs.
    void setEtat(EtatCourse etat);
    // À appeler après une opération qui a changé des champs : la fenêtre se redessine.
    void signalerChangement() { emit modifie(); }

    Bouton Bt_Depart_Arret;
    Bouton Bt_Suspendre;
    Bouton Bt_Reinitialisation;
    Bouton Bt_Course;
    Bouton Bt_Importation;
    Bouton Bt_Exportation;
    Bouton Bt_Recuperation;

    Champ L_NbrTours;
    Champ L_Toursfait;
    Champ L_HeureDebut;
    Champ L_Duree;
    Champ L_Meilleur;
    Champ L_MinimumA;
    Champ L_MinimumB;
    Champ L_Ecart;
    Champ L_HeureDebutTour;
    Champ L_HeureDebutDecodeur;
    Champ S_Duree;
    Champ L_TailleCircuitA;
    Champ L_TailleCircuitB;
    Champ L_NbrTourCircuitA;
    Champ L_NbrTourCircuitB;
    Champ F_Course;
    Champ F_Tours;

    GrilleConcurrents MSFlexGrid;
    // Ses intervalles de marche sur l'horloge du décodeur : un passage compte s'il tombe dans l'un
    // d'eux. S_Duree et L_HeureDebutDecodeur en sont les vues ; seul le contrôle des courses
    // l'écrit (et la récupération, qui la relit du classeur).
    HorlogeCourse Horloge;
    // Sa règle d'arrivée (du classeur, ou du panneau avant le départ) et ce que le drapeau a fait.
    RegleArrivee Regle;
    EtatArrivee Arrivee;
    // Ce qui est annoncé de l'arrivée (panneau, page, annonceur), et son texte au panneau.
    AnnonceArrivee Annonce;
    Champ L_Arrivee;

    // Le concurrent de cette ligne a pris l'arrivée : son dernier passage compté n'est pas avant le
    // drapeau.
    bool arrive(int ligne) const;
    // La règle se change avant le départ seulement (aucun passage compté).
    bool regleModifiable() const;

signals:
    void modifie();

private:
    int m_numero;
    EtatCourse m_etat = EtatCourse::Arretee;
};
