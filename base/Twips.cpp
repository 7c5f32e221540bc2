#include "base/Twips.h"
#include "base/Couture.h"
#include <cmath>

namespace {
struct RegleTwips : Couture<RegleTwips, std::function<double()>> {};
} // namespace

double TwipsParPixel() {
    const double t = RegleTwips::Appeler([] { return 15.0; });
    return t > 0 ? t : 15.0;
}

void InstallerTwipsParPixel(std::function<double()> r) {
    RegleTwips::Installer(std::move(r));
}

int EnPixels(double twips) {
    return static_cast<int>(std::lround(twips / TwipsParPixel()));
}

double EnTwips(int pixels) {
    return pixels * TwipsParPixel();
}
