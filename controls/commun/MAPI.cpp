/*
 * Converts between the library's packed colours (red in the low byte, blue in bits 16-23) and
 * QColor, and adjusts their channels with clamping. System colours are resolved through the
 * application palette at each call, so they follow palette changes. Every conversion goes through
 * SysColorToRGB first.
 */
#include "controls/commun/MAPI.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace MAPI {

namespace {

// Index des couleurs système -> rôle de la palette ; les index inconnus valent noir.
QColor CouleurPalette(int index) {
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case 0:
        return p.color(QPalette::Button); // barre de défilement
    case 1:
        return p.color(QPalette::Window); // bureau
    case 2:
    case 27:
    case 29:
        return p.color(QPalette::Highlight); // titre actif
    case 3:
    case 28:
        return p.color(QPalette::Inactive, QPalette::Highlight);
    case 4:
    case 30:
        return p.color(QPalette::Window); // menu
    case 5:
        return p.color(QPalette::Base); // fenêtre
    case 6:
        return p.color(QPalette::Shadow); // cadre de fenêtre
    case 7:
        return p.color(QPalette::WindowText); // texte de menu
    case 8:
        return p.color(QPalette::Text); // texte de fenêtre
    case 9:
    case 14:
        return p.color(QPalette::HighlightedText);
    case 10:
    case 11:
        return p.color(QPalette::Mid); // bordures
    case 12:
        return p.color(QPalette::Dark); // espace de travail
    case 13:
        return p.color(QPalette::Highlight);
    case 15:
        return p.color(QPalette::Button); // face de bouton
    case 16:
        return p.color(QPalette::Dark); // ombre de bouton
    case 17:
        return p.color(QPalette::Disabled, QPalette::Text); // texte grisé
    case 18:
        return p.color(QPalette::ButtonText);
    case 19:
        return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20:
        return p.color(QPalette::Light);
    case 21:
        return p.color(QPalette::Shadow);
    case 22:
        return p.color(QPalette::Midlight);
    case 23:
        return p.color(QPalette::ToolTipText);
    case 24:
        return p.color(QPalette::ToolTipBase);
    case 26:
        return p.color(QPalette::Link);
    // Index 25 and any index above 30 fall through to black.
    default:
        return QColor(0, 0, 0);
    }
}

// Conversion d'un canal fractionnaire en entier : arrondi au pair, comme l'affectation à un entier.
int Entier(double v) {
    // nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

} // namespace

quint32 SysColorToRGB(quint32 couleur) {
    // Only the low byte selects the palette entry, so 0x80000105 resolves like index 5.
    if (couleur & 0x80000000u) return DepuisQColor(CouleurPalette(int(couleur & 0xFFu)));
    return couleur;
}

void SplitRGB(quint32 couleur, int& rouge, int& vert, int& bleu) {
    const quint32 c = SysColorToRGB(couleur);
    rouge = int(c & 0xFF);
    vert = int((c >> 8) & 0xFF);
    bleu = int((c >> 16) & 0xFF);
}

quint32 AdjustColor(quint32 couleur, double quantite, int mode) {
    int canaux[3];
    SplitRGB(couleur, canaux[0], canaux[1], canaux[2]);
    for (int& c : canaux) {
        switch (mode) {
        case 0:
            // Mode 0 adds: channel 200 with quantite 100 gives 300, which is capped to 255 below.
            c = Entier(c + quantite);
            break;
        case 1:
            // Mode 1 blends toward white: channel 100 with quantite 51 gives trunc(100 × 204 /
            // 255) + 51 = 80 + 51 = 131.
            c = Entier(std::trunc(c * (255.0 - quantite) / 255.0) + quantite);
            break;
        case 2:
            c = Entier(c * quantite);
            break;
        default:
            break;
        }
        // Clamping follows the sign of quantite. A positive amount is capped at 255, and a
        // negative one, such as factor -0.5 in mode 2 turning 100 into -50, is floored at 0.
        if (quantite > 0 && c > 255) c = 255;
        if (quantite < 0 && c < 0) c = 0;
    }
    return quint32(canaux[0]) + 256u * quint32(canaux[1]) + 65536u * quint32(canaux[2]);
}

quint32 RGB(int rouge, int vert, int bleu) {
    // Each channel is masked to 8 bits, so out-of-range input wraps: 256 becomes 0 and -1 becomes
    // 255.
    return quint32(rouge & 0xFF) | (quint32(vert & 0xFF) << 8) | (quint32(bleu & 0xFF) << 16);
}

QColor VersQColor(quint32 couleur) {
    const quint32 c = SysColorToRGB(couleur);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

quint32 DepuisQColor(const QColor& couleur) {
    return RGB(couleur.red(), couleur.green(), couleur.blue());
}

} // namespace MAPI
