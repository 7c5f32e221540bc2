#pragma once
// La barre de boutons des fenêtres de dialogue : un bouton par genre choisi dans le catalogue,
// en ligne en bas à droite (ou en colonne à droite), rétrécis quand la fenêtre est trop petite.
//
// Les boutons sont des enfants de la fenêtre nommés "cmdBouton", avec la propriété "Index"
// (0 pour le modèle caché, puis 1, 2, ...) et la propriété "Tag" (le code du genre). Leur clic
// appelle la méthode invocable de la fenêtre "cmdBouton_Click(int Index)" quand elle existe.
// Entrée déclenche le bouton "Default", Échap le bouton "Cancel" (rôles tenus par Kelmor).
#include <QString>
#include <cstdint>

class QWidget;

// Propriétés que la barre pose sur ses boutons.
namespace ProprieteBarre {
inline constexpr char Index[] = "Index";
inline constexpr char Tag[] = "Tag";
inline constexpr char TabIndex[] = "TabIndex";
} // namespace ProprieteBarre

namespace Orientation {
constexpr int Horizontale = 1;
constexpr int Verticale = 2;
} // namespace Orientation

// Le genre n du catalogue (0 à 30) : code de deux caractères et légende.
QString CodeBouton(int n);
QString LegendeBouton(int n);

void PlacerBoutons(uint32_t masque, int orientation, QWidget* fenetre, uint32_t masqueDefaut);

// Le bouton d'index donné de la barre de la fenêtre (0 : le modèle), nullptr s'il n'existe pas.
QWidget* cmdBouton(QWidget* fenetre, int index);
