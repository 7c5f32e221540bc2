#pragma once
// Enregistrement d'un passage du décodeur dans une ligne du tableau d'une course.
#include "timing/Course.h"
#include <QString>

inline const QString TexteOui = QStringLiteral("Oui");
inline const QString TexteNon = QStringLiteral("Non");

// Texte vide : course arrêtée ou suspendue. "Non" : la ligne porte un autre code. "Oui" : c'est ce
// concurrent (tour compté ou non). tempsPassage reçoit le temps corrigé du décalage de la course ;
// minimumApplique reçoit le minimum appliqué. ErreurConversion sur un champ non numérique, Erreur
// sur un nombre de tours faits hors des limites.
QString EnregistrerPassage(Course& course, const QString& code, QString& minimumApplique,
                           QString& tempsPassage, int ligne);
// Fait défiler la grille d'une course jusqu'au tour du meneur.
void SuiviGrille(Course& course);
