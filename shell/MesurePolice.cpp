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
