#include "base/Erreur.h"
#include "base/Message.h"
#include "tests/timing/CourseDeTest.h"
#include "timing/Nombres.h"
#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

namespace {

QString temps(int secondes) {
    return QTime(0, 0).addSecs(secondes).toString("HH:mm:ss") + ",000";
}

class Classements : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::French)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    void preparer(int tours, const QList<Inscrit>& inscrits) {
        PreparerCourse(c, tours, tours, "1", "1", inscrits);
        c.L_MinimumA.Caption = c.L_MinimumB.Caption = "00:00:10";
    }
    // Le recalcul du minuteur : places aux tours puis tri.
    void recalculer() {
        ClassementPassage(c);
        ClassementProvisoire(c.MSFlexGrid);
    }
    QStringList dossards() const { return Colonne(c.MSFlexGrid, 3); }
    int ligneDe(const QString& dossard) const { return 2 + int(dossards().indexOf(dossard)); }
    Course c{1};
};

TEST(CleClassement, OrdreDesFormes) {
    // Plus de tours d'abord, puis le passage le plus tôt, statut après même nombre de tours,
    // puis les clés de chargement, "999..." en dernier.
    const QStringList ordre = {
        CleClassement(150, "20:00:00,000"),
        CleClassement(101, "10:00:00,000"),
        CleClassement(99, "09:00:00,000"),
        CleClassement(3, "00:10:00,000"),
        CleClassement(3, "00:11:00,000"),
        CleClassement(3, "Abandon"),
        CleClassement(3, "Hors Course"),
        CleClassement(0, "00:00:00"),
        CleDossard(1000 + 5),
        CleDossard(1000 + 12),
        CleDossard(2000 + 1),
        CleDerniere,
    };
    QStringList trie = ordre;
    std::sort(trie.begin(), trie.end());
    EXPECT_EQ(trie, ordre);
    EXPECT_EQ(CleDossard(1012), "101200:00'00\"000");
}

TEST_F(Classements, CompteEntreDeuxRecalculsNePasseNiDevantPlusDeToursNiDerriereMoins) {
    preparer(10, {{"1", "A", "000001"}, {"2", "B", "000002"}, {"3", "C", "000003"}});
    for (int t = 1; t <= 5; ++t)
        Passer(c, "000001", temps(60 * t));
    Passer(c, "000003", temps(70));
    recalculer();
    EXPECT_EQ(dossards(), QStringList({"1", "3", "2"}));

    // Entre deux recalculs : 2 compte ses tours 1 à 3, 3 compte son tour 2.
    for (int t = 1; t <= 3; ++t)
        Passer(c, "000002", temps(61 * t));
    Passer(c, "000003", temps(140));
    ClassementProvisoire(c.MSFlexGrid);
    EXPECT_EQ(dossards(), QStringList({"1", "2", "3"}));
    recalculer();
    EXPECT_EQ(dossards(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Colonne(c.MSFlexGrid, 0), QStringList({"1", "2", "3"}));
}

TEST_F(Classements, PlusDeCentToursRestentDevant) {
    preparer(120, {{"1", "A", "000001"}, {"2", "B", "000002"}});
    for (int t = 1; t <= 101; ++t)
        Passer(c, "000001", temps(20 * t));
    for (int t = 1; t <= 99; ++t)
        Passer(c, "000002", temps(20 * t + 5));
    recalculer();
    EXPECT_EQ(dossards(), QStringList({"1", "2"}));
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "101");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(3, 5), "99");
}

TEST_F(Classements, PlacesAChaqueTourAuTempsDeFinDuTour) {
    preparer(
        4,
        {{"1", "A", "000001"}, {"2", "B", "000002"}, {"3", "C", "000003"}, {"4", "D", "000004"}});
    // Tour 1 : 2, 1, 3 ; 2 abandonne ensuite. Tour 2 : 1 puis 3.
    Passer(c, "000002", temps(60));
    Passer(c, "000001", temps(62));
    Passer(c, "000003", temps(65));
    Passer(c, "000001", temps(120));
    Passer(c, "000003", temps(130));
    AppliquerCorrection(c.MSFlexGrid, ligneDe("2"), "Abandon");
    recalculer();

    const GrilleConcurrents& g = c.MSFlexGrid;
    EXPECT_EQ(dossards(), QStringList({"1", "3", "2", "4"}));
    auto placeAuTour = [&](const QString& dossard, int k) {
        return g.TextMatrix(ligneDe(dossard), 2 * k + 5);
    };
    EXPECT_EQ(placeAuTour("2", 1), "1");
    EXPECT_EQ(placeAuTour("1", 1), "2");
    EXPECT_EQ(placeAuTour("3", 1), "3");
    EXPECT_EQ(placeAuTour("4", 1), "");
    EXPECT_EQ(placeAuTour("1", 2), "1");
    EXPECT_EQ(placeAuTour("3", 2), "2");
    EXPECT_EQ(placeAuTour("2", 2), "");
    // Vitesse du premier au tour k : le tour de 2 (60 s), puis celui de 1 (58 s) ; rien au tour 3.
    EXPECT_EQ(g.TextMatrix(1, 7), "60");
    EXPECT_EQ(g.TextMatrix(1, 9), "62,069");
    EXPECT_EQ(g.TextMatrix(1, 11), "");
    // L'abandon : clé au rang de ses tours, code vidé, plus de passage enregistré.
    EXPECT_EQ(g.TextMatrix(ligneDe("2"), 1), CleClassement(1, "Abandon"));
    EXPECT_EQ(g.TextMatrix(ligneDe("2"), 2), "");
    EXPECT_EQ(Passer(c, "000002", temps(200)), "Non");
    // La colonne de travail est vidée.
    for (int r = 2; r < g.Rows(); ++r)
        EXPECT_EQ(g.TextMatrix(r, g.Cols() - 1), "");
}

TEST_F(Classements, LongueurDuCircuitParTourEtToursSansDernierPassage) {
    PreparerCourse(c, 4, 2, "2", "1", {{"1", "A", "000001"}, {"2", "B", "000002"}});
    c.L_MinimumA.Caption = c.L_MinimumB.Caption = "00:00:10";
    for (int t = 1; t <= 3; ++t)
        Passer(c, "000001", temps(60 * t));
    // Une correction donne des tours sans dernier passage : clé "999..." et dernier.
    AppliquerCorrection(c.MSFlexGrid, ligneDe("2"), "7");
    recalculer();
    const GrilleConcurrents& g = c.MSFlexGrid;
    EXPECT_EQ(g.TextMatrix(1, 7), "120"); // 2 en 60 s
    EXPECT_EQ(g.TextMatrix(1, 9), "120");
    EXPECT_EQ(g.TextMatrix(1, 11), "60"); // tour 3 sur le circuit B
    EXPECT_EQ(dossards(), QStringList({"1", "2"}));
    EXPECT_EQ(g.TextMatrix(ligneDe("2"), 1), CleDerniere);
}

TEST_F(Classements, CorrectionAnnuleeOuNombreDeTours) {
    preparer(4, {{"1", "A", "000001"}});
    AppliquerCorrection(c.MSFlexGrid, 2, "");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "0");
    AppliquerCorrection(c.MSFlexGrid, 2, "3");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "3");
    AppliquerCorrection(c.MSFlexGrid, 2, "Hors Course");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 6), "Hors Course");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 2), "");
}

// Nombres de tours ou longueurs énormes ou négatifs venus d'un classeur ou d'une correction :
// refusés par un message ou une Erreur, bornés dans la clé de classement, jamais convertis tels
// quels en entier.
TEST_F(Classements, NombresHorsLimitesRefusesOuBornes) {
    const QString quarante = "1234567890123456789012345678901234567890";
    QStringList messages;
    InstallerAfficheur([&](const QString&, const QString& texte, int) {
        messages << texte;
        return 1;
    });
    struct Cas {
        QString tours;
        QString cle; // clé de classement après un recalcul, la valeur posée de force
    };
    const Cas cas[] = {
        {"1e300", CleClassement(999, "00:01:00,000")},
        {"-5", CleClassement(0, "00:01:00,000")},
        {quarante, CleClassement(999, "00:01:00,000")},
        {"-" + quarante, CleClassement(0, "00:01:00,000")},
        {"1000", CleClassement(999, "00:01:00,000")},
    };
    for (const Cas& k : cas) {
        c.MSFlexGrid.Effacer();
        preparer(4, {{"1", "A", "000001"}});
        messages.clear();
        AppliquerCorrection(c.MSFlexGrid, 2, k.tours);
        EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "0") << k.tours.toStdString();
        ASSERT_EQ(messages.size(), 1) << k.tours.toStdString();
        EXPECT_TRUE(messages[0].contains(k.tours)) << messages[0].toStdString();

        // Posé de force (ancien classeur) : un nombre négatif refuse le passage sans rien changer.
        c.MSFlexGrid.setTextMatrix(2, 5, k.tours);
        if (LectureSouple(k.tours) < 0) {
            QString m, t = "00:01:00,000";
            EXPECT_THROW(EnregistrerPassage(c, "000001", m, t, 2), Erreur) << k.tours.toStdString();
            EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 6), "") << k.tours.toStdString();
        }
        c.MSFlexGrid.setTextMatrix(2, 6, "00:01:00,000");
        ClassementPassage(c);
        EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 1), k.cle) << k.tours.toStdString();
    }
    AppliquerCorrection(c.MSFlexGrid, 2, "999");
    EXPECT_EQ(c.MSFlexGrid.TextMatrix(2, 5), "999");
    InstallerAfficheur(nullptr);

    for (const QString& longueur : {quarante, QString("-5"), QString(310, u'9')})
        EXPECT_THROW(TempsMinimumTour(longueur, 55), Erreur) << longueur.toStdString();
    EXPECT_EQ(TempsMinimumTour("1,2", 55), "00:01:18");
}

} // namespace
