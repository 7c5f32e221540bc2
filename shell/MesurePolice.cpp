#include "shell/MesurePolice.h"
#include "base/Twips.h"
#include "workbooks/MesureTexte.h"
#include <QFontMetrics>
#include <cmath>

void InstallerMesurePolice(const QFont& police) {
    InstallerMesureTexte([mesure = QFontMetrics(police)](const QString& texte) {
        return static_cast<int>(std::lround(mesure.horizontalAdvance(texte) * TwipsParPixel()));
    });
}

int LargeurModele(const QFontMetrics& mesure, const QString& modele) {
    QChar large = u'0';
    for (char16_t c = u'1'; c <= u'9'; ++c)
        if (mesure.horizontalAdvance(QChar(c)) > mesure.horizontalAdvance(large)) large = QChar(c);
    QString texte = modele;
    for (QChar& c : texte)
        if (c.isDigit()) c = large;
    return mesure.horizontalAdvance(texte);
}
