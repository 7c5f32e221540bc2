#pragma once
// Outils communs des contrôles : la règle des twips, l'arrondi des positions et la couleur d'un
// rôle de palette.
#include "controls/commun/MAPI.h"

#include <QPalette>
#include <QWidget>
#include <cmath>

// Les contrôles comptent leurs mesures persistées en twips, à 15 par pixel (96 ppp).
constexpr int TwipsParPixel = 15;

// Au plus proche, un demi au pair : une mesure centrée ne glisse pas toujours du même côté.
inline int Arrondi(double v) {
    return int(std::nearbyint(v));
}

// La couleur (rouge + 256 x vert + 65536 x bleu) du rôle, dans tous les groupes de la palette.
inline void Colorer(QWidget* w, QPalette::ColorRole role, quint32 couleur) {
    QPalette p = w->palette();
    p.setColor(role, MAPI::VersQColor(couleur));
    w->setPalette(p);
}
