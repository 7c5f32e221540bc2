#pragma once
// Classement : tri et numérotation, places à chaque tour, clés de tri.
#include "timing/Course.h"
#include <QString>

// Clé d'un concurrent qui a un dernier passage ou un statut (colonne 6) : plus de tours d'abord
// (0 à 999), puis le passage le plus tôt, "Abandon" et "Hors Course" après ceux de même nombre de
// tours. Commence par "0" : avant les clés de chargement (1000 + dossard) et "999...".
QString CleClassement(int tours, const QString& colonne6);
// Clé de chargement et de remise à zéro : valeur = 1000 + dossard (2000 + dossard quand exclu),
// suivie de "00:00'00", d'un guillemet et de "000".
QString CleDossard(double valeur);
// Clé des lignes sans dossard, sans tours ou sans dernier passage : en dernier.
inline const QString CleDerniere = QStringLiteral("99900:00:00,000");
// Plus grand nombre de tours d'une course : au-delà, ni le tableau (deux colonnes par tour) ni les
// clés de classement n'ont de sens.
inline constexpr int ToursMaximum = 999;
// Un nombre de tours venu d'un classeur ou d'une correction, relu des deux façons dont le
// programme le relit (souple au passage, stricte au classement) : faux s'il sort de 0 à
// ToursMaximum. Un texte qui n'est pas un nombre n'est pas jugé ici.
bool ToursDansLesLimites(const QString& tours);

// Trie et numérote les concurrents ; une ligne libre (sans dossard) n'a pas de place.
void ClassementProvisoire(GrilleConcurrents& grille);
// Le meilleur tour des lignes du tableau ("00:00:00" quand aucun tour n'est écrit), au même
// format et selon la même comparaison que l'enregistrement des passages.
QString MeilleurTourDuTableau(const GrilleConcurrents& grille);
// Tours qui restent au premier : tours à faire moins le plus grand nombre de tours d'une ligne qui
// a un passage (colonne 6) ; les tours à faire quand personne n'est passé.
QString ToursRestantsDuTableau(const Course& course);
void ClassementPassage(GrilleConcurrents& grille, const QString& toursCircuitA,
                       const QString& tailleCircuitA, const QString& toursCircuitB,
                       const QString& tailleCircuitB);
// Surcharge pratique sur les champs de la course.
void ClassementPassage(Course& course);
// Distance (ligne 1, colonne 6) et vitesse moyenne (ligne 1, colonne 5) du premier, refaites du
// tableau comme ses passages les ont faites : la longueur de chacun de ses tours (circuit A puis
// B) et le temps de son dernier passage. Le classeur ne les garde pas : une course relue de son
// classeur les retrouve ainsi. Vides quand personne n'a bouclé de tour.
void DistanceEtVitesseDuPremier(Course& course);
// Résultat de la fenêtre de correction appliqué à une ligne : vide rien ; "Abandon" / "Hors Course"
// en colonne 6 et code vidé ; sinon le nombre de tours corrigé en colonne 5, refusé par un message
// hors de 0 à ToursMaximum.
void AppliquerCorrection(GrilleConcurrents& grille, int ligne, const QString& resultat);
