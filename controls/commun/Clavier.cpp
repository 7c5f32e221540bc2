#include "controls/commun/Clavier.h"

namespace Clavier {

qint16 EtatMaj(Qt::KeyboardModifiers m) {
    qint16 s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

qint16 Boutons(Qt::MouseButtons b) {
    qint16 r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}

QChar ToucheAcces(const QString& libelle) {
    qsizetype i = libelle.indexOf(QLatin1Char('&'));
    while (i >= 0) {
        if (i + 1 >= libelle.size()) return {};
        if (libelle.at(i + 1) != QLatin1Char('&')) return libelle.at(i + 1);
        // "&&" est une esperluette littérale : on cherche deux caractères plus loin.
        i = libelle.indexOf(QLatin1Char('&'), i + 2);
    }
    return {};
}

int Caractere(int cleQt, Qt::KeyboardModifiers m, const QString& texte) {
    // Qt ne donne pas toujours le code de contrôle : on le refait depuis la lettre.
    if ((m & Qt::ControlModifier) && cleQt >= Qt::Key_A && cleQt <= Qt::Key_Z)
        return cleQt - Qt::Key_A + 1;
    if (texte.isEmpty()) {
        if (cleQt == Qt::Key_Backspace) return 8;
        if (cleQt == Qt::Key_Return || cleQt == Qt::Key_Enter) return 13;
        return 0;
    }
    return texte.at(0).unicode();
}

} // namespace Clavier
