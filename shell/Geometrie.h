#pragma once
// Les fenêtres sont décrites en twips : placement des contrôles et taille extérieure des fenêtres ;
// et le cadre commun des clics.
#include <QString>
#include <functional>

class QLabel;
class QWidget;

// Une étiquette nommée (les fenêtres retrouvent leurs contrôles par leur nom), à placer ensuite.
QLabel* Etiquette(const QString& nom, const QString& texte, QWidget* parent);

// Position et taille en twips, relatives au parent (rien pour un contrôle absent).
void Placer(QWidget* w, double gauche, double haut, double largeur, double hauteur);
// La taille donnée en twips compte le cadre de la fenêtre : corrigée dès que le cadre est connu
// (après le premier affichage).
void AjusterTailleExterieure(QWidget* fenetre, double largeur, double hauteur);
// Un clic est un point d'entrée : ce qui reste est dit à l'opérateur sous ce titre (sa
// description suivie de " !"), le programme continue.
void ExecuterClic(const QString& titre, const std::function<void()>& action);
