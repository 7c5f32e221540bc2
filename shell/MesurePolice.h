#pragma once
// La mesure des textes du tableau des concurrents dans une police de l'écran.
#include <QFont>

class QFontMetrics;

// Les largeurs de colonnes calculées par le chargement suivent cette police et la règle des twips.
void InstallerMesurePolice(const QFont& police);

// Largeur en pixels d'un texte de cette forme, quels que soient ses chiffres : chaque chiffre du
// modèle compte pour le plus large de la police, pour qu'un champ ne coupe jamais un temps à venir.
int LargeurModele(const QFontMetrics& mesure, const QString& modele);
