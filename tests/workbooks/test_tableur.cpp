// Textes et heures des valeurs lues dans un classeur.
#include "workbooks/Tableur.h"
#include <QLocale>
#include <gtest/gtest.h>

TEST(ValeursLues, TexteNombreEtHeure) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(TexteDe(ValeurCellule::deNombre(12)), "12");
    EXPECT_EQ(TexteDe(ValeurCellule::deNombre(1.5)), "1,5");
    EXPECT_EQ(TexteDe(ValeurCellule::deTexte("004521")), "004521");
    EXPECT_EQ(TexteDe(ValeurCellule{}), "");

    struct Cas {
        ValeurCellule v;
        bool lisible;
        QString heure;
    } cas[] = {
        {ValeurCellule::deNombre(0.5), true, "12:00:00"},
        {ValeurCellule::deNombre(45000.41875), true, "10:03:00"},
        {ValeurCellule::deTexte("10:02:03,456"), true, "10:02:03"},
        {ValeurCellule::deTexte("9:05"), true, "09:05:00"},
        {ValeurCellule{}, true, "00:00:00"},
        {ValeurCellule::deTexte("-00:00:05,250"), false, ""},
        {ValeurCellule::deTexte("00:00:000000"), false, ""},
        {ValeurCellule::deTexte("25:00:00"), false, ""},
    };
    for (const auto& c : cas) {
        QString h;
        EXPECT_EQ(LireHeure(c.v, h), c.lisible) << c.v.texte.toStdString();
        if (c.lisible) {
            EXPECT_EQ(h, c.heure);
        }
    }

    double n = 0;
    EXPECT_TRUE(LireNombre(ValeurCellule::deTexte("12"), n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(LireNombre(ValeurCellule::deTexte("2,5"), n));
    EXPECT_EQ(n, 2.5);
    EXPECT_TRUE(LireNombre(ValeurCellule{}, n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(LireNombre(ValeurCellule::deTexte("12a"), n));
}
