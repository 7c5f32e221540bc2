// Lecteurs de cellules du tableur sur des valeurs quelconques (nombre ou texte). Propriétés : une
// heure lue se relit à l'identique ; le texte d'un nombre se relit comme ce nombre.
#include "fuzz/Entree.h"
#include "workbooks/Tableur.h"
#include <QLocale>
#include <cmath>

namespace {

const char* const Formes[] = {
    "12:34:56", "1:02", "23:59:59,999", "24:00:00",      "0,5",     "1.5", "-1", "1e308",
    "",         " ",    "nan",          "00:00'31\"957", "12:60:00"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    FuzzedDataProvider d(donnees, taille);
    QLocale::setDefault(d.ConsumeBool() ? QLocale(QLocale::French) : QLocale::c());
    ValeurCellule v;
    switch (d.ConsumeIntegralInRange(0, 2)) {
    case 0:
        v = ValeurCellule::deNombre(d.ConsumeFloatingPoint<double>());
        break;
    case 1:
        v = ValeurCellule::deNombre(d.ConsumeFloatingPointInRange<double>(-2, 2));
        break;
    default:
        v = ValeurCellule::deTexte(TexteOuForme(d, Formes));
        break;
    }
    const QString texte = TexteDe(v);
    QString heure;
    if (LireHeure(v, heure)) {
        QString relue;
        if (!LireHeure(ValeurCellule::deTexte(heure), relue) || relue != heure)
            Echec("heure relue différente :", heure + QStringLiteral(" -> ") + relue);
    }
    double nombre = 0;
    const bool lu = LireNombre(v, nombre);
    if (v.genre == ValeurCellule::Nombre) {
        if (!lu) Echec("nombre illisible");
        double relu = 0;
        // 15 chiffres significatifs : près du plus grand double, l'arrondi écrit déborde.
        if (std::abs(v.nombre) < 1e300 &&
            (!LireNombre(ValeurCellule::deTexte(texte), relu) ||
             (relu != v.nombre && std::abs(relu - v.nombre) > 1e-12 * std::abs(v.nombre))))
            Echec("texte du nombre relu différent :", texte);
    }
    return 0;
}
