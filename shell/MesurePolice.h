#pragma once
// La mesure des textes du tableau des concurrents dans une police de l'écran.
#include <QFont>

// Les largeurs de colonnes calculées par le chargement suivent cette police et la règle des twips.
void InstallerMesurePolice(const QFont& police);
