#pragma once
// Les règles des chemins de la fenêtre de sélection des classeurs, sous leur forme Linux : le
// séparateur de dossiers est "/", le "lecteur" du programme est la racine "/". Elles travaillent
// sur les textes des quatre champs (index 1 à 4, 0 inutilisé), sans fenêtre.
#include <QString>
#include <array>

using ChampsClasseurs = std::array<QString, 5>;

inline const QChar SeparateurDossier = u'/';
// Ce que montre un premier champ vide à l'ouverture.
inline const QString LecteurProgramme = QStringLiteral("/");

// Le nom de course d'un chemin : ce qui suit le dernier "/", sans aucun ".xls" ; vide quand le
// chemin finit par "/". Un chemin sans "/" (tapé) donne son propre texte sans ".xls".
QString ExtraireNomCourse(const QString& chemin);

// Un champ vide ou qui ne tient qu'un dossier (finit par "/") est libre.
bool ChampLibre(const QString& texte);

// Vide tout champ égal à un champ précédent. Vrai quand un champ a changé.
bool SupprimerDoublons(ChampsClasseurs& t);
// Quatre fois de suite, sur les paires (1, 2), (2, 3), (3, 4) : un champ libre prend le texte du
// suivant non vide, qui est vidé. Vrai quand un champ a changé.
bool TasserChemins(ChampsClasseurs& t);
// Les deux règles, reprises jusqu'à ce qu'elles ne changent plus rien (ce que font, dans le
// système, les changements qu'elles déclenchent elles-mêmes).
void RangerChemins(ChampsClasseurs& t);
