// La sauvegarde périodique du cycle de la seconde : une panne imprévue est dite une fois, en
// français, et le chronométrage continue.
#include "base/Horloge.h"
#include "base/Parametres.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/Cycle.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <stdexcept>

namespace {

class CycleSauvegarde : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        InstallerHorloge([this] { return heure; });
    }
    void TearDown() override {
        InstallerServiceTableur({});
        InstallerHorloge(nullptr);
        BancLiaison::TearDown();
    }
    QTime heure{10, 0};
};

} // namespace

TEST_F(CycleSauvegarde, PanneImprevueDiteUneFoisLeChronometrageContinue) {
    for (int n : {1, 2}) {
        PreparerCourse(n, {QString::number(n) + QStringLiteral("00001")});
        programme().course(n).L_HeureDebut.Caption = QStringLiteral("09:59:00");
        programme().course(n).L_HeureDebutTour.Caption = QStringLiteral("09:59:00");
        programme().CheminClasseur[size_t(n)] = dossier() + QStringLiteral("/course%1.xls").arg(n);
    }
    // Seule la sauvegarde est due pendant l'essai, toutes les 10 minutes.
    parametres().MMEnregt = QStringLiteral("10");
    parametres().SSEnregt = QStringLiteral("00");
    programme().ProchainClassementPassage = QStringLiteral("11:00:00");
    programme().ProchainClassementProvisoire = QStringLiteral("11:00:00");
    int essais = 0;
    InstallerServiceTableur({[&](const OperationTableur&) -> bool {
                                 ++essais;
                                 throw std::runtime_error("tableur perdu");
                             },
                             {}});
    CadreProgressionMemoire cadre;
    Cycle cycle(controleCourses(), cadre);

    cycle.Timer1_Timer();
    EXPECT_EQ(essais, 2); // la panne de la course 1 ne prive pas la course 2 de sa sauvegarde
    ASSERT_EQ(repondeur.messages().size(), 2);
    EXPECT_EQ(repondeur.messages()[0].texte,
              QStringLiteral("La sauvegarde périodique de la course 1 a échoué : tableur perdu.\r\n"
                             "Le chronométrage continue."));
    EXPECT_FALSE(cadre.CadreVisible);

    // La sauvegarde suivante tombe sur la même panne : pas d'autre avis, les durées avancent.
    heure = heure.addSecs(11 * 60);
    cycle.Timer1_Timer();
    EXPECT_EQ(essais, 4);
    EXPECT_EQ(repondeur.messages().size(), 2);
    EXPECT_EQ(programme().course(1).L_Duree.Caption, QStringLiteral("00:12:00"));
    EXPECT_EQ(programme().course(2).L_Duree.Caption, QStringLiteral("00:12:00"));
}

// « Temp tour » juste après un départ (ou une récupération) : le temps depuis le départ, pas
// l'heure du jour ; après le premier tour bouclé, le temps depuis son début.
TEST_F(CycleSauvegarde, TempTourPartDuDepartAvantLePremierTour) {
    PreparerCourse(1, {QStringLiteral("100001")});
    Course& c = programme().course(1);
    c.L_HeureDebut.Caption = QStringLiteral("09:58:30");
    c.L_HeureDebutTour.Caption = QStringLiteral("00:00:00");
    parametres().MMEnregt = QStringLiteral("0");
    programme().ProchainClassementPassage = QStringLiteral("11:00:00");
    programme().ProchainClassementProvisoire = QStringLiteral("11:00:00");
    CadreProgressionMemoire cadre;
    Cycle cycle(controleCourses(), cadre);
    cycle.Timer1_Timer();
    EXPECT_EQ(c.L_Ecart.Caption, QStringLiteral("00:01:30"));
    c.L_HeureDebutTour.Caption = QStringLiteral("09:59:40");
    cycle.Timer1_Timer();
    EXPECT_EQ(c.L_Ecart.Caption, QStringLiteral("00:00:20"));
}
