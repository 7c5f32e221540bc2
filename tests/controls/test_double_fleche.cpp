// Double flèche : pas et bouclage (table), répétition du bouton tenu, image inactive, taille.
#include "Kelmor.h"
#include "controls/GXPUpDown/GXPUpDown.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Colour of one arrow half at rest, when hovered or key-pressed, when mouse-pressed, and when
// disabled.
const QRgb Corps = qRgb(192, 211, 251);
const QRgb Survol = qRgb(212, 235, 253);
const QRgb Appui = qRgb(147, 171, 240);
const QRgb Inactif = qRgb(218, 218, 218);

// Places a GXPUpDown at (20, 20), records the Value seen at each Change, then activates the window
// and focuses the control so key clicks reach it.
struct Banc {
    QWidget fenetre;
    GXPUpDown* fleches;
    QList<qint16> changes;
    explicit Banc(const QVariantMap& proprietes = {}) {
        fenetre.resize(100, 100);
        fleches = qobject_cast<GXPUpDown*>(
            Kelmor::create(QStringLiteral("Kelmor.GXPUpDown"), &fenetre, proprietes));
        fleches->move(20, 20);
        // Reading Value inside Change records the value after the step.
        QObject::connect(fleches, &GXPUpDown::Change, [this] { changes << fleches->Value(); });
        fenetre.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        QApplication::setActiveWindow(&fenetre);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&fenetre));
        fleches->setFocus();
    }
    // Moitiés d'une double flèche verticale : le haut (premier) et le bas (second).
    QRgb haut() { return fleches->grab().toImage().pixel(3, 4); }
    // Grabs a fresh image on each call, so the colour reflects the state at that moment.
    QRgb bas() { return fleches->grab().toImage().pixel(3, 12); }
};

} // namespace

// Wrap codes as named in the cases: 0 both ends, 1 only past Min, 2 only past Max, 3 none. A step
// that would pass a bound without wrapping is refused rather than clamped: 9 + 2 = 11 > 10 stays
// at 9. With Min above Max the directions swap: Up from 5 gives 4. Stepping past Max 32767 with
// wrap jumps to Min -5 instead of overflowing.
TEST(DoubleFleche, PasEtBouclage) {
    struct Cas {
        const char* nom;
        int min, max, increment, valeur, wrap;
        Qt::Key touche; // Haut : "Up", Bas : "Down"
        int attendue;
    };
    for (const Cas c : {
             Cas{"sans boucle, le pas dépasse : rien", 0, 10, 2, 9, 3, Qt::Key_Up, 9},
             Cas{"sans boucle, juste à la borne", 0, 10, 1, 9, 3, Qt::Key_Up, 10},
             Cas{"boucle des deux côtés, en haut", 0, 10, 1, 10, 0, Qt::Key_Up, 0},
             Cas{"boucle des deux côtés, en bas", 0, 10, 1, 0, 0, Qt::Key_Down, 10},
             Cas{"boucle côté Min : le haut reste", 0, 10, 1, 10, 1, Qt::Key_Up, 10},
             Cas{"boucle côté Min : le bas boucle", 0, 10, 1, 0, 1, Qt::Key_Down, 10},
             Cas{"boucle côté Max : le haut boucle", 0, 10, 1, 10, 2, Qt::Key_Up, 0},
             Cas{"boucle côté Max : le bas reste", 0, 10, 1, 0, 2, Qt::Key_Down, 0},
             Cas{"Min au-dessus de Max", 10, 0, 1, 5, 3, Qt::Key_Up, 4},
             Cas{"Min au-dessus de Max, vers le bas", 10, 0, 1, 5, 3, Qt::Key_Down, 6},
             Cas{"Min égal à Max", 5, 5, 1, 5, 0, Qt::Key_Up, 5},
             Cas{"Gauche monte aussi", 0, 10, 1, 3, 3, Qt::Key_Left, 4},
             Cas{"au bout des 16 bits : ni panne ni tour", 0, 32767, 1, 32767, 3, Qt::Key_Up,
                 32767},
             Cas{"au bout des 16 bits, bouclé", -5, 32767, 1, 32767, 0, Qt::Key_Up, -5},
             Cas{"pas négatif hors des 16 bits", -32768, 10, -1, -32768, 3, Qt::Key_Up, -32768},
         }) {
        Banc b({{"Min", c.min},
                {"Max", c.max},
                {"Increment", c.increment},
                {"Value", c.valeur},
                {"Wrap", c.wrap}});
        b.changes.clear();
        QTest::keyClick(b.fleches, c.touche);
        EXPECT_EQ(b.fleches->Value(), c.attendue) << c.nom;
        // Change fires exactly once when the value moved, and never otherwise.
        EXPECT_EQ(b.changes.size(), c.attendue != c.valeur ? 1 : 0) << c.nom;
    }
}

// A held arrow key lights its half in the hover colour until released. Up lights the upper half
// and Down the lower one.
TEST(DoubleFleche, ClavierAllumeUneMoitie) {
    Banc b;
    EXPECT_EQ(b.haut(), Corps);
    QTest::keyPress(b.fleches, Qt::Key_Up);
    EXPECT_EQ(b.haut(), Survol);
    EXPECT_EQ(b.bas(), Corps);
    QTest::keyRelease(b.fleches, Qt::Key_Up);
    EXPECT_EQ(b.haut(), Corps);
    QTest::keyPress(b.fleches, Qt::Key_Down);
    EXPECT_EQ(b.bas(), Survol);
    QTest::keyRelease(b.fleches, Qt::Key_Down);
}

// A press turns the half to Appui, and a release returns it to hover. The first step waits for the
// timer, so a quick click never steps. Held from 5, the value steps to 0, and the extra 300 ms
// checks that it stays there with no further Change.
TEST(DoubleFleche, BoutonTenuUnPasToutesLes125ms) {
    Banc b({{"Value", 5}});
    // Le pointeur se pose sur la moitié basse : le survol est annoncé.
    QTest::mouseMove(b.fleches, QPoint(7, 10));
    QTest::mouseMove(b.fleches, QPoint(7, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.bas() == Survol; }, 1000));
    QTest::qWait(20);
    // Un clic relâché avant la première échéance ne change rien.
    QTest::mousePress(b.fleches, Qt::LeftButton, {}, QPoint(7, 12));
    EXPECT_EQ(b.bas(), Appui);
    QTest::mouseRelease(b.fleches, Qt::LeftButton, {}, QPoint(7, 12));
    EXPECT_EQ(b.bas(), Survol);
    QTest::qWait(200);
    EXPECT_EQ(b.fleches->Value(), 5);
    // Tenu : 4, 3, 2, 1, 0, puis la valeur reste à 0.
    QTest::mousePress(b.fleches, Qt::LeftButton, {}, QPoint(7, 12));
    EXPECT_EQ(b.fleches->Value(), 5); // le premier pas vient avec la minuterie
    // Five steps of 125 ms plus the first delay fit well within the 3000 ms limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.fleches->Value() == 0; }, 3000));
    QTest::qWait(300);
    QTest::mouseRelease(b.fleches, Qt::LeftButton, {}, QPoint(7, 12));
    EXPECT_EQ(b.changes, QList<qint16>({4, 3, 2, 1, 0}));
}

// Disabled halves are drawn grey, yet Up still steps 2 to 3; enabling restores the normal body
// colour.
TEST(DoubleFleche, InactiveGriseMaisFaitEncoreDesPas) {
    Banc b({{"Enabled", false}, {"Value", 2}});
    EXPECT_EQ(b.haut(), Inactif);
    EXPECT_EQ(b.bas(), Inactif);
    QTest::keyClick(b.fleches, Qt::Key_Up);
    EXPECT_EQ(b.fleches->Value(), 3);
    EXPECT_EQ(b.haut(), Inactif); // relâché : l'image grise revient
    b.fleches->SetEnabled(true);
    EXPECT_EQ(b.haut(), Corps);
}

// The size follows the orientation alone: 15x16 vertical, 16x15 horizontal. Outside resizes are
// undone.
TEST(DoubleFleche, TailleFixeSelonLOrientation) {
    Banc b;
    EXPECT_EQ(b.fleches->size(), QSize(15, 16));
    b.fleches->resize(40, 40); // taille donnée de l'extérieur : défaite
    EXPECT_EQ(b.fleches->size(), QSize(15, 16));
    b.fleches->setProperty("Orientation", 0);
    EXPECT_EQ(b.fleches->size(), QSize(16, 15));
    EXPECT_EQ(b.fleches->Orientation(), GXPUpDown::Horizontal);
    // À l'horizontale, la moitié gauche est la première : Gauche l'allume.
    QTest::keyPress(b.fleches, Qt::Key_Left);
    EXPECT_EQ(b.fleches->grab().toImage().pixel(3, 2), Survol);
    EXPECT_EQ(b.fleches->grab().toImage().pixel(12, 2), Corps);
    QTest::keyRelease(b.fleches, Qt::Key_Left);
}

// Keys are matched without regard to case, WRAP 0 reads back as Li_Both, and unlike the checkbox
// bench a fresh control persists no key at all.
TEST(DoubleFleche, Persistance) {
    Banc b({{"value", 7}, {"WRAP", 0}, {"Max", 20}});
    EXPECT_EQ(b.fleches->Value(), 7);
    EXPECT_EQ(b.fleches->Wrap(), GXPUpDown::Li_Both);
    EXPECT_EQ(Kelmor::proprietes(b.fleches).cles(), QStringList({"Max", "Value", "Wrap"}));
    Banc neuve;
    EXPECT_TRUE(Kelmor::proprietes(neuve.fleches).cles().isEmpty());
}
