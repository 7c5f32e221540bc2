// La photographie d'une course : les colonnes publiées tirées du tableau (écart au premier,
// dernier et meilleur tour, tours restants) et la différence entre deux photographies.
#include "publication/Instantane.h"
#include "tests/link/Banc.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Une ligne : place, dossard, nom, tours, temps et les temps de ses tours.
void Ligne(int r, const char* place, const char* dossard, const char* nom, const char* tours,
           const char* temps, const QStringList& toursFaits) {
    GrilleConcurrents& g = programme().course(1).MSFlexGrid;
    g.setTextMatrix(r, 0, QString::fromUtf8(place));
    g.setTextMatrix(r, 3, QString::fromUtf8(dossard));
    g.setTextMatrix(r, 4, QString::fromUtf8(nom));
    g.setTextMatrix(r, 5, QString::fromUtf8(tours));
    g.setTextMatrix(r, 6, QString::fromUtf8(temps));
    // La clé de tri que le classement lui donne (un inscrit pas encore passé garde celle du
    // chargement, derrière ceux qui sont passés).
    g.setTextMatrix(r, 1,
                    *temps ? CleClassement(QByteArray(tours).toInt(), QString::fromUtf8(temps))
                           : QStringLiteral("101600:00'00\"000"));
    for (int k = 1; k <= toursFaits.size(); ++k)
        g.setTextMatrix(r, 2 * k + 6, toursFaits[k - 1]);
}

class Photo : public ::testing::Test {
protected:
    void SetUp() override {
        ReinitialiserProgramme();
        PreparerCourse(1, {"000001", "000002", "000003", "000004", "000005", "000006"});
        programme().CheminClasseur[1] = QStringLiteral("/tmp/Course A.xls");
        programme().NomCourse[1] = QStringLiteral("Course A");
        const QString t1 = QStringLiteral("00:01:00,000"), t2 = QStringLiteral("00:00:58,500");
        Ligne(2, "1", "7", "Alice", "2", "00:01:58,500", {t1, t2});
        Ligne(3, "2", "12", "Bruno", "2", "00:02:01,250",
              {QStringLiteral("00:01:02,000"), QStringLiteral("00:00:59,250")});
        Ligne(4, "3", "3", "Chloé <b>", "1", "00:01:05,000", {QStringLiteral("00:01:05,000")});
        Ligne(5, "4", "9", "Denis", "1", "Abandon", {QStringLiteral("00:01:10,000")});
        Ligne(6, "5", "5", "Éva", "0", "", {});
        // Ligne 7 : sans dossard, pas publiée.
    }
};

} // namespace

TEST_F(Photo, ColonnesTireesDuTableau) {
    const InstantaneCourse i = Photographier(programme(), 1);
    EXPECT_EQ(i.nom, QStringLiteral("Course A"));
    EXPECT_EQ(i.etat, QStringLiteral("En marche"));
    EXPECT_TRUE(i.provisoire);
    EXPECT_EQ(i.entetes, EntetesPubliees());
    const std::vector<QStringList> attendu = {
        {"1", "7", "Alice", "2", "00:01:58,500", "", "00:00:58,500", "00:00:58,500", "8",
         "En course"},
        {"2", "12", "Bruno", "2", "00:02:01,250", "+00:00:02,750", "00:00:59,250", "00:00:59,250",
         "8", "En course"},
        {"3", "3", "Chloé <b>", "1", "00:01:05,000", "-1 tour", "00:01:05,000", "00:01:05,000", "9",
         "En course"},
        {"4", "9", "Denis", "1", "Abandon", "", "00:01:10,000", "00:01:10,000", "9", "Abandon"},
        {"5", "5", "Éva", "0", "", "", "", "", "10", ""},
    };
    EXPECT_EQ(i.bilan, QStringLiteral("Partants : 4    Arrivés : 0    En course : 3    "
                                      "Abandon : 1"));
    EXPECT_EQ(i.lignes, attendu);

    // Arrêtée : les résultats ne sont plus provisoires ; une course sans classeur n'a rien.
    programme().course(1).setEtat(EtatCourse::Arretee);
    EXPECT_FALSE(Photographier(programme(), 1).provisoire);
    EXPECT_TRUE(Photographier(programme(), 2).lignes.empty());
    EXPECT_FALSE(CoursePubliee(programme(), 2));
}

TEST_F(Photo, SeulementCeQuiAChange) {
    const InstantaneCourse avant = Photographier(programme(), 1);
    EXPECT_TRUE(JsonDifference(avant, avant).isEmpty());

    // Un tour de plus pour Bruno : sa ligne et les tours restants de la course, rien d'autre.
    GrilleConcurrents& g = programme().course(1).MSFlexGrid;
    g.setTextMatrix(3, 5, QStringLiteral("3"));
    g.setTextMatrix(3, 6, QStringLiteral("00:03:00,000"));
    g.setTextMatrix(3, 1, CleClassement(3, QStringLiteral("00:03:00,000")));
    programme().course(1).L_Toursfait.Caption = QStringLiteral("7");
    bool complet = true;
    const InstantaneCourse apres = Photographier(programme(), 1);
    const QByteArray d = JsonDifference(avant, apres, &complet);
    EXPECT_FALSE(complet);
    const QJsonObject o = QJsonDocument::fromJson(d).object();
    // Bruno devient premier sans attendre le tri du tableau : les deux premières lignes
    // s'échangent, l'écart de Chloé (deux tours) change ; Denis (abandon) et Éva (pas de passage)
    // ne changent pas.
    EXPECT_EQ(g.TextMatrix(2, 4), QStringLiteral("Alice")); // le tableau, lui, n'est pas trié
    EXPECT_EQ(apres.lignes[0].mid(0, 6),
              (QStringList{"1", "12", "Bruno", "3", "00:03:00,000", ""}));
    EXPECT_EQ(apres.lignes[1].mid(0, 6),
              (QStringList{"2", "7", "Alice", "2", "00:01:58,500", "-1 tour"}));
    EXPECT_EQ(apres.lignes[2][5], QStringLiteral("-2 tours"));
    EXPECT_EQ(o.value("lignes").toObject().keys(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(o.value("champs").toObject().keys(), QStringList{"1"});

    // Une ligne de plus : la course entière.
    g.setRows(g.Rows() + 1);
    g.setTextMatrix(g.Rows() - 1, 3, QStringLiteral("99"));
    JsonDifference(avant, Photographier(programme(), 1), &complet);
    EXPECT_TRUE(complet);
}
