#pragma once
// Couleurs du programme : rouge + 256 x vert + 65536 x bleu.
#include <cstdint>

namespace Couleur {
constexpr uint32_t Noir = 0;
constexpr uint32_t Rouge = 255;
constexpr uint32_t Vert = 65280;
constexpr uint32_t Jaune = 64250;
constexpr uint32_t Bleu = 16711680;
constexpr uint32_t Cyan = 16776960;
constexpr uint32_t Magenta = 16711935;
constexpr uint32_t BleuClair = 15785682;
constexpr uint32_t Argent = 12632256;
constexpr uint32_t Blanc = 16777215;
} // namespace Couleur

// Couleurs des boutons de choix de course de la fenêtre de chronométrage, posées au démarrage.
extern uint32_t CouleurNormale;   // bleu clair
extern uint32_t CouleurSelection; // jaune
