// Les règles des chemins de la fenêtre de sélection, sous leur forme Linux, sur des tables de cas.
#include "shell/classeurs/CheminsClasseurs.h"
#include <gtest/gtest.h>

namespace {

ChampsClasseurs Champs(const QString& a, const QString& b, const QString& c, const QString& d) {
    return {QString(), a, b, c, d};
}

} // namespace

TEST(CheminsClasseurs, ExtraireNomCourse) {
    const struct {
        const char16_t* chemin;
        const char16_t* nom;
    } cas[] = {
        {u"", u""},
        {u"/home/club/Courses/Trail 2008.xls", u"Trail 2008"},
        {u"/home/club/Courses/Trail des Crêtes.xls", u"Trail des Crêtes"},
        {u"/home/club/Courses/", u""},      // un dossier seul : pas de nom
        {u"/", u""},                        // le "lecteur" montré dans un champ vide
        {u"Trail 2008.xls", u"Trail 2008"}, // tapé sans "/" : son propre texte
        {u"Relais", u"Relais"},
        {u"/courses/Relais.XLS", u"Relais.XLS"},            // ".xls" exact, casse comprise
        {u"/courses/a.xls.bak", u"a.bak"},                  // chaque ".xls" est ôté
        {u"/courses.xls/Relais.xls", u"Relais"},            // le dossier ne compte pas
        {u"C:\\Courses\\Trail.xls", u"C:\\Courses\\Trail"}, // "\" n'est pas un séparateur ici
    };
    for (const auto& c : cas)
        EXPECT_EQ(ExtraireNomCourse(QString::fromUtf16(c.chemin)), QString::fromUtf16(c.nom))
            << QString::fromUtf16(c.chemin).toStdString();
}

TEST(CheminsClasseurs, ChampLibre) {
    EXPECT_TRUE(ChampLibre(QString()));
    EXPECT_TRUE(ChampLibre(QStringLiteral("/")));
    EXPECT_TRUE(ChampLibre(QStringLiteral("/home/club/")));
    EXPECT_FALSE(ChampLibre(QStringLiteral("/home/club")));
    EXPECT_FALSE(ChampLibre(QStringLiteral("a.xls")));
}

TEST(CheminsClasseurs, DoublonsPuisTassement) {
    const QString a = QStringLiteral("/c/a.xls"), b = QStringLiteral("/c/b.xls"),
                  c = QStringLiteral("/c/c.xls"), r = QStringLiteral("/"),
                  d = QStringLiteral("/home/club/");
    const struct {
        const char* quoi;
        ChampsClasseurs avant, apres;
    } cas[] = {
        {"ouverture sans chemin : un seul lecteur", Champs(r, r, r, r), Champs(r, "", "", "")},
        {"même fichier en 1 et 3", Champs(a, b, a, ""), Champs(a, b, "", "")},
        {"champs 1 et 2 vides, 3 remonte en 1", Champs("", "", c, ""), Champs(c, "", "", "")},
        {"un dossier seul compte comme libre", Champs(d, a, "", ""), Champs(a, "", "", "")},
        {"un dossier seul au milieu", Champs(a, d, b, ""), Champs(a, b, "", "")},
        {"un lecteur suivi d'un chemin", Champs(r, a, b, c), Champs(a, b, c, "")},
        {"un doublon puis un trou", Champs(a, "", a, b), Champs(a, b, "", "")},
        {"le dernier doublon d'un champ déplacé", Champs("", a, "", a), Champs(a, "", "", "")},
        {"rien à faire", Champs(a, b, c, r), Champs(a, b, c, r)},
        {"quatre vides", Champs("", "", "", ""), Champs("", "", "", "")},
    };
    for (const auto& k : cas) {
        ChampsClasseurs t = k.avant;
        RangerChemins(t);
        EXPECT_EQ(t, k.apres) << k.quoi;
        // Rangés, ils ne bougent plus.
        EXPECT_FALSE(SupprimerDoublons(t)) << k.quoi;
        EXPECT_FALSE(TasserChemins(t)) << k.quoi;
    }
}

TEST(CheminsClasseurs, UnePasseDeTassementSuffitPourUnTrouDeTrois) {
    ChampsClasseurs t = Champs("", "", "", QStringLiteral("/c/d.xls"));
    EXPECT_TRUE(TasserChemins(t));
    EXPECT_EQ(t, Champs(QStringLiteral("/c/d.xls"), "", "", ""));
}
