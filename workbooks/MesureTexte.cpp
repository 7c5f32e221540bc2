#include "workbooks/MesureTexte.h"
#include "base/Couture.h"

namespace {
struct MesureInstallee : Couture<MesureInstallee, std::function<int(const QString&)>> {};
} // namespace

void InstallerMesureTexte(std::function<int(const QString&)> mesure) {
    MesureInstallee::Installer(std::move(mesure));
}

int LargeurTexteTwips(const QString& texte) {
    return MesureInstallee::Appeler(
        [](const QString& t) { return static_cast<int>(t.size()) * 90; }, texte);
}
