// Lectures de nombres sur des textes quelconques, en région française et C. Propriété : un
// nombre fini écrit au format régional se relit strictement à la même valeur.
#include "base/Erreur.h"
#include "fuzz/Entree.h"
#include "timing/Nombres.h"
#include <QLocale>
#include <cmath>

namespace {

const char* const Formes[] = {"0",
                              "1,5",
                              "1.5",
                              "-3",
                              " 12 ",
                              "1e308",
                              "1e-320",
                              "nan",
                              "inf",
                              "+4",
                              "1 000",
                              "0x10",
                              "",
                              "-",
                              ",5",
                              "5,",
                              "99999999999999999999"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    FuzzedDataProvider d(donnees, taille);
    QLocale::setDefault(d.ConsumeBool() ? QLocale(QLocale::French) : QLocale::c());
    const QString t = TexteOuForme(d, Formes);
    LectureSouple(t);
    LectureDecimale(t);
    try {
        LectureStricte(t);
    } catch (const Erreur&) {
    }
    const double v = d.ConsumeFloatingPoint<double>();
    ArrondiBancaire(v, d.ConsumeIntegralInRange(-20, 20));
    const QString ecrit = NombreEnTexte(v);
    // 15 chiffres significatifs : près du plus grand double, l'arrondi écrit déborde à la
    // relecture.
    if (std::abs(v) < 1e300) {
        double relu = 0;
        try {
            relu = LectureStricte(ecrit);
        } catch (const Erreur&) {
            Echec("nombre écrit illisible :", ecrit);
        }
        if (relu != v && std::abs(relu - v) > 1e-12 * std::abs(v))
            Echec("nombre relu différent :", ecrit);
    }
    return 0;
}
