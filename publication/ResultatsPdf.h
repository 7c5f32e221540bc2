#pragma once
// Les résultats d'une course imprimables, la feuille qu'un officiel affiche : un PDF A4 avec le
// titre, la date de la course, son nom, ses tours, la distance (km) et la vitesse (km/h) du
// premier, les inscrits, partants, classés et non classés, puis le classement (les colonnes
// publiées sur le réseau ; un nom long sur plusieurs lignes), l'en-tête du tableau redit sur
// chaque page et les pages numérotées. Tant que la course tourne, « PROVISOIRE » barre chaque
// page ; arrêtée, c'est le « Classement officiel », avec l'heure où il est établi et une ligne
// de signature. Avec l'adresse de la page de la course, son code QR en haut de chaque page.
#include "publication/Instantane.h"
#include <QDateTime>
#include <QString>

// Rend un texte vide quand le fichier est écrit, sinon la raison en français.
QString EcrireResultatsPdf(const InstantaneCourse& course, const QString& chemin,
                           const QDateTime& quand, const QString& adresse = QString());

// Le nom du PDF d'une course rangé à côté de son classeur : "NOM-resultats-AAAAMMJJ-hhmmss.pdf".
QString CheminResultatsPdf(const QString& classeur, const QString& nomCourse,
                           const QDateTime& quand);

struct Programme;
// Les résultats de la course n (photographiée maintenant) à côté de son classeur ; chemin reçoit
// le fichier écrit ; adresse (si elle est donnée) : celle de la page de la course, en code QR.
// Rend la raison d'un échec, vide sinon.
QString ResultatsPdfDeLaCourse(const Programme& prog, int n, const QDateTime& quand,
                               QString& chemin, const QString& adresse = QString());
