// Inscription des passages et classements sur des champs quelconques (course, tableau, temps,
// corrections) : des erreurs annoncées (Erreur), jamais de plantage ni de comportement indéfini.
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Message.h"
#include "fuzz/Entree.h"
#include "timing/Classement.h"
#include "timing/Course.h"
#include "timing/Passage.h"
#include <QTime>

namespace {

const char* const Nombres[] = {"0",   "1",     "3",          "5",          "998", "999", "1000",
                               "-1",  "1e308", "2147483648", "1,5",        "0.8", "",    " 7 ",
                               "nan", "inf",   "-0",         "4294967296", "1e10"};
const char* const Temps[] = {
    "00:00:00",      "00:01:18", "00:01:18,000", "23:59:59,999", "00:00'31\"957",
    "-00:01:00,000", "12:00:00", "00:00:000000", "99:99:99,999", "",
    "00:00:00,",     "Abandon",  "Hors Course"};
const char* const Codes[] = {"000101", "000102", "", "0;0101", "x"};

QString Valeur(FuzzedDataProvider& d) {
    return d.ConsumeBool() ? TexteOuForme(d, Nombres) : TexteOuForme(d, Temps);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallerAfficheur([](const QString&, const QString&, int) { return 1; });
    InstallerHorloge([] { return QTime(14, 30, 5); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    FuzzedDataProvider d(donnees, taille);
    Course c{1};
    c.L_NbrTours.Caption = Valeur(d);
    c.L_Toursfait.Caption = Valeur(d);
    c.L_NbrTourCircuitA.Caption = Valeur(d);
    c.L_NbrTourCircuitB.Caption = Valeur(d);
    c.L_TailleCircuitA.Caption = Valeur(d);
    c.L_TailleCircuitB.Caption = Valeur(d);
    c.L_MinimumA.Caption = Valeur(d);
    c.L_MinimumB.Caption = Valeur(d);
    c.L_Meilleur.Caption = Valeur(d);
    c.S_Duree.Caption = Valeur(d);
    c.setEtat(d.ConsumeIntegralInRange(0, 7) ? EtatCourse::EnMarche : EtatCourse::Arretee);
    GrilleConcurrents& g = c.MSFlexGrid;
    g.setCols(d.ConsumeIntegralInRange(0, 40));
    g.setRows(d.ConsumeIntegralInRange(0, 8));
    g.setFixedRows(std::min(2, g.Rows()));
    g.setFixedCols(std::min(7, g.Cols()));
    for (int r = 0; r < g.Rows(); ++r)
        for (int col = 0; col < std::min(g.Cols(), 9); ++col)
            if (d.ConsumeBool())
                g.setTextMatrix(r, col, col == 2 ? TexteOuForme(d, Codes) : Valeur(d));
    try {
        while (d.remaining_bytes() > 0) {
            switch (d.ConsumeIntegralInRange(0, 6)) {
            case 0:
            case 1: {
                QString minimum, temps = Valeur(d);
                EnregistrerPassage(c, TexteOuForme(d, Codes), minimum, temps,
                                   d.ConsumeIntegralInRange(-1, g.Rows()));
                break;
            }
            case 2:
                ClassementProvisoire(g);
                break;
            case 3:
                ClassementPassage(c);
                break;
            case 4:
                AppliquerCorrection(g, d.ConsumeIntegralInRange(-1, g.Rows()), Valeur(d));
                break;
            case 5:
                CleClassement(d.ConsumeIntegral<int>(), Valeur(d));
                break;
            default:
                CleDossard(d.ConsumeFloatingPoint<double>());
                ToursDansLesLimites(Valeur(d));
                break;
            }
        }
    } catch (const Erreur&) {
    }
    return 0;
}
