#pragma once
// Les fenêtres sont décrites en twips (1440 au pouce) ; l'écran compte en pixels.
#include <QRect>

// Twips par pixel selon la résolution logique de l'écran principal (15 à 96 ppp).
double TwipsParPixel();
int EnPixels(double twips);
double EnTwips(int pixels);
// Taille de l'écran principal en twips.
double LargeurEcranTwips();
double HauteurEcranTwips();
