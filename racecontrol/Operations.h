#pragma once
// Les opérations d'une course, telles que les boutons de son panneau de commande les lancent :
// départ et arrêt, suspension et reprise, remise à zéro, importation, exportation, récupération,
// et l'ouverture du décodeur. Elles travaillent sur le modèle de la course ; la fenêtre dessine.
#include "racecontrol/CadreProgression.h"
#include "timing/Course.h"
#include <QString>

inline const QString NomFenetreChronometrage = QStringLiteral("Frm_Chronometrage");

void DepartArret(Course& course, CadreProgression& cadre);
void SuspendreReprendre(Course& course, CadreProgression& cadre);
void RemiseAZero(Course& course);
// fin vide : message de fin de mise à jour ; "Non" (sauvegardes du cycle) : rien.
bool ImporterCourse(Course& course, CadreProgression& cadre);
bool ExporterCourse(Course& course, CadreProgression& cadre, const QString& fin);
bool RecupererCourse(Course& course, CadreProgression& cadre, const QString& fin);
// Le bouton "Actualisation" : classements des courses en marche, tableau de la course 1 décalé.
void Actualisation();

// Une course tient des passages : une importation l'actualise au lieu de la recharger.
bool TientDesPassages(const Course& course);

// Des courses tiennent le décodeur et il a perdu son heure (éteint puis rallumé) : son horloge est
// remise à l'heure qu'elles lui connaissent, à la seconde, et la séance relancée ; la fraction de
// seconde passe dans le décalage de chaque course en marche, dont aucun temps ne bouge. Rend le
// résultat du démarrage ("Non" en cas d'échec, "Erreur" sans décodeur tenu ni port ouvert).
QString RemettreHorlogeDecodeur();

// Fin polie du programme (Annuler au démarrage, signal de fin, fin de session) : chaque course en
// marche est enregistrée dans son classeur, puis le décodeur est arrêté et le port fermé.
void SauverEtFermer(CadreProgression& cadre);
