#include "base/Erreur.h"
#include "base/Horloge.h"
#include "tests/timing/CourseDeTest.h"
#include "timing/Programme.h"
#include <QLocale>
#include <gtest/gtest.h>

namespace {

class Passages : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French));
        InstallerHorloge([] { return QTime(14, 30, 5); });
        // 5 tours : 3 sur le circuit A (1,2 ; minimum 00:01:18), 2 sur le B (0,8 ; 00:00:52).
        PreparerCourse(c, 5, 3, "1,2", "0,8",
                       {{"1", "ANDRE Paul", "000101"},
                        {"2", "BERNARD Luc", "000102"},
                        {"3", "CLEMENT Jean", "000103"}});
    }
    void TearDown() override {
        InstallerHorloge(nullptr);
        QLocale::setDefault(QLocale::c());
    }
    const QString& cell(int r, int col) { return c.MSFlexGrid.TextMatrix(r, col); }
    Course c{1};
};

// Une course ne reçoit que les passages dont l'instant tombe dans un de ses intervalles de
// marche, quel que soit son état au moment où l'enregistrement arrive.
TEST(OffreSelonHorloge, SeulsLesPassagesDesIntervallesDeMarcheComptent) {
    QLocale::setDefault(QLocale(QLocale::French));
    InstallerHorloge([] { return QTime(14, 30, 5); });
    Programme p;
    PreparerCourse(p.course(1), 5, 5, "1,2", "1,2", {{"1", "ANDRE Paul", "000101"}});
    Course& c = p.course(1);
    // En marche de 0 à 2:00, suspendue, reprise à 5:00 : 2:00 de course avant la reprise.
    c.Horloge.partir({7, 0});
    c.Horloge.fermer({7, 120000});
    c.Horloge.reprendre({7, 300000});
    QString m;
    OffrirPassage(p, "000101", {7, 200000}, m); // pendant la suspension
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "0");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 6), "");
    OffrirPassage(p, "000101", {7, 100000}, m); // arrivé tard, passé avant la suspension
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 6), "00:01:40,000");
    c.setEtat(EtatCourse::Arretee); // l'état ne juge pas : l'horloge marche depuis 5:00
    OffrirPassage(p, "000101", {7, 400000}, m);
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "2");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 6), "00:03:40,000");
    c.Horloge.fermer({7, 450000});
    OffrirPassage(p, "000101", {7, 600000}, m); // après l'arrêt
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "2");
    InstallerHorloge(nullptr);
    QLocale::setDefault(QLocale::c());
}

TEST_F(Passages, CodeDifferentVideOuLigneAbsente) {
    QString m, t = "00:05:00,000";
    EXPECT_EQ(EnregistrerPassage(c, "000102", m, t, 2), "Non");
    EXPECT_EQ(EnregistrerPassage(c, "000101", m, t, 40), "Non");
    c.MSFlexGrid.setTextMatrix(2, 2, "");
    EXPECT_EQ(EnregistrerPassage(c, "", m, t, 2), "Non");
    EXPECT_EQ(cell(2, 6), "");
}

TEST_F(Passages, SeuilDuMinimum) {
    // 00:01:18,000 contre 00:01:18 compte ; 00:01:17,999 non.
    EXPECT_EQ(Passer(c, "000101", "00:01:18,000"), "Oui");
    EXPECT_EQ(cell(2, 5), "1");
    EXPECT_EQ(Passer(c, "000102", "00:01:17,999"), "Oui");
    EXPECT_EQ(cell(3, 5), "0");
    EXPECT_EQ(cell(3, 6), "00:00:00");
}

TEST_F(Passages, CourseCompleteSurUneLigne) {
    // Tour 1 du meneur.
    EXPECT_EQ(Passer(c, "000101", "00:01:20,000"), "Oui");
    EXPECT_EQ(c.L_Toursfait.Caption, "4");
    EXPECT_EQ(c.L_HeureDebutTour.Caption, "14:30:05");
    EXPECT_EQ(cell(1, 6), "1,2");
    EXPECT_EQ(cell(1, 5), "54");
    EXPECT_EQ(c.L_Meilleur.Caption, "00:01:20,000");
    EXPECT_EQ(cell(2, 8), "00:01:20,000");
    EXPECT_EQ(cell(2, 7), ""); // pas de place au tour 1
    EXPECT_EQ(cell(2, 1), CleClassement(1, "00:01:20,000"));

    // Double lecture 5 s plus tard : ignorée, le tour suivant part du passage compté.
    EXPECT_EQ(Passer(c, "000101", "00:01:25,000"), "Oui");
    EXPECT_EQ(cell(2, 5), "1");
    EXPECT_EQ(cell(2, 6), "00:01:20,000");

    // Second au tour 1 ; pas meneur : les champs du meneur et le meilleur tour ne bougent pas.
    Passer(c, "000102", "00:01:21,000");
    EXPECT_EQ(c.L_Meilleur.Caption, "00:01:20,000");
    EXPECT_EQ(c.L_Toursfait.Caption, "4");
    EXPECT_EQ(cell(1, 6), "1,2");

    ClassementProvisoire(c.MSFlexGrid);
    EXPECT_EQ(Colonne(c.MSFlexGrid, 3), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Colonne(c.MSFlexGrid, 0), QStringList({"1", "2", "3"}));

    // Tours 2 et 3 du meneur sur le circuit A ; au 3e, l'affichage passe au minimum B.
    Passer(c, "000101", "00:02:40,000");
    EXPECT_EQ(cell(2, 9), "1"); // place avant ce passage, au tour 2
    EXPECT_TRUE(c.L_MinimumA.Visible);
    Passer(c, "000101", "00:04:00,000");
    EXPECT_FALSE(c.L_MinimumA.Visible);
    EXPECT_TRUE(c.L_MinimumB.Visible);
    EXPECT_EQ(c.L_MinimumB.Left, 4500);
    EXPECT_EQ(c.L_MinimumB.Top, 500);
    EXPECT_EQ(cell(1, 6), "3,6");

    // Tour 4 sur le circuit B : minimum 00:00:52, longueur 0,8.
    Passer(c, "000101", "00:04:45,000");
    EXPECT_EQ(cell(2, 5), "3"); // 45 s < 52 s
    Passer(c, "000101", "00:04:55,000");
    EXPECT_EQ(cell(2, 5), "4");
    EXPECT_EQ(cell(1, 6), "4,4");
    EXPECT_EQ(c.L_Toursfait.Caption, "1");
    EXPECT_EQ(c.L_Meilleur.Caption, "00:00:55,000");
    EXPECT_EQ(cell(1, 5), "53,695"); // 4,4 en 295 s

    // Le deuxième, doublé de fait, garde sa progression à lui (minimum A pour ses tours 2 et 3).
    Passer(c, "000102", "00:02:30,000");
    EXPECT_EQ(cell(3, 5), "1"); // 69 s < 78 s
    Passer(c, "000102", "00:02:40,000");
    EXPECT_EQ(cell(3, 5), "2");
    EXPECT_EQ(c.L_Toursfait.Caption, "1");

    // Dernier tour, puis plus rien ne compte.
    Passer(c, "000101", "00:05:50,000");
    EXPECT_EQ(c.L_Toursfait.Caption, "0");
    EXPECT_EQ(cell(2, 5), "5");
    EXPECT_EQ(cell(2, 16), "00:00:55,000");
    EXPECT_EQ(Passer(c, "000101", "00:07:00,000"), "Oui");
    EXPECT_EQ(cell(2, 5), "5");
    EXPECT_EQ(cell(2, 6), "00:05:50,000");
    EXPECT_EQ(cell(2, 18), ""); // la dernière colonne de tour ne reçoit jamais de tour

    // Classement : plus de tours d'abord, le troisième (jamais passé) à la fin.
    ClassementProvisoire(c.MSFlexGrid);
    EXPECT_EQ(Colonne(c.MSFlexGrid, 3), QStringList({"1", "2", "3"}));
}

TEST_F(Passages, VitesseVideSousUneSeconde) {
    c.L_MinimumA.Caption = "00:00:00";
    Passer(c, "000101", "00:00:00,500");
    EXPECT_EQ(cell(2, 5), "1");
    EXPECT_EQ(cell(1, 5), "");
}

TEST_F(Passages, ChampNonNumeriqueLeveErreurDeConversion) {
    c.L_NbrTourCircuitA.Caption = "Nombre de tours circuit1";
    EXPECT_THROW(Passer(c, "000101", "00:02:00,000"), ErreurConversion);
}

TEST_F(Passages, LaLongueurCompareDesNombresAuDelaDeDixTours) {
    PreparerCourse(c, 12, 3, "1", "2", {{"1", "A", "000101"}});
    c.L_MinimumA.Caption = c.L_MinimumB.Caption = "00:00:01";
    for (int tour = 1; tour <= 11; ++tour)
        Passer(c, "000101", QString("00:%1:00,000").arg(tour * 2, 2, 10, QChar('0')));
    EXPECT_EQ(cell(2, 5), "11");
    EXPECT_EQ(cell(1, 6), "19"); // 3 x 1 + 8 x 2
}

} // namespace

// Un passage plus ancien que le dernier compté (renvoyé par le décodeur, arrivé en désordre)
// n'est pas un tour.
TEST_F(Passages, PassageEnArriereIgnore) {
    EXPECT_EQ(Passer(c, "000101", "00:05:00,000"), "Oui");
    EXPECT_EQ(Passer(c, "000101", "00:03:00,000"), "Oui");
    EXPECT_EQ(Passer(c, "000101", "00:05:00,000"), "Oui"); // renvoyé : compté une fois
    EXPECT_EQ(cell(2, 5), "1");
    EXPECT_EQ(cell(2, 6), "00:05:00,000");
    EXPECT_EQ(c.L_Meilleur.Caption, "00:05:00,000");
}

// Après minuit d'une course de 24 h, l'horloge du décodeur est repartie de zéro, pas le temps de
// course : placé sur l'horloge, le passage a son temps au-delà de 24 h, les tours restent justes
// et à tours égaux l'arrivée d'avant minuit reste devant celle d'après.
TEST_F(Passages, TempsDeCourseAuDelaDeVingtQuatreHeures) {
    c.MSFlexGrid.setTextMatrix(2, 5, "2");
    c.MSFlexGrid.setTextMatrix(2, 6, "23:50:00,000");
    c.MSFlexGrid.setTextMatrix(3, 5, "2");
    c.MSFlexGrid.setTextMatrix(3, 6, "23:57:00,000");
    const auto passer = [&](const char* code, const char* heureDecodeur, int64_t estimee) {
        const int64_t ms = PlacerHeureDecodeur(MillisecondesDe(QString(heureDecodeur)), estimee);
        return Passer(c, code, TexteTempsDeCourse(*c.Horloge.tempsDeCourse({0, ms})));
    };
    ASSERT_EQ(passer("000101", "23:59:50,000", JourMs - 5000), "Oui");
    EXPECT_EQ(cell(2, 6), "23:59:50,000");
    ASSERT_EQ(passer("000102", "00:00:30,000", JourMs + 31000), "Oui");
    EXPECT_EQ(cell(3, 5), "3");
    EXPECT_EQ(cell(3, 6), "24:00:30,000");
    EXPECT_EQ(cell(3, 12), "00:03:30,000");
    EXPECT_LT(cell(2, 1), cell(3, 1)); // ANDRE devant BERNARD à 3 tours

    EXPECT_EQ(passer("000102", "00:05:00,000", JourMs + 300000), "Oui");
    EXPECT_EQ(cell(3, 5), "4");
    EXPECT_EQ(cell(3, 6), "24:05:00,000");
    EXPECT_EQ(cell(3, 14), "00:04:30,000");
    // Renvoyé plus tard par le décodeur : le même instant, déjà compté.
    EXPECT_EQ(passer("000102", "00:04:00,000", JourMs + 900000), "Oui");
    EXPECT_EQ(cell(3, 5), "4");
    EXPECT_EQ(MillisecondesDe(cell(3, 6)), (24 * 60 + 5) * 60000);
}
