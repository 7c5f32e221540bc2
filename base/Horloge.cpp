#include "base/Horloge.h"

namespace {
std::function<QTime()>& horlogeInstallee() {
    static std::function<QTime()> h;
    return h;
}
} // namespace

QTime HeureSysteme() {
    auto& h = horlogeInstallee();
    return h ? h() : QTime::currentTime();
}

QString HeureDuJour() {
    return HeureSysteme().toString(QStringLiteral("HH:mm:ss"));
}

void InstallerHorloge(std::function<QTime()> horloge) {
    horlogeInstallee() = std::move(horloge);
}
