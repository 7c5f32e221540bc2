#pragma once
// Enregistrement d'un passage du décodeur dans une ligne du tableau d'une course.
#include "timing/Course.h"
#include "timing/HorlogeCourse.h"
#include <QString>

struct Programme;

inline const QString TexteOui = QStringLiteral("Oui");
inline const QString TexteNon = QStringLiteral("Non");

// tempsPassage : le temps de course du passage (hh:mm:ss,mmm, les heures peuvent passer 23), tiré
// de l'horloge de la course ; il devient le "Temps" du concurrent quand le tour compte. "Non" : la
// ligne porte un autre code. "Oui" : c'est ce concurrent (tour compté ou non). minimumApplique
// reçoit le minimum appliqué. ErreurConversion sur un champ non numérique, Erreur
// sur un nombre de tours faits hors des limites.
QString EnregistrerPassage(Course& course, const QString& code, QString& minimumApplique,
                           QString& tempsPassage, int ligne);
// Offre un enregistrement à toutes les lignes (2 à 191) de toutes les courses, ligne par ligne
// puis course par course, pour qu'un transpondeur inscrit dans plusieurs courses ou sur plusieurs
// lignes soit enregistré dans chacune ; une course cesse d'être offerte quand elle ne répond rien
// ou qu'elle n'a plus de ligne. Seules les lignes qui portent le code sont lues, par l'index de la
// grille : le résultat est celui de l'offre de chaque ligne. Le passage est donné par l'instant du
// décodeur où il a eu lieu ; chaque course en tire son temps de course, et une course dont
// l'horloge ne marchait pas à cet instant ne le reçoit pas.
void OffrirPassage(Programme& prog, const QString& code, const InstantDecodeur& instant,
                   QString& minimum);
// Le texte d'un temps de course en millisecondes, au millième ; les heures peuvent passer 23.
QString TexteTempsDeCourse(int64_t ms);
// Le meneur vient de boucler ce tour à ce temps de course : prend-il le drapeau de la règle ?
void JugerDrapeau(Course& course, int tours, int64_t tempsMs);
// Annule le drapeau : les passages gardés après l'arrivée sont rendus au comptage, dans l'ordre
// de leurs temps, la règle jugeant de nouveau le drapeau.
void AnnulerDrapeau(Course& course);
// Délai après le drapeau avant la clôture d'elle-même : celui de la règle, sinon trois tours du
// meneur à son allure jusqu'au drapeau.
int64_t DelaiCloture(const Course& course);
// La course doit se clore maintenant (temps de course écoulé) : drapeau tombé, clôture laissée à
// la course, et chaque concurrent encore en course arrivé ou le délai passé.
bool ClotureDue(const Course& course, int64_t tempsDeCourseMs);
// Tours du meneur (le plus grand nombre de tours comptés).
int ToursDuMeneur(const Course& course);
// Recalcule l'annonce de l'arrivée (et son champ) au temps de course donné (rien : pas d'horloge).
void ActualiserAnnonce(Course& course, std::optional<int64_t> maintenantMs);
// Le statut d'un concurrent : "Arrivé", "En course", "Non arrivé", "Abandon", "Hors Course", ou
// vide pour un concurrent qui n'a aucun passage (non partant).
QString StatutConcurrent(const Course& course, int ligne);
// Fait défiler la grille d'une course jusqu'au tour du meneur.
void SuiviGrille(Course& course);
