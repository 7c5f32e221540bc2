#pragma once
// Couleurs des boutons de choix de course de la fenêtre de chronométrage, posées au démarrage.
#include <cstdint>

extern uint32_t CouleurNormale;   // 15785682 : bleu clair
extern uint32_t CouleurSelection; // 64250 : jaune
