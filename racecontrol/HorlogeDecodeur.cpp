#include "racecontrol/HorlogeDecodeur.h"
#include "base/TexteHeure.h"
#include "timing/Temps.h"
#include <QElapsedTimer>

namespace {

std::function<int64_t()>& source() {
    static std::function<int64_t()> s;
    return s;
}

int64_t maintenant() {
    if (source()) return source()();
    static QElapsedTimer depart;
    if (!depart.isValid()) depart.start();
    return depart.elapsed();
}

int64_t& reglage() {
    static int64_t r = -1;
    return r;
}

} // namespace

void HorlogeDecodeurReglee() {
    reglage() = maintenant();
}

int64_t HeureDecodeurMs() {
    return reglage() < 0 ? 0 : maintenant() - reglage();
}

void InstallerHorlogeMonotone(std::function<int64_t()> s) {
    source() = std::move(s);
    reglage() = -1;
}

int64_t DecalageMs(const QString& decalage) {
    const bool negatif = decalage.startsWith(u'-');
    const int64_t ms = MillisecondesDe(negatif ? QStringView(decalage).mid(1) : decalage);
    return negatif ? -ms : ms;
}

QString TexteDecalage(int64_t ms) {
    const bool negatif = ms < 0;
    int64_t a = negatif ? -ms : ms;
    a %= 86400000;
    const int h = static_cast<int>(a / 3600000), m = static_cast<int>(a / 60000 % 60),
              s = static_cast<int>(a / 1000 % 60), r = static_cast<int>(a % 1000);
    return (negatif ? QStringLiteral("-") : QString()) + TexteHeurePrecise(h, m, s, r);
}
