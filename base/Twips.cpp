#include "base/Twips.h"
#include <cmath>

namespace {
std::function<double()>& regle() {
    static std::function<double()> r;
    return r;
}
} // namespace

double TwipsParPixel() {
    const double t = regle() ? regle()() : 15.0;
    return t > 0 ? t : 15.0;
}

void InstallerTwipsParPixel(std::function<double()> r) {
    regle() = std::move(r);
}

int EnPixels(double twips) {
    return static_cast<int>(std::lround(twips / TwipsParPixel()));
}

double EnTwips(int pixels) {
    return pixels * TwipsParPixel();
}
