#pragma once
// Couleurs : rouge + 256 x vert + 65536 x bleu ; bit de poids fort levé = couleur système
// (index dans l'octet bas), prise dans la palette de l'application.
#include <QColor>
#include <QtGlobal>

namespace MAPI {

// Couleur système (bit de poids fort levé) -> rouge-vert-bleu ; toute autre valeur inchangée.
quint32 SysColorToRGB(quint32 couleur);
void SplitRGB(quint32 couleur, int& rouge, int& vert, int& bleu);
// mode 0 : ajout ; 1 : mélange vers le blanc ; 2 : produit ; autre : inchangé.
quint32 AdjustColor(quint32 couleur, double quantite, int mode);

// Passages entre nos valeurs et Qt.
quint32 RGB(int rouge, int vert, int bleu);
QColor VersQColor(quint32 couleur);
quint32 DepuisQColor(const QColor& couleur);

constexpr quint32 CouleurSysteme(int index) {
    return 0x80000000u | quint32(index);
}

} // namespace MAPI
