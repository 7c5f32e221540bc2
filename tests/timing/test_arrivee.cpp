// La règle d'arrivée comme texte (panneau, classeur, journal) et l'annonce de l'arrivée : temps
// restant et tours du meneur prévus à son allure, "Dernier tour", drapeau.
#include "base/Erreur.h"
#include "tests/timing/CourseDeTest.h"
#include "timing/Arrivee.h"
#include <gtest/gtest.h>

TEST(RegleArrivee, TextesLusEtRelus) {
    struct Cas {
        const char* texte;
        bool lue;
        const char* relu;
    };
    for (const Cas& c :
         std::vector<Cas>{{"Tours", true, "Tours"},
                          {"Drapeau", true, "Drapeau"},
                          {" Temps 00:45:00 ", true, "Temps 00:45:00"},
                          {"Temps 00:45:00 + 1 tour", true, "Temps 00:45:00 + 1 tour"},
                          {"Temps 01:30:00 + 2 tours", true, "Temps 01:30:00 + 2 tours"},
                          {"Temps 100:00:00", true, "Temps 100:00:00"},
                          {"Temps 00:00:00", false, ""},
                          {"Temps 00:60:00", false, ""},
                          {"Temps 45 min", false, ""},
                          {"Temps 00:45:00 + tour", false, ""},
                          {"Chrono", false, ""},
                          {"", false, ""}}) {
        SCOPED_TRACE(c.texte);
        const std::optional<RegleArrivee> r = RegleArrivee::lire(QString::fromUtf8(c.texte));
        ASSERT_EQ(r.has_value(), c.lue);
        if (r) {
            EXPECT_EQ(r->texte(), QString::fromUtf8(c.relu));
        }
    }
    // Des cellules : vides, aux tours ; une durée gardée en fraction de jour est lue par le
    // classeur avant d'arriver ici ; chaque refus nomme sa cellule.
    EXPECT_EQ(RegleArrivee::depuisCellules({}, {}, {}, {}, {}), RegleArrivee{});
    const RegleArrivee t =
        RegleArrivee::depuisCellules("temps", "00:45:00", "1", "00:05:00", "Opérateur");
    EXPECT_EQ(t.texte(), QStringLiteral("Temps 00:45:00 + 1 tour"));
    EXPECT_EQ(t.delaiClotureMs, 300000);
    EXPECT_TRUE(t.clotureOperateur);
    for (const auto& [cellules, cellule] :
         std::vector<std::pair<QStringList, QString>>{{{"Temps", "", "", "", ""}, "C22"},
                                                      {{"Temps", "00:45:00", "-1", "", ""}, "C23"},
                                                      {{"Drapeau", "", "", "5 min", ""}, "C24"},
                                                      {{"Drapeau", "", "", "", "Non"}, "C25"},
                                                      {{"Tour", "", "", "", ""}, "C21"}}) {
        try {
            RegleArrivee::depuisCellules(cellules[0], cellules[1], cellules[2], cellules[3],
                                         cellules[4]);
            ADD_FAILURE() << cellule.toStdString();
        } catch (const Erreur& e) {
            EXPECT_TRUE(e.description().contains(cellule)) << e.description().toStdString();
        }
    }
    // L'état enregistré revient tel quel ; un texte abîmé n'est pas un état.
    EtatArrivee e;
    e.drapeau = 2710500;
    e.toursAuTemps = 28;
    e.annulations = 2;
    e.garder(QStringLiteral("004521"), 2790000);
    e.garder(QStringLiteral("004521"), 2790000);
    e.garder(QStringLiteral("004522"), 2801000);
    EXPECT_EQ(e.gardes.size(), 2u);
    const auto relu = EtatArrivee::lire(EtatArrivee::texte(t, e));
    ASSERT_TRUE(relu);
    EXPECT_EQ(relu->first, t);
    EXPECT_EQ(relu->second, e);
    EXPECT_FALSE(EtatArrivee::lire(QStringLiteral("drapeau=12")));
    EXPECT_FALSE(EtatArrivee::lire(QStringLiteral("règle=Tours|gardés=004521")));
}

// Le meneur tourne en 5 min : au temps de 45 min + 1 tour, l'annonce dit le temps qui reste et les
// tours qu'il lui reste, puis "Dernier tour" dès qu'il entame le tour qui finit au drapeau.
TEST(AnnonceArrivee, ToursDuMeneurPrevusASonAllure) {
    Course c(1);
    PreparerCourse(c, 30, 30, "1", "1", {{"1", "A", "000001"}, {"2", "B", "000002"}});
    c.Regle = *RegleArrivee::lire(QStringLiteral("Temps 00:45:00 + 1 tour"));
    const auto passer = [&](const char* code, int minutes) {
        Passer(c, QString::fromLatin1(code), TexteTempsDeCourse(int64_t(minutes) * 60000));
    };
    struct Etape {
        int tour;     // du meneur (5 min chacun)
        int restants; // tours qui lui restent, annoncés
        bool dernier;
        const char* annonce; // à la minute qui suit son passage
    };
    int fait = 0;
    for (const Etape& e : std::vector<Etape>{
             {1, 9, false, "Reste 00:39:00, 9 tours au meneur"},
             {7, 3, false, "Reste 00:09:00, 3 tours au meneur"},
             {8, 2, false, "Reste 00:04:00, 2 tours au meneur"},
             // Au passage de 45:00, le temps est écoulé : il lui reste le tour en plus.
             {9, 1, true, "Dernier tour"},
         }) {
        SCOPED_TRACE(e.tour);
        while (fait < e.tour)
            passer("000001", 5 * ++fait);
        ActualiserAnnonce(c, int64_t(5 * e.tour + 1) * 60000);
        EXPECT_EQ(c.Annonce.toursRestants, e.restants);
        EXPECT_EQ(c.Annonce.dernierTour, e.dernier);
        EXPECT_EQ(c.Annonce.texte(), QString::fromLatin1(e.annonce));
    }
    passer("000002", 48); // doublé, pas encore arrivé
    passer("000001", 50);
    ActualiserAnnonce(c, 50 * 60000);
    EXPECT_EQ(c.Arrivee.drapeau, 50 * 60000);
    EXPECT_EQ(c.Annonce.texte(), QStringLiteral("Drapeau 00:50:00 : 1 arrivé, 1 en course"));
    passer("000002", 52);
    ActualiserAnnonce(c, 52 * 60000);
    EXPECT_EQ(c.Annonce.texte(), QStringLiteral("Drapeau 00:50:00 : 2 arrivés, 0 en course"));
    EXPECT_EQ(StatutConcurrent(c, 3), TexteArrive);
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(3, 5), QStringLiteral("2"));
}
