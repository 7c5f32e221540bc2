#include "timing/GrilleConcurrents.h"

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
