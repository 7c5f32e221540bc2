#include "workbooks/MesureTexte.h"

namespace {
std::function<int(const QString&)>& mesureInstallee() {
    static std::function<int(const QString&)> m;
    return m;
}
} // namespace

void InstallerMesureTexte(std::function<int(const QString&)> mesure) {
    mesureInstallee() = std::move(mesure);
}

int LargeurTexteTwips(const QString& texte) {
    const auto& m = mesureInstallee();
    return m ? m(texte) : static_cast<int>(texte.size()) * 90;
}
