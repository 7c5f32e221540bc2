#include "tests/timing/CourseDeTest.h"
#include "timing/GrilleConcurrents.h"
#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTime>
#include <functional>
#include <gtest/gtest.h>

TEST(Grille, TriOrdinalStableSurLesLignesNonFixes) {
    GrilleConcurrents g;
    g.setCols(3);
    g.setRows(7);
    g.setFixedRows(2);
    const char* cles[] = {"fixe0", "fixe1", "b", "B", "a", "b", "0999"};
    for (int r = 0; r < 7; ++r) {
        g.setTextMatrix(r, 1, cles[r]);
        g.setTextMatrix(r, 2, QString::number(r));
    }
    g.Trier(1);
    QStringList ordre;
    for (int r = 0; r < 7; ++r)
        ordre << g.TextMatrix(r, 1) + "/" + g.TextMatrix(r, 2);
    EXPECT_EQ(ordre, QStringList({"fixe0/0", "fixe1/1", "0999/6", "B/3", "a/4", "b/2", "b/5"}));
}

TEST(Grille, HorsLimitesEtEntetes) {
    GrilleConcurrents g;
    g.setCols(4);
    g.setRows(3);
    g.setFixedCols(2);
    g.setTextMatrix(5, 1, "x");
    EXPECT_EQ(g.TextMatrix(5, 1), "");
    EXPECT_EQ(g.TextMatrix(-1, 0), "");
    g.setFormatString("Place||Dossards|Nom");
    EXPECT_EQ(g.TextMatrix(0, 0), "Place");
    EXPECT_EQ(g.TextMatrix(0, 1), "");
    EXPECT_EQ(g.TextMatrix(0, 3), "Nom");

    int signaux = 0;
    QObject::connect(&g, &GrilleConcurrents::premiereColonneChangee, [&](int) { ++signaux; });
    g.setLeftCol(3);
    g.setLeftCol(0); // ramenée à la première colonne défilante
    EXPECT_EQ(g.LeftCol(), 2);
    EXPECT_EQ(signaux, 2);

    g.setColWidth(1, 0);
    EXPECT_EQ(g.ColWidth(1), 0);
    EXPECT_EQ(g.ColWidth(2), -1);
    g.setCellBackColor(1, 1, 255);
    g.setCellFontBold(1, 1, true);
    EXPECT_EQ(g.data(g.index(1, 1), GrilleConcurrents::RoleFond).toUInt(), 255u);
    EXPECT_TRUE(g.data(g.index(1, 1), GrilleConcurrents::RoleGras).toBool());
}

namespace {

// Une grille surveillée par le vérificateur de Qt (arrêt net à la première faute de contrat) et
// les signaux qu'une vue recevrait.
struct GrilleSurveillee {
    GrilleConcurrents g;
    QAbstractItemModelTester verificateur{&g,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy donnees{&g, &QAbstractItemModel::dataChanged};
    QSignalSpy dispositions{&g, &QAbstractItemModel::layoutChanged};

    // Zone annoncée par le i-ème dataChanged : "haut,gauche-bas,droite".
    QString zone(qsizetype i) const {
        const auto a = donnees.at(i).at(0).toModelIndex(), b = donnees.at(i).at(1).toModelIndex();
        return QString("%1,%2-%3,%4").arg(a.row()).arg(a.column()).arg(b.row()).arg(b.column());
    }
};

} // namespace

TEST(Grille, LotsEmboitesUnSeulDataChangedQuiCouvreLeTouche) {
    GrilleSurveillee s;
    s.g.setCols(8);
    s.g.setRows(6);
    s.donnees.clear();
    {
        const GrilleConcurrents::Lot lot(s.g);
        s.g.setTextMatrix(2, 3, "a");
        {
            const GrilleConcurrents::Lot dedans(s.g);
            s.g.setCellBackColor(4, 1, 255);
            s.g.setCellFontBold(3, 6, true);
        }
        s.g.setTextMatrix(9, 9, "hors grille");
        EXPECT_EQ(s.donnees.size(), 0);
    }
    ASSERT_EQ(s.donnees.size(), 1);
    EXPECT_EQ(s.zone(0), "2,1-4,6");
    { const GrilleConcurrents::Lot rien(s.g); }
    EXPECT_EQ(s.donnees.size(), 1);

    // La grille rétrécie pendant le lot : la zone annoncée reste dans la grille.
    {
        const GrilleConcurrents::Lot lot(s.g);
        s.g.setTextMatrix(5, 7, "x");
        s.g.setTextMatrix(1, 2, "y");
        s.g.setRows(4);
        s.g.setCols(5);
    }
    ASSERT_EQ(s.donnees.size(), 2);
    EXPECT_EQ(s.zone(1), "1,2-3,4");
}

TEST(Grille, UnIndexPersistantSuitSonConcurrentAuTri) {
    GrilleSurveillee s;
    s.g.setCols(4);
    s.g.setRows(6);
    s.g.setFixedRows(2);
    const char* cles[] = {"", "", "d", "c", "a", "b"};
    for (int r = 2; r < 6; ++r) {
        s.g.setTextMatrix(r, 1, cles[r]);
        s.g.setTextMatrix(r, 3, QString("dossard %1").arg(r));
    }
    const QPersistentModelIndex courante(s.g.index(3, 3)), fixe(s.g.index(1, 2));
    s.dispositions.clear();
    s.g.Trier(1);
    EXPECT_EQ(s.dispositions.size(), 1);
    EXPECT_EQ(courante.row(), 4);
    EXPECT_EQ(courante.data().toString(), "dossard 3");
    EXPECT_EQ(s.g.TextMatrix(2, 3), "dossard 4");
    EXPECT_EQ(fixe.row(), 1);

    // Déjà dans l'ordre : rien ne bouge, rien n'est annoncé.
    s.g.Trier(1);
    EXPECT_EQ(s.dispositions.size(), 1);
}

// Le vérificateur suit la grille d'une course par tout ce qu'elle subit : mise en place,
// chargement, passages, classements (chacun en un lot), récupération, remise à blanc.
TEST(Grille, ContratDuModeleTenuDuChargementALaRecuperation) {
    QLocale::setDefault(QLocale(QLocale::French));
    Course c(1);
    GrilleConcurrents& g = c.MSFlexGrid;
    QAbstractItemModelTester verificateur(&g,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy donnees(&g, &QAbstractItemModel::dataChanged);

    QList<Inscrit> inscrits;
    for (int i = 1; i <= 30; ++i)
        inscrits.append({QString::number(i), QString("Nom %1").arg(i),
                         QString("%1").arg(i, 6, 10, QChar('0'))});
    {
        const GrilleConcurrents::Lot chargement(g);
        PreparerCourse(c, 5, 3, "1,2", "0,8", inscrits);
    }
    const QPersistentModelIndex coureur3(g.index(4, 3));
    ASSERT_EQ(coureur3.data().toString(), "3");
    c.L_MinimumA.Caption = c.L_MinimumB.Caption = "00:00:10";
    for (int tour = 1; tour <= 3; ++tour)
        for (int i = 30; i >= 1; --i)
            Passer(c, inscrits[i - 1].code,
                   QTime(0, 0).addSecs(100 * tour + i).toString("HH:mm:ss") + ",000");

    donnees.clear();
    ClassementPassage(c);
    ClassementProvisoire(g);
    EXPECT_EQ(donnees.size(), 2); // un par classement
    EXPECT_EQ(coureur3.data().toString(), "3");
    EXPECT_EQ(g.index(coureur3.row(), 0).data().toString(), "3"); // troisième place
    EXPECT_EQ(g.TextMatrix(2, 3), "1");

    // Récupération : lignes réécrites d'un coup, puis reclassées.
    {
        const GrilleConcurrents::Lot recuperation(g);
        for (int r = 2; r < g.Rows(); ++r) {
            g.setTextMatrix(r, 5, "1");
            g.setTextMatrix(r, 6, QTime(0, 0).addSecs(200 - r).toString("HH:mm:ss") + ",000");
            g.setTextMatrix(r, 1, CleClassement(1, g.TextMatrix(r, 6)));
        }
        ClassementProvisoire(g);
    }
    EXPECT_EQ(coureur3.data().toString(), "3");
    EXPECT_EQ(g.TextMatrix(2, 3), "30");

    g.Effacer();
    g.setRows(2);
    g.setFixedCols(0);
    QLocale::setDefault(QLocale::c());
}

// L'index des codes suit chaque changement de la grille : écriture, lot, tri, taille, effacement.
TEST(Grille, LignesPortantUnTexteSuiventLaGrille) {
    struct Cas {
        const char* nom;
        std::function<void(GrilleConcurrents&)> modifier;
        std::vector<int> lignesA, lignesB;
    };
    const std::vector<Cas> cas{
        {"rien", [](GrilleConcurrents&) {}, {2, 4}, {3}},
        {"code écrit", [](GrilleConcurrents& g) { g.setTextMatrix(5, 2, "A"); }, {2, 4, 5}, {3}},
        {"code vidé", [](GrilleConcurrents& g) { g.setTextMatrix(2, 2, ""); }, {4}, {3}},
        {"autre colonne", [](GrilleConcurrents& g) { g.setTextMatrix(5, 3, "A"); }, {2, 4}, {3}},
        {"dans un lot",
         [](GrilleConcurrents& g) {
             GrilleConcurrents::Lot lot(g);
             g.setTextMatrix(3, 2, "A");
             g.setTextMatrix(4, 2, "B");
         },
         {2, 3},
         {4}},
        {"tri", [](GrilleConcurrents& g) { g.Trier(1); }, {3, 5}, {4}},
        {"lignes retirées", [](GrilleConcurrents& g) { g.setRows(4); }, {2}, {3}},
        {"lignes ajoutées",
         [](GrilleConcurrents& g) {
             g.setRows(8);
             g.setTextMatrix(7, 2, "B");
         },
         {2, 4},
         {3, 7}},
        {"colonnes retirées", [](GrilleConcurrents& g) { g.setCols(2); }, {}, {}},
        {"effacée", [](GrilleConcurrents& g) { g.Effacer(); }, {}, {}},
    };
    for (const Cas& k : cas) {
        GrilleConcurrents g;
        QAbstractItemModelTester verif(&g, QAbstractItemModelTester::FailureReportingMode::Warning);
        g.setCols(4);
        g.setRows(6);
        g.setFixedRows(2);
        // Clés de tri inversées : le tri retourne les lignes 2 à 5.
        const char* codes[] = {"", "", "A", "B", "A", ""};
        for (int r = 0; r < 6; ++r) {
            g.setTextMatrix(r, 1, QString::number(9 - r));
            g.setTextMatrix(r, 2, codes[r]);
        }
        // L'index est construit avant la modification : c'est elle qui doit le jeter.
        EXPECT_EQ(g.LignesPortant(2, "A"), std::vector<int>({2, 4})) << k.nom;
        const uint64_t version = g.VersionIndex();
        k.modifier(g);
        EXPECT_EQ(g.LignesPortant(2, "A"), k.lignesA) << k.nom;
        EXPECT_EQ(g.LignesPortant(2, "B"), k.lignesB) << k.nom;
        EXPECT_TRUE(g.LignesPortant(2, "").empty()) << k.nom;
        if (k.lignesA != std::vector<int>({2, 4})) {
            EXPECT_NE(g.VersionIndex(), version) << k.nom;
        }
    }
}
