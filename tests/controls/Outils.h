#pragma once
// Petits outils communs des tests de Kelmor : couleurs attendues, propriétés de fenêtre.
#include "controls/commun/MAPI.h"

#include <QImage>
#include <QWidget>

namespace Outils {

inline QRgb Rgb(quint32 c) {
    const QColor q = MAPI::VersQColor(c);
    return qRgb(q.red(), q.green(), q.blue());
}
inline QRgb Adj(quint32 c, double n) {
    return Rgb(MAPI::AdjustColor(c, n, 0));
}

// La propriété de fenêtre dont le nom commence par prefixe ("SUBCOUNT-", "OLDPROC-").
inline QVariant ProprieteFenetre(const QWidget* w, const char* prefixe) {
    for (const QByteArray& nom : w->dynamicPropertyNames())
        if (nom.startsWith(prefixe)) return w->property(nom.constData());
    return {};
}
// Accrochée par un sous-classeur : l'ancienne procédure est notée sur la fenêtre.
inline bool Accrochee(const QWidget* w) {
    return ProprieteFenetre(w, "OLDPROC-").toInt() != 0;
}
inline int Compte(const QWidget* w) {
    return ProprieteFenetre(w, "SUBCOUNT-").toInt();
}

// Le plus petit rectangle qui couvre les points de la couleur.
inline QRect Etendue(const QImage& img, QRgb c) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c) r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace Outils
