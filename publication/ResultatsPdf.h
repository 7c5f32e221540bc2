#pragma once
// Les résultats d'une course imprimables : un PDF A4 avec le titre, la date, le nom de la course,
// ses tours et la distance du premier, puis le classement (les colonnes publiées sur le réseau),
// l'en-tête du tableau redit sur chaque page et les pages numérotées. Tant que la course tourne,
// « PROVISOIRE » barre chaque page.
#include "publication/Instantane.h"
#include <QDateTime>
#include <QString>

// Rend un texte vide quand le fichier est écrit, sinon la raison en français.
QString EcrireResultatsPdf(const InstantaneCourse& course, const QString& chemin,
                           const QDateTime& quand);

// Le nom du PDF d'une course rangé à côté de son classeur : "NOM-resultats-AAAAMMJJ-hhmmss.pdf".
QString CheminResultatsPdf(const QString& classeur, const QString& nomCourse,
                           const QDateTime& quand);

struct Programme;
// Les résultats de la course n (photographiée maintenant) à côté de son classeur ; chemin reçoit
// le fichier écrit. Rend la raison d'un échec, vide sinon.
QString ResultatsPdfDeLaCourse(const Programme& prog, int n, const QDateTime& quand,
                               QString& chemin);
