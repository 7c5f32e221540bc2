#pragma once
// Les pages des lecteurs, en français : l'accueil (les courses publiées) et la page d'une course
// (ses champs et son tableau, déjà écrits pour un navigateur sans script, puis tenus à jour par le
// flux). Les textes des courses (noms des coureurs) sont échappés.
#include "publication/Instantane.h"
#include <QByteArray>
#include <vector>

// statique : pour l'export (liens vers les fichiers voisins, relue de temps en temps au lieu du
// flux).
QByteArray PageAccueil(const std::vector<const InstantaneCourse*>& courses, bool statique = false);
// La liste des courses publiées en JSON (numéro, nom, état, provisoire), que l'accueil relit.
QByteArray ListeCourses(const std::vector<const InstantaneCourse*>& courses);
// annonceur : la vue du speaker et du compteur de tours, en grands caractères (tours restants du
// premier, place, dossard, nom, tours et écart).
QByteArray PageCourse(const InstantaneCourse& course, bool annonceur = false,
                      bool statique = false);
// Une page d'erreur courte : titre et explication.
QByteArray PageErreur(int statut, const QString& titre, const QString& texte);
// Les fichiers compilés dans le programme (script, feuille de style) ; vide pour un autre nom.
// type reçoit leur type.
QByteArray FichierStatique(const QByteArray& nom, QByteArray& type);
