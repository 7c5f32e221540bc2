#pragma once
// Le relevé d'une course pour les tableaux d'affichage, et ses enregistrements dans le protocole
// RMonitor (lignes "$..." finies par CR LF). Le relevé se lit sur le fil de l'interface dans le
// modèle de la course, qu'il ne fait que lire ; comparé au relevé précédent, il donne chaque
// passage compté entre les deux, même quand plusieurs tours d'un même concurrent tombent dans le
// même regroupement : les tours sont relus dans les colonnes du tableau.
#include "timing/Course.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

struct Programme;

struct PassageReleve {
    int tour = 0;
    int64_t tourMs = 0;
    int64_t totalMs = 0;
};

struct ConcurrentReleve {
    // Numéro d'inscription du protocole : le dossard (suivi de "/2", "/3"... s'il se répète).
    QString ident;
    QString dossard;
    QString nom;
    int64_t transpondeur = 0;
    int tours = 0;
    // Colonne "Temps" telle quelle : dernier passage ou statut.
    QString colonne6;
    // "" en course, "Retired" après un abandon, "Excluded" hors course.
    QString statut;
    // Temps depuis le départ au dernier tour compté ; -1 : aucun passage.
    int64_t totalMs = -1;
    int64_t meilleurMs = -1;
    int tourMeilleur = 0;
    int place = 0;
    // Rang au meilleur tour (0 : pas de tour).
    int placeMeilleur = 0;
    // Passages comptés depuis le relevé précédent, dans l'ordre.
    std::vector<PassageReleve> passages;
};

struct ReleveCourse {
    int numero = 0;
    bool publiee = false;
    QString nom;
    QString longueur; // longueur du tour du circuit A, séparateur "."
    EtatCourse etat = EtatCourse::Arretee;
    QString heureDebut;
    int toursRestants = 0;
    QString duree; // hh:mm:ss
    // Les règles au drapeau : le temps qui reste (hh:mm:ss, règles au temps) et le drapeau tombé,
    // comme le panneau les annonce.
    QString tempsRestant = QStringLiteral("00:00:00");
    bool drapeauTombe = false;
    // Dans l'ordre des places (celui du tableau de chronométrage et de la page des résultats).
    std::vector<ConcurrentReleve> concurrents;
};

// avant : le relevé précédent de la même course (ses passages sont alors remplis), ou nul.
ReleveCourse Relever(const Programme& prog, int n, const ReleveCourse* avant);

// "      " avant le départ, "Green " en marche, "Red   " suspendue, "Finish" arrêtée après un
// départ ou le drapeau tombé.
QString Drapeau(const ReleveCourse& r);

// Les enregistrements, en texte (la mise en octets choisit le codage).
QString TexteInit(const QDateTime& maintenant);
QString TexteBattement(const ReleveCourse& r, const QString& heureDuJour);
// La course entière : $B, $E, $A et $COMP, $G, $H, $F ; circuit vide : le nom de la course.
QString TexteComplet(const ReleveCourse& r, const QString& circuit, const QString& heureDuJour);
// Ce qui a changé de avant à apres : $J de chaque passage, $A/$COMP d'un statut changé, $COR d'une
// correction des tours, $G des places changées (les deux concurrents d'un dépassement), $H des
// meilleurs tours changés, $F d'un drapeau changé. reinitialiser : la course a changé de fond
// (remise à zéro, autres inscrits, autre course) : il faut $I et la course entière, et le texte
// rendu est vide.
QString TexteChangements(const ReleveCourse& avant, const ReleveCourse& apres,
                         const QString& heureDuJour, bool& reinitialiser);

// Un temps du protocole, "HH:MM:SS.mmm".
QString TempsProtocole(int64_t ms);
