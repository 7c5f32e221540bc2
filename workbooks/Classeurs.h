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

bool ChargerCourse(Course& course, Progression& barre, const QString& chemin, Tableur& tableur);
bool ActualiserConcurrents(Course& course, Progression& barre, const QString& chemin,
                           Tableur& tableur);
bool EnregistrerClassement(Course& course, Progression& barre, const QString& chemin,
                           Tableur& tableur);
bool RestaurerClassement(Course& course, Progression& barre, const QString& chemin,
                         Tableur& tableur);
