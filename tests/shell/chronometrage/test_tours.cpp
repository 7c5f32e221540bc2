// L'ajustement des tours : la fenêtre seule, puis le clic droit sur un tableau, fenêtre modale
// pilotée pendant qu'elle est ouverte (le tableau peut changer derrière elle).
#include "shell/Controles.h"
#include "shell/chronometrage/Correction.h"
#include "shell/chronometrage/Frm_Tours.h"
#include "tests/common/ImpressionQt.h"
#include "tests/common/Repondeur.h"
#include "tests/shell/chronometrage/PiloteTours.h"
#include "timing/Classement.h"
#include "timing/Course.h"
#include "timing/Programme.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

const QString Inchange = QStringLiteral("<inchangé>");

// ---------------------------------------------------------------------------------------------
// La fenêtre seule.

TEST(ToursFenetre, ControlesCaptionsEtCentrageSurLaFenetreDeChronometrage) {
    // 1001 x 602 pixels de 15 twips : les deux écarts tombent sur un demi-twip, arrondi au pair.
    QWidget chronometrage;
    chronometrage.setGeometry(150, 90, 1001, 602);
    Frm_Tours f(&chronometrage);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ajustement du nombre de tours"));
    EXPECT_TRUE(f.isWindow());

    const std::pair<QLabel*, const char16_t*> etiquettes[] = {{f.L_LiDossard, u"Dossard"},
                                                              {f.L_liNomcoureur, u"Nom du coureur"},
                                                              {f.L_liTours, u"Tours"}};
    for (const auto& [etiquette, texte] : etiquettes)
        EXPECT_EQ(etiquette->text(), QString::fromUtf16(texte))
            << etiquette->objectName().toStdString();
    for (QLabel* valeur : {f.L_Dossard, f.L_NomCoureur, f.L_Tours})
        EXPECT_TRUE(valeur->text().isEmpty()) << valeur->objectName().toStdString();

    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.frameGeometry().size(), QSize(430, 175)); // 6450 x 2625 twips
    // Haut : 1350 + (9030 - 2625) / 2 = 1350 + 3202 (pair) twips ; gauche : 2250 + 4282 twips.
    EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(435, 303));

    const struct {
        QWidget* bouton;
        const char* nom;
        const char16_t* legende;
    } boutons[] = {
        {f.Bt_Plus1, "Bt_Plus1", u"+"},
        {f.Bt_Moins1, "Bt_Moins1", u"-"},
        {f.Bt_Plus, "Bt_Plus", u"+ un tours"},
        {f.Bt_Moins, "Bt_Moins", u"- un tours"},
        {f.Bt_Ok, "Bt_Ok", u"Ok"},
        {f.Bt_Abandon, "Bt_Abandon", u"Abandon"},
        {f.Bt_MiseHorsCourse, "Bt_MiseHorsCourse", u"Mise Hors Course"},
        {f.Bt_Fermer, "Bt_Fermer", u"Annuler"},
    };
    for (const auto& b : boutons) {
        ASSERT_NE(b.bouton, nullptr) << b.nom;
        EXPECT_EQ(b.bouton->objectName(), QString::fromLatin1(b.nom));
        EXPECT_STREQ(b.bouton->metaObject()->className(), "GXPCmdButton");
        EXPECT_EQ(Legende(b.bouton), QString::fromUtf16(b.legende)) << b.nom;
        EXPECT_TRUE(b.bouton->property("HandPointer").toBool()) << b.nom;
        // Entier dans la fenêtre, aucun autre bouton par-dessus.
        EXPECT_TRUE(f.rect().contains(b.bouton->geometry())) << b.nom;
        for (const auto& autre : boutons) {
            if (autre.bouton == b.bouton) continue;
            EXPECT_FALSE(b.bouton->geometry().intersects(autre.bouton->geometry()))
                << b.nom << " / " << autre.nom;
        }
    }
}

TEST(ToursFenetre, BoutonsEtResultat) {
    const struct {
        const char* depart;
        std::vector<const char*> gestes;
        const char* tours;    // L_Tours à la fin
        const char* resultat; // nullptr : ResultatTours inchangé
        bool fermee;
    } cas[] = {
        {"0", {"-"}, "0", nullptr, false},
        {"1", {"-", "-", "-"}, "0", nullptr, false},
        {"999", {"+"}, "1000", nullptr, false}, // pas de limite haute
        {"5", {"+1"}, "6", "6", true},
        {"0", {"-1"}, "0", "0", true},
        {"5", {"-", "-", "Ok"}, "3", "3", true},
        {"5", {"Ok"}, "5", "5", true},
        {"5", {"+", "+", "+", "Annuler"}, "8", "", true},
        {"5", {"+", "+", "X"}, "7", nullptr, true}, // case de fermeture
        {"5", {"Abandon"}, "5", "Abandon", true},
        {"5", {"HC"}, "5", "Hors Course", true},
        {"Tours fait", {"+"}, "1", nullptr, false}, // lecture souple d'un en-tête
        {"", {"-1"}, "0", "0", true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.depart) + " puis " + std::to_string(c.gestes.size()) +
                     " gestes, le dernier " + c.gestes.back());
        programme().ResultatTours = Inchange;
        Frm_Tours f;
        f.L_Tours->setText(QString::fromLatin1(c.depart));
        f.show();
        Jouer(f, c.gestes);
        EXPECT_EQ(f.L_Tours->text(), QString::fromLatin1(c.tours));
        EXPECT_EQ(programme().ResultatTours,
                  c.resultat ? QString::fromLatin1(c.resultat) : Inchange);
        EXPECT_EQ(f.isVisible(), !c.fermee);
    }
}

// ---------------------------------------------------------------------------------------------
// Le clic droit sur le tableau.

class ToursCorrection : public ::testing::Test {
protected:
    void SetUp() override {
        ReinitialiserProgramme();
        GrilleConcurrents& g = grille();
        g.setCols(12);
        g.setRows(6);
        g.setFixedRows(2);
        g.setFixedCols(7);
        g.setFormatString(QStringLiteral("Place|Clé|Transpondeur|Dossards|Nom du coureur|Tours "
                                         "fait|Dernier passage|-Place-|Tour 1|||"));
        const QStringList lignes[] = {
            {"1", "0994", "100012", "12", "Alice Martin", "5", "00:12:30,000"},
            {"2", "0996", "100007", "7", "Bruno Petit", "3", "00:11:02,500"},
            {"3", "1031", "100031", "31", "Chloé Durand", "", ""},
        };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c)
                g.setTextMatrix(r + 2, c, lignes[r][c]);
        // Ligne 5 : vide (pas de dossard), en dernier au classement.
        g.setTextMatrix(5, 1, CleDerniere);
        chronometrage.setGeometry(100, 100, 900, 600);
    }

    GrilleConcurrents& grille() { return programme().course(1).MSFlexGrid; }
    QString cellule(int r, int c) { return grille().TextMatrix(r, c); }
    // La ligne d'un dossard, où qu'elle soit maintenant.
    int ligneDe(const QString& dossard) {
        for (int r = 0; r < grille().Rows(); ++r)
            if (cellule(r, 3) == dossard) return r;
        return -1;
    }
    QStringList ligne(int r) {
        QStringList l;
        for (int c = 0; c < 7; ++c)
            l << cellule(r, c);
        return l;
    }
    void clicDroit(int r, std::function<void(Frm_Tours&)> script, int bouton = 2) {
        Pilote pilote(std::move(script));
        MSFlexGrid_MouseUp(programme().course(1), bouton, r, &chronometrage);
        ouverte = pilote.ouverte();
    }

    QWidget chronometrage;
    bool ouverte = false;
};

TEST_F(ToursCorrection, ResultatEcritALaLigneCliquee) {
    const struct {
        std::vector<const char*> gestes;
        const char* transpondeur;
        const char* tours;
        const char* dernier;
    } cas[] = {
        {{"+1"}, "100012", "6", "00:12:30,000"},
        {{"-", "-", "Ok"}, "100012", "3", "00:12:30,000"},
        {{"+", "+", "+", "Annuler"}, "100012", "5", "00:12:30,000"},
        {{"+", "+", "X"}, "100012", "5", "00:12:30,000"},
        {{"Abandon"}, "", "5", "Abandon"},
        {{"HC"}, "", "5", "Hors Course"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.gestes.back());
        SetUp();
        QStringList montre;
        clicDroit(2, [&](Frm_Tours& f) {
            montre = {f.L_Dossard->text(), f.L_NomCoureur->text(), f.L_Tours->text()};
            Jouer(f, c.gestes);
        });
        EXPECT_TRUE(ouverte);
        EXPECT_EQ(montre, (QStringList{"12", "Alice Martin", "5"}));
        EXPECT_EQ(ligne(2), (QStringList{"1", "0994", c.transpondeur, "12", "Alice Martin", c.tours,
                                         c.dernier}));
        // Les autres concurrents n'ont pas bougé.
        EXPECT_EQ(cellule(3, 5), QStringLiteral("3"));
        EXPECT_EQ(cellule(3, 2), QStringLiteral("100007"));
        // Déchargée : la correction suivante repart d'une fenêtre neuve.
        EXPECT_EQ(NombreFenetresTours(), 0);
    }
}

TEST_F(ToursCorrection, EnTeteOuvertAvecSesTextesEtReecrit) {
    QStringList montre;
    clicDroit(0, [&](Frm_Tours& f) {
        montre = {f.L_Dossard->text(), f.L_NomCoureur->text(), f.L_Tours->text()};
        Jouer(f, {"+", "Ok"});
    });
    EXPECT_EQ(montre, (QStringList{"Dossards", "Nom du coureur", "Tours fait"}));
    EXPECT_EQ(cellule(0, 5), QStringLiteral("1"));
    EXPECT_EQ(cellule(2, 5), QStringLiteral("5"));
}

TEST_F(ToursCorrection, RienSansBoutonDroitNiDossard) {
    const struct {
        int ligne;
        int bouton;
    } cas[] = {{2, 1}, {2, 4}, {1, 2}, {5, 2}, {-1, 2}, {6, 2}};
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.ligne) + " bouton " + std::to_string(c.bouton));
        programme().ResultatTours = Inchange;
        clicDroit(
            c.ligne, [](Frm_Tours& f) { Jouer(f, {"Abandon"}); }, c.bouton);
        EXPECT_FALSE(ouverte);
        EXPECT_EQ(programme().ResultatTours, Inchange);
        EXPECT_EQ(cellule(2, 6), QStringLiteral("00:12:30,000"));
    }
}

// Des passages et le classement continuent pendant que la fenêtre est ouverte : le résultat va
// au concurrent cliqué, quelle que soit sa ligne à la fermeture.
TEST_F(ToursCorrection, RetrouveParDossardApresUnTriPendantLOuverture) {
    const struct {
        std::vector<const char*> gestes;
        const char* transpondeur;
        const char* tours;
        const char* dernier;
    } cas[] = {
        {{"+1"}, "100012", "6", "00:12:30,000"},
        {{"-", "Ok"}, "100012", "4", "00:12:30,000"},
        {{"Abandon"}, "", "5", "Abandon"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.gestes.back());
        SetUp();
        clicDroit(2, [&](Frm_Tours& f) {
            // Chloé passe deux fois, Bruno rattrape : Alice descend en ligne 4.
            grille().setTextMatrix(3, 1, QStringLiteral("0990"));
            grille().setTextMatrix(4, 1, QStringLiteral("0989"));
            ClassementProvisoire(grille());
            Jouer(f, c.gestes);
        });
        ASSERT_EQ(ligneDe(QStringLiteral("12")), 4);
        EXPECT_EQ(ligne(4), (QStringList{"3", "0994", c.transpondeur, "12", "Alice Martin", c.tours,
                                         c.dernier}));
        EXPECT_EQ(ligne(2), (QStringList{"1", "0989", "100031", "31", "Chloé Durand", "", ""}));
        EXPECT_EQ(ligne(3),
                  (QStringList{"2", "0990", "100007", "7", "Bruno Petit", "3", "00:11:02,500"}));
    }
}

TEST_F(ToursCorrection, TableauRechargePendantLOuvertureRienNEstEcrit) {
    clicDroit(3, [&](Frm_Tours& f) {
        // Une autre épreuve chargée dans la même course : le dossard 7 n'y est plus.
        grille().setTextMatrix(3, 3, QStringLiteral("44"));
        grille().setTextMatrix(3, 4, QStringLiteral("Denis Roux"));
        grille().setTextMatrix(3, 5, QString());
        Jouer(f, {"Abandon"});
    });
    EXPECT_EQ(ligne(3),
              (QStringList{"2", "0996", "100007", "44", "Denis Roux", "", "00:11:02,500"}));
    EXPECT_EQ(ligneDe(QStringLiteral("7")), -1);

    // Tableau raccourci sous la ligne cliquée.
    clicDroit(4, [&](Frm_Tours& f) {
        grille().setRows(4);
        Jouer(f, {"+1"});
    });
    EXPECT_EQ(grille().Rows(), 4);
    EXPECT_EQ(ligneDe(QStringLiteral("31")), -1);
}

TEST_F(ToursCorrection, NombreAuDelaDuMaximumRefuseParUnMessage) {
    Repondeur repondeur;
    grille().setTextMatrix(2, 5, QString::number(ToursMaximum));
    clicDroit(2, [](Frm_Tours& f) { Jouer(f, {"+1"}); });
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages().first().texte.contains(QStringLiteral("« 1000 »")));
    EXPECT_EQ(cellule(2, 5), QString::number(ToursMaximum));
}

// Un tour enregistré pendant que la fenêtre est ouverte n'est pas effacé par une fermeture qui ne
// change rien ; une correction choisie par l'opérateur, elle, s'applique.
TEST_F(ToursCorrection, UnTourEnregistrePendantLOuvertureResteSiRienNEstChange) {
    const struct {
        std::vector<const char*> gestes;
        const char* tours;
    } cas[] = {
        {{"X"}, "6"}, {{"Ok"}, "6"}, {{"+", "-", "Ok"}, "6"}, {{"Annuler"}, "6"}, {{"-1"}, "5"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.gestes.back());
        SetUp();
        clicDroit(2, [&](Frm_Tours& f) {
            grille().setTextMatrix(2, 5, QStringLiteral("6"));
            grille().setTextMatrix(2, 6, QStringLiteral("00:14:41,250"));
            Jouer(f, c.gestes);
        });
        EXPECT_EQ(cellule(2, 5), QString::fromLatin1(c.tours));
        EXPECT_EQ(cellule(2, 6), QStringLiteral("00:14:41,250"));
    }
}

// Capture pour la documentation (pas un test), depuis la racine du dépôt :
//   VIVO_CAPTURES=docs/chronometrage build/bin/tests_chronometrage
//   --gtest_also_run_disabled_tests --gtest_filter='ToursCapture*'
TEST(ToursCapture, DISABLED_FenetreAjustement) {
    QFont police = QApplication::font();
    const QFont ancienne = police;
    police.setPointSize(8);
    QApplication::setFont(police);
    {
        Frm_Tours f;
        f.L_Dossard->setText(QStringLiteral("12"));
        f.L_NomCoureur->setText(QStringLiteral("Alice Martin"));
        f.L_Tours->setText(QStringLiteral("5"));
        f.show();
        QApplication::processEvents();
        const QString dossier = qEnvironmentVariableIsSet("VIVO_CAPTURES")
                                    ? qEnvironmentVariable("VIVO_CAPTURES")
                                    : QStringLiteral(".");
        QDir().mkpath(dossier);
        EXPECT_TRUE(f.grab().save(dossier + QStringLiteral("/tours.png")));
    }
    QApplication::setFont(ancienne);
}

} // namespace
