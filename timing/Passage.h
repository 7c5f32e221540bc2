#pragma once
// Enregistrement d'un passage du décodeur dans une ligne du tableau d'une course.
#include "timing/Course.h"
#include <QString>

struct Programme;

inline const QString TexteOui = QStringLiteral("Oui");
inline const QString TexteNon = QStringLiteral("Non");

// Texte vide : course arrêtée ou suspendue. "Non" : la ligne porte un autre code. "Oui" : c'est ce
// concurrent (tour compté ou non). tempsPassage reçoit le temps corrigé du décalage de la course ;
// minimumApplique reçoit le minimum appliqué. ErreurConversion sur un champ non numérique, Erreur
// sur un nombre de tours faits hors des limites.
QString EnregistrerPassage(Course& course, const QString& code, QString& minimumApplique,
                           QString& tempsPassage, int ligne);
// Offre un enregistrement à toutes les lignes (2 à 191) de toutes les courses, ligne par ligne
// puis course par course, pour qu'un transpondeur inscrit dans plusieurs courses ou sur plusieurs
// lignes soit enregistré dans chacune ; une course cesse d'être offerte quand elle ne répond rien
// ou qu'elle n'a plus de ligne. Seules les lignes qui portent le code sont lues, par l'index de la
// grille : le résultat est celui de l'offre de chaque ligne. Chaque course reçoit l'heure du
// décodeur telle quelle.
void OffrirPassage(Programme& prog, const QString& code, const QString& temps, QString& minimum);
// Fait défiler la grille d'une course jusqu'au tour du meneur.
void SuiviGrille(Course& course);
