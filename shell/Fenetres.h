#pragma once
// Les fenêtres du programme : une seule de chaque, créée au premier besoin.
#include <QString>
#include <functional>

class QWidget;

using FabriqueFenetre = std::function<QWidget*()>;

// La fabrique d'une fenêtre d'un autre sous-système, enregistrée par main().
void EnregistrerFenetre(const QString& nom, FabriqueFenetre fabrique);
// La fenêtre de ce nom, créée au premier appel ; une fenêtre vide quand rien n'est enregistré.
// Elle vit jusqu'à la fin du programme (ou jusqu'à ce qu'elle se détruise elle-même).
QWidget* Fenetre(const QString& nom);
// Montre la fenêtre en modale et rend la main quand elle est cachée, fermée ou détruite.
// bloquerLesAutres faux : l'appelant attend de même, mais les autres fenêtres restent utilisables
// (la fenêtre principale garde sa fermeture ; à elle de rendre ses boutons inactifs).
void AfficherModal(QWidget* fenetre, bool bloquerLesAutres = true);
// Détruit toutes les fenêtres créées par Fenetre() (tests, fin du programme).
void LibererFenetres();
