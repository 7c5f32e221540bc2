#pragma once
// L'écran principal : sa règle des twips (résolution logique) et sa taille.
#include "base/Twips.h"

// Installe la règle des twips de l'écran principal (15 à 96 ppp).
void InstallerTwipsEcran();
// Taille de l'écran principal en twips.
double LargeurEcranTwips();
double HauteurEcranTwips();
