#include "base/Horloge.h"
#include "base/Couture.h"

namespace {
struct HorlogeInstallee : Couture<HorlogeInstallee, std::function<QTime()>> {};
} // namespace

QTime HeureSysteme() {
    return HorlogeInstallee::Appeler(&QTime::currentTime);
}

QString HeureDuJour() {
    return HeureSysteme().toString(QStringLiteral("HH:mm:ss"));
}

void InstallerHorloge(std::function<QTime()> horloge) {
    HorlogeInstallee::Installer(std::move(horloge));
}
