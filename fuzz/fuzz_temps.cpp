// Textes de temps et d'heure : opérations et lectures sur des textes quelconques. Propriété :
// une heure lue puis réécrite se relit à l'identique.
#include "base/Erreur.h"
#include "base/TexteHeure.h"
#include "fuzz/Entree.h"
#include "timing/Temps.h"

namespace {

const char* const Formes[] = {
    "00:00:00", "12:34:56,789", "23:59:59,999", "00:00'31\"957", "-00:01:00,000",
    "99:99:99", "1:02",         " 7:05:09.5 ",  "00:00:000000",  "",
    "5",        "60",           "1e308",        "2147483648",    "-1",
    "1,5"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    FuzzedDataProvider d(donnees, taille);
    QString a = TexteOuForme(d, Formes);
    QString b = TexteOuForme(d, Formes);
    try {
        switch (d.ConsumeIntegralInRange(0, 8)) {
        case 0:
            EcartTemps(a, b);
            break;
        case 1:
            SoustraireTemps(a, b);
            break;
        case 2:
            AjouterTemps(a, b);
            break;
        case 3:
            ProchaineEcheance(a, b, TexteOuForme(d, Formes));
            break;
        case 4:
            TempsMinimumTour(a, d.ConsumeIntegral<int16_t>());
            break;
        case 5:
            CalculVitesse(a, b);
            break;
        case 6:
            MillisecondesDe(a);
            break;
        case 7:
            TexteHeureDeMillisecondes(d.ConsumeIntegral<int64_t>());
            break;
        default: {
            const std::optional<Heure> h = LireTexteHeure(a);
            if (!h) break;
            const QString ecrit = h->precise ? TexteHeurePrecise(h->h, h->m, h->s, h->ms)
                                             : TexteHeure(h->h, h->m, h->s);
            const std::optional<Heure> relu = LireTexteHeure(ecrit);
            if (!relu || relu->h != h->h || relu->m != h->m || relu->s != h->s ||
                relu->ms != h->ms || relu->precise != h->precise)
                Echec("heure relue différente :", a + QStringLiteral(" -> ") + ecrit);
        }
        }
    } catch (const Erreur&) {
    }
    return 0;
}
