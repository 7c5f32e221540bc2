#pragma once
// Les fenêtres et les largeurs de colonnes sont décrites en twips (1440 au pouce) ; l'écran compte
// en pixels. Une seule règle pour tout le programme : la coquille installe celle de l'écran, les
// tests et les programmes sans écran gardent 15 twips par pixel (96 ppp).
#include <functional>

double TwipsParPixel();
// nullptr rétablit la règle fixe.
void InstallerTwipsParPixel(std::function<double()> regle);
int EnPixels(double twips);
double EnTwips(int pixels);
