#pragma once
// Le déroulement d'une démonstration, tel que le décodeur simulé et l'opérateur l'ont vécu, dans
// l'ordre : départs, passages envoyés, corrections, arrêts. Les heures sont celles du décodeur
// (ms depuis sa mise à l'heure au départ de la première course). Ce que les classeurs enregistrés
// doivent montrer s'en déduit sans le programme.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

struct EvenementDemo {
    enum Genre { Depart, Passage, Correction, Arret };
    Genre genre;
    int course = 0;      // Depart, Correction, Arret
    QString code;        // Passage, Correction
    int64_t heureMs = 0; // Passage : heure du décodeur ; Depart : décalage de la course
};

// Une ligne du fichier de déroulement ; lecture : faux sur une ligne qui n'en est pas une.
QString LigneDeroulement(const EvenementDemo& e);
bool LireLigneDeroulement(const QString& ligne, EvenementDemo& e);

// Les règles de comptage d'une course, lues dans son classeur.
struct ReglesCourse {
    QStringList codes;         // transpondeurs de la course
    int64_t tourMinimumMs = 0; // un tour plus court ne compte pas (mêmes circuits A et B)
    int toursAFaire = 0;       // au-delà, les passages ne comptent plus
    // La règle d'arrivée : aux tours, au drapeau (le premier boucle les tours à faire), ou au
    // temps (premier passage du premier une fois dureeMs de course écoulée, puis toursApres
    // tours) ; après le drapeau, chacun arrive à son passage compté suivant et plus rien ne
    // compte pour lui.
    enum Arrivee { AuxTours, AuDrapeau, AuTemps } arrivee = AuxTours;
    int64_t dureeMs = 0;
    int toursApres = 0;
};

struct Attendu {
    int tours = 0;
    int64_t dernierPassageMs = 0; // temps de course du dernier tour compté
};

// Ce que chaque transpondeur de la course n doit avoir au classement : un passage compte quand
// la course est partie et pas arrêtée, qu'il vient plus d'un tour minimum après le précédent
// compté (ou le départ) et que tous les tours ne sont pas faits ; une correction « + un tours »
// ajoute un tour.
std::map<QString, Attendu> AttenduCourse(const QList<EvenementDemo>& deroulement, int n,
                                         const ReglesCourse& regles);
