#include "publication/Reglages.h"
#include "base/Parametres.h"
#include <QDir>
#include <QSettings>
#include <algorithm>

namespace {

QString CheminFichier() {
    return QDir(DossierProgramme()).filePath(FichierPublication);
}

int Entier(const QSettings& s, const char* cle, int defaut, int min, int max) {
    bool ok = false;
    const int v = s.value(QLatin1String(cle)).toString().trimmed().toInt(&ok);
    return ok ? std::clamp(v, min, max) : defaut;
}

} // namespace

ReglagesPublication LireReglagesPublication() {
    return LireReglagesPublication(CheminFichier());
}

ReglagesPublication LireReglagesPublication(const QString& chemin) {
    ReglagesPublication r;
    QSettings s(chemin, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("publication"));
    const QString actif = s.value(QStringLiteral("actif")).toString().trimmed().toLower();
    r.actif = actif == u"oui" || actif == u"1" || actif == u"true";
    const QString adresse = s.value(QStringLiteral("adresse")).toString().trimmed();
    if (!adresse.isEmpty()) r.adresse = adresse;
    r.port = Entier(s, "port", r.port, 0, 65535);
    r.connexionsMax = Entier(s, "connexions", r.connexionsMax, 1, 900);
    r.requetesMax = Entier(s, "requetes", r.requetesMax, 1, 900);
    r.parAdresse = Entier(s, "par_adresse", r.parAdresse, 1, 900);
    r.delaiRequeteMs = Entier(s, "delai_ms", r.delaiRequeteMs, 500, 120000);
    r.delaiInactifMs = Entier(s, "inactif_ms", r.delaiInactifMs, 200, 120000);
    r.periodeMs = Entier(s, "periode_ms", r.periodeMs, 100, 10000);
    s.endGroup();
    s.beginGroup(QStringLiteral("export"));
    ReglagesExport& e = r.site;
    const auto texte = [&](const char* cle) {
        return s.value(QLatin1String(cle)).toString().trimmed();
    };
    e.dossier = texte("dossier");
    e.adresseSite = texte("adresse_site");
    e.cible = texte("cible");
    e.cle = texte("cle");
    e.hotesConnus = texte("hotes_connus");
    e.portSsh = Entier(s, "port_ssh", e.portSsh, 1, 65535);
    e.periodeMs = Entier(s, "periode_ms", e.periodeMs, 500, 600000);
    e.repriseMs = Entier(s, "reprise_ms", e.repriseMs, 100, 300000);
    return r;
}
