#pragma once
// Le clic droit sur le tableau d'une course : la fenêtre d'ajustement des tours, puis son résultat
// écrit au concurrent cliqué.
class Course;
class QWidget;

// bouton : code de la souris (1 gauche, 2 droit, 4 milieu ; les valeurs de Qt::MouseButton).
// ligne : la ligne du tableau sous le pointeur. La fenêtre est modale ; au retour le tableau a pu
// être retrié ou rechargé : le concurrent est retrouvé par son dossard, et s'il n'y est plus,
// rien n'est écrit.
void MSFlexGrid_MouseUp(Course& course, int bouton, int ligne, QWidget* fenetreChronometrage);
// Le bouton enfoncé sur une ligne : le concurrent qui y est à cet instant est celui que le
// relâchement corrigera, même si un classement le déplace entre les deux.
void MSFlexGrid_MouseDown(Course& course, int bouton, int ligne);
