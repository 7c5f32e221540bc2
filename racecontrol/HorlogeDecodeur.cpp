#include "racecontrol/HorlogeDecodeur.h"
#include "base/Couture.h"
#include "base/TexteHeure.h"
#include "timing/Temps.h"
#include <QElapsedTimer>
#include <optional>

namespace {

struct SourceMonotone : Couture<SourceMonotone, std::function<int64_t()>> {};

int64_t maintenant() {
    return SourceMonotone::Appeler([]() -> int64_t {
        static QElapsedTimer depart;
        if (!depart.isValid()) depart.start();
        return depart.elapsed();
    });
}

// Heure de la source monotone où l'horloge du décodeur valait 00:00:00 ; nullopt : inconnue.
std::optional<int64_t>& reglage() {
    static std::optional<int64_t> r;
    return r;
}

bool& heritee() {
    static bool h = false;
    return h;
}

} // namespace

void HorlogeDecodeurReglee() {
    reglage() = maintenant();
    heritee() = false;
}

void HorlogeDecodeurHeritee(int64_t estimeeMs) {
    reglage() = maintenant() - estimeeMs;
    heritee() = true;
}

void HorlogeDecodeurPosee(int64_t ms) {
    reglage() = maintenant() - ms;
}

bool HorlogeHeritee() {
    return heritee();
}

bool HorlogeDecodeurConnue() {
    return reglage().has_value();
}

int64_t HeureDecodeurMs() {
    return reglage() ? maintenant() - *reglage() : 0;
}

void InstallerHorlogeMonotone(std::function<int64_t()> s) {
    SourceMonotone::Installer(std::move(s));
    reglage().reset();
    heritee() = false;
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
