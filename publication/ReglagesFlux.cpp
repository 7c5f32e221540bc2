#include "publication/ReglagesFlux.h"
#include "base/Parametres.h"
#include <QDir>
#include <QSettings>
#include <algorithm>

namespace {

int Entier(const QSettings& s, const char* cle, int defaut, int min, int max) {
    bool ok = false;
    const int v = s.value(QLatin1String(cle)).toString().trimmed().toInt(&ok);
    return ok ? std::clamp(v, min, max) : defaut;
}

} // namespace

ReglagesFlux LireReglagesFlux() {
    return LireReglagesFlux(QDir(DossierProgramme()).filePath(FichierFlux));
}

ReglagesFlux LireReglagesFlux(const QString& chemin) {
    ReglagesFlux r;
    QSettings s(chemin, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("flux"));
    const QString actif = s.value(QStringLiteral("actif")).toString().trimmed().toLower();
    r.actif = actif == u"oui" || actif == u"1" || actif == u"true";
    const QString adresse = s.value(QStringLiteral("adresse")).toString().trimmed();
    if (!adresse.isEmpty()) r.adresse = adresse;
    // Une course qui n'existe pas n'est pas ramenée à la quatrième : un port par course.
    if (const int course = Entier(s, "course", r.course, -1, 5); course >= 0 && course <= 4)
        r.course = course;
    // Un port par course : le dernier (port + 3) doit exister.
    r.port = Entier(s, "port", r.port, 0, r.course == 0 ? 65532 : 65535);
    r.clients = Entier(s, "clients", r.clients, 1, 500);
    r.clientsParAdresse = Entier(s, "clients_par_adresse", r.clientsParAdresse, 1, 500);
    r.circuit = s.value(QStringLiteral("circuit")).toString().trimmed();
    r.latin1 = s.value(QStringLiteral("codage")).toString().trimmed().toLower() == u"latin1";
    r.rafraichissementS = Entier(s, "rafraichissement_s", r.rafraichissementS, 1, 3600);
    r.periodeMs = Entier(s, "periode_ms", r.periodeMs, 0, 1000);
    return r;
}
