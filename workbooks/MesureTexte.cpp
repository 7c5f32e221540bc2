#include "MesureTexte.h"
#include <QFontMetrics>
#include <QGuiApplication>
#include <optional>

namespace {
std::optional<QFont>& police() {
    static std::optional<QFont> p;
    return p;
}
} // namespace

void DefinirPoliceChronometrage(const QFont& p) {
    police() = p;
}

int LargeurTexteTwips(const QString& texte) {
    // Sans application graphique, pas de métriques de police : une estimation suffit.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return static_cast<int>(texte.size()) * 90;
    const QFontMetrics mesure(police().value_or(QGuiApplication::font()));
    return mesure.horizontalAdvance(texte) * 15; // 15 twips par pixel logique
}
