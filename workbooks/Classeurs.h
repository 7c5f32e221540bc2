#pragma once
// Chargement, actualisation, enregistrement et récupération d'une course dans son classeur.
// Chaque opération prend la course (ses champs et son tableau), une barre de progression, le chemin
// du classeur et le tableur de l'action ; elle ouvre, enregistre et ferme le classeur elle-même.
// Une panne du tableur est montrée à l'opérateur (sa description suivie de " !") et le classeur est
// fermé sans être enregistré ; le programme continue. Rend vrai quand l'opération est allée au
// bout.
#include "timing/Course.h"
#include "workbooks/Progression.h"
#include "workbooks/Tableur.h"
#include <QString>

inline const QString FeuilleRenseignements = QStringLiteral("Renseignements");
inline const QString FeuilleEmarg = QStringLiteral("Emarg");
inline const QString FeuilleClassement = QStringLiteral("Classement_Transpondeur");
// L'horloge de la course (ses intervalles de marche), ajoutée après le classement au premier
// enregistrement d'une course partie.
inline const QString FeuilleHorloge = QStringLiteral("Horloge_Course");

// Une feuille .xls s'arrête à la colonne IV : "Classement_Transpondeur" porte les tours 1 à 125 ;
// ceux d'une course plus longue vont, 125 par feuille, dans des feuilles de suite de même forme
// (colonnes B à F du concurrent répétées, puis deux colonnes par tour à partir de G), créées au
// besoin par copie de la première et rangées après elle.
inline constexpr int ToursParFeuilleClassement = 125;
// Nom de la feuille de suite s (s >= 1) : "Classement_Tours_126-250" pour s = 1.
QString FeuilleSuiteClassement(int s);
// Nombre de feuilles qu'occupe un tableau de `colonnes` colonnes (1 jusqu'à 124 tours).
int FeuillesClassement(int colonnes);

bool ChargerCourse(Course& course, Progression& barre, const QString& chemin, Tableur& tableur);
bool ActualiserConcurrents(Course& course, Progression& barre, const QString& chemin,
                           Tableur& tableur);
bool EnregistrerClassement(Course& course, Progression& barre, const QString& chemin,
                           Tableur& tableur);
bool RestaurerClassement(Course& course, Progression& barre, const QString& chemin,
                         Tableur& tableur);
// Chargement puis récupération, sans rien écrire : le classeur reste identique octet pour octet,
// qu'il soit lu ou refusé. Pour les outils qui relisent une course enregistrée.
bool RelireCourse(Course& course, Progression& barre, const QString& chemin, Tableur& tableur);
