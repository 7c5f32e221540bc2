// Ce que l'opérateur lit dans la fenêtre de chronométrage, dans la police du programme, à 96 et à
// 120 ppp (test lisibilite_120ppp) : aucun texte coupé dans le tableau ni dans les panneaux.
#include "base/Twips.h"
#include "racecontrol/ControleCourses.h"
#include "shell/Ecran.h"
#include "shell/MesurePolice.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/VueGrille.h"
#include "tests/common/Repondeur.h"
#include "tests/shell/TextesCoupes.h"
#include "tests/workbooks/Banc.h"
#include "timing/Programme.h"
#include "workbooks/Classeurs.h"
#include "workbooks/MesureTexte.h"
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// La police et la règle des twips du programme, le temps d'un test.
class PoliceDuProgramme : public ::testing::Test {
protected:
    void SetUp() override {
        m_ancienne = QApplication::font();
        QFont police = m_ancienne;
        police.setPointSize(8);
        QApplication::setFont(police);
        InstallerTwipsEcran();
        InstallerMesurePolice(police);
        ReinitialiserProgramme();
    }
    void TearDown() override {
        InstallerMesureTexte(nullptr);
        InstallerTwipsParPixel(nullptr);
        QApplication::setFont(m_ancienne);
    }
    QFont m_ancienne;
};

struct TexteLarge {
    int ligne, colonne;
    const char16_t* texte;
};

} // namespace

TEST_F(PoliceDuProgramme, chaqueColonneTientSesTextesLesPlusLarges) {
    const QByteArray ppp = qgetenv("VIVO_PPP");
    if (!ppp.isEmpty()) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), ppp.toDouble());
    }
    Repondeur repondeur;
    auto banc = CreerBanc();
    ModeleClasseur m;
    m.inscrits = 12;
    m.toursA = 990; // 999 tours : 2 007 colonnes
    m.toursB = 9;
    const QString chemin = banc->fabriquer(m);
    Programme& prog = programme();
    prog.CheminClasseur[1] = chemin;
    prog.NomCourse[1] = QStringLiteral("Trail des Crêtes du Haut-Vercors 2008");
    Course& course = prog.course(1);
    CadreProgressionMemoire barre;
    ASSERT_TRUE(ChargerCourse(course, barre, chemin, banc->tableur()));
    GrilleConcurrents& g = course.MSFlexGrid;
    ASSERT_EQ(g.Cols(), 2007);

    const int fin = g.Cols() - 3; // "Tour 999", la dernière colonne de tour comptée
    const TexteLarge cas[] = {
        {2, 0, u"190"},
        {2, 3, u"99999"},
        {2, 4, u"Marie-Françoise WOESTYNE-MAWE"}, // 30 caractères
        {3, 4, u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
        {2, 5, u"999"},
        {1, 5, u"123.456"},
        {1, 6, u"99999.9"},
        {2, 6, u"23:59:59,999"},
        {3, 6, u"00:00:00,000"},
        {4, 6, u"Hors Course"},
        {2, 7, u"190"},
        {1, 7, u"123.456"},
        {2, 8, u"23:59:59,999"},
        {2, fin - 1, u"190"},
        {2, fin, u"18:48:08,888"},
        {0, fin, u"Tour 999"},
        {0, fin - 1, u"-Place-"},
    };
    for (const TexteLarge& c : cas)
        g.setTextMatrix(c.ligne, c.colonne, QString::fromUtf16(c.texte));
    course.L_Duree.Caption = course.L_Meilleur.Caption = QStringLiteral("23:59:59,999");
    course.L_Toursfait.Caption = QStringLiteral("999");
    course.signalerChangement();

    Frm_Chronometrage f;
    f.show();
    VueGrille* v = f.grille(1);
    QFont grasse = v->font();
    grasse.setBold(true);
    const QFontMetrics mesure(grasse);
    for (const TexteLarge& c : cas) {
        SCOPED_TRACE(QStringLiteral("ligne %1, colonne %2 : %3")
                         .arg(c.ligne)
                         .arg(c.colonne)
                         .arg(QString::fromUtf16(c.texte))
                         .toStdString());
        // La colonne amenée à l'écran (les colonnes gelées y restent) et dessinée.
        if (c.colonne >= g.FixedCols()) g.setLeftCol(c.colonne);
        v->grab();
        EXPECT_LE(mesure.horizontalAdvance(QString::fromUtf16(c.texte)) + 6,
                  v->largeurColonne(c.colonne));
    }
    // Clé de classement et code : des traits de travail, jamais des bribes de texte.
    EXPECT_TRUE(v->colonneDeTravail(1));
    EXPECT_TRUE(v->colonneDeTravail(2));
    EXPECT_EQ(TextesCoupes(&f), QStringList());
    EXPECT_EQ(f.panneau(1)->title(), prog.NomCourse[1]);
    if (const QString dossier = qEnvironmentVariable("VIVO_CAPTURES"); !dossier.isEmpty()) {
        g.setLeftCol(g.FixedCols());
        f.grab().save(dossier + QStringLiteral("/textes-larges-%1ppp.png")
                                    .arg(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    }
}
