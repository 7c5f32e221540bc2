#include "base/Couleurs.h"

uint32_t CouleurNormale = Couleur::BleuClair;
uint32_t CouleurSelection = Couleur::Jaune;
