#include "shell/Ecran.h"
#include <QGuiApplication>
#include <QScreen>

namespace {
QScreen* Ecran() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}
} // namespace

void InstallerTwipsEcran() {
    InstallerTwipsParPixel([] {
        QScreen* ecran = Ecran();
        const double ppp = ecran ? ecran->logicalDotsPerInch() : 96.0;
        return ppp > 0 ? 1440.0 / ppp : 15.0;
    });
}

double LargeurEcranTwips() {
    QScreen* ecran = Ecran();
    return ecran ? EnTwips(ecran->geometry().width()) : 0.0;
}

double HauteurEcranTwips() {
    QScreen* ecran = Ecran();
    return ecran ? EnTwips(ecran->geometry().height()) : 0.0;
}
