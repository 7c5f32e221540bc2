// Bouton radio : exclusif dans son conteneur, clics, sortie du pointeur, inactif, persistance.
#include "Kelmor.h"
#include "Outils.h"
#include "controls/GXPRadioButton/GXPRadioButton.h"

#include <QCursor>
#include <QFrame>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Le centre de l'image dit laquelle est montrée : point vert allumé, sinon la face.
const QRgb Allume = qRgb(33, 161, 33);
// Each state's image gives its own colour at the centre pixel; Centre compares against these exact
// values, so any change to the drawing colours breaks the checks.
const QRgb AllumeInactif = qRgb(161, 161, 146);
const QRgb Eteint = qRgb(255, 255, 255);
const QRgb EteintSurvole = qRgb(255, 240, 200);
const QRgb EteintEnfonce = qRgb(200, 200, 190);
const QRgb EteintInactif = qRgb(240, 240, 240);

// Creates the control through the registry by ProgID and object name; the cast yields null if the
// widget is not a GXPRadioButton.
GXPRadioButton* Radio(QWidget* parent, const QString& nom, QVariantMap sac = {}) {
    return qobject_cast<GXPRadioButton*>(
        Kelmor::create(QStringLiteral("Kelmor.GXPRadioButton"), parent, sac, nom));
}

// 113 x 25 : l'image de 16 x 16 commence à la ligne 5 (375 - 240 = 135 twips, / 2 = 67,5 -> 68).
QRgb Centre(GXPRadioButton* r) {
    // Column 6 and row 4 + 6 = 10 fall inside the 16 x 16 image, whose first row is index 4
    // according to the layout noted above; grab() renders the widget off-screen.
    return r->grab().toImage().pixel(6, 4 + 6);
}

// Un libellé écrit en rouge (lissage des bords compris).
bool Rouge(const QImage& img) {
    // A single strongly red pixel is enough, so the anti-aliased edges of the text still count as
    // red.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
        }
    return false;
}

struct Fenetre {
    QWidget fenetre;
    Fenetre() {
        // A fixed font and pixel size keep the label layout, and so the pixel positions, the same
        // on every system.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        fenetre.setFont(f);
        fenetre.resize(400, 300);
    }
    void montrer() {
        fenetre.show();
        // Waiting for the window to be exposed makes sure the widgets are painted and can receive
        // mouse and focus events before the test acts.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    }
};

} // namespace

TEST(Radio, ExclusifDansSonConteneur) {
    Fenetre f;
    // The frame is a separate container, so the radios in the frame and the radios on the window
    // form independent exclusive groups.
    auto* cadre = new QFrame(&f.fenetre);
    cadre->setGeometry(0, 0, 200, 120);
    QList<GXPRadioButton*> dansLeCadre, surLaFenetre;
    for (int i = 0; i < 3; ++i) {
        dansLeCadre << Radio(cadre, QStringLiteral("Op_Cadre%1").arg(i));
        dansLeCadre.last()->move(0, 30 * i);
    }
    for (int i = 0; i < 2; ++i) {
        surLaFenetre << Radio(&f.fenetre, QStringLiteral("Op_Fenetre%1").arg(i));
        surLaFenetre.last()->move(220, 30 * i);
    }
    f.montrer();
    surLaFenetre[0]->SetValue(true);
    dansLeCadre[0]->SetValue(true);
    // Setting the Qt property takes the same exclusive path as SetValue, so Op_Cadre0 is cleared.
    dansLeCadre[1]->setProperty("Value", true);
    EXPECT_EQ(
        QList<bool>({dansLeCadre[0]->Value(), dansLeCadre[1]->Value(), dansLeCadre[2]->Value(),
                     surLaFenetre[0]->Value(), surLaFenetre[1]->Value()}),
        QList<bool>({false, true, false, true, false}));
    // The drawn image follows the value: only the selected radio shows the lit dot.
    EXPECT_EQ(Centre(dansLeCadre[0]), Eteint);
    EXPECT_EQ(Centre(dansLeCadre[1]), Allume);
    dansLeCadre[1]->SetValue(false); // aucun choisi
    for (auto* r : dansLeCadre)
        EXPECT_FALSE(r->Value());
    // The window's group keeps its choice through every change made in the frame.
    EXPECT_TRUE(surLaFenetre[0]->Value());
}

TEST(Radio, ClicSurLImageOuLeLibelleEtEspace) {
    Fenetre f;
    auto* a = Radio(&f.fenetre, QStringLiteral("Op_A"), {{"Caption", QStringLiteral("Homme")}});
    auto* b = Radio(&f.fenetre, QStringLiteral("Op_B"), {{"Caption", QStringLiteral("Femme")}});
    b->move(0, 40);
    f.montrer();
    QStringList journal;
    QObject::connect(a, &GXPRadioButton::Click, [&] {
        journal << QStringLiteral("Click %1").arg(a->Value()); // Click vient avant la valeur
    });
    QObject::connect(a, &GXPRadioButton::MouseDown, [&](qint16 bouton, qint16, float, float) {
        journal << QStringLiteral("MouseDown %1").arg(bouton);
        // While the button is held, the image shows its pressed look, so this logs 1 when the
        // centre matches EteintEnfonce.
        journal << QStringLiteral("image %1").arg(Centre(a) == EteintEnfonce);
    });
    QObject::connect(a, &GXPRadioButton::MouseUp,
                     [&](qint16, qint16, float, float) { journal << "MouseUp"; });
    auto* libelle = a->findChild<QWidget*>(QStringLiteral("lbl"));
    // A click on the child "lbl" counts as a click on the control; the left button is reported as
    // 1.
    QTest::mouseClick(libelle, Qt::LeftButton, {}, QPoint(3, 3));
    // A full click raises MouseDown, then MouseUp, then Click, and Value becomes true only after
    // the Click handlers have run.
    EXPECT_EQ(journal, QStringList({"MouseDown 1", "image 1", "MouseUp", "Click 0"}));
    EXPECT_TRUE(a->Value());
    // "p" is b's image child; clicking it selects b and clears a, which is on the same window.
    QTest::mouseClick(b->findChild<QWidget*>(QStringLiteral("p")), Qt::LeftButton, {},
                      QPoint(6, 6));
    EXPECT_TRUE(b->Value());
    EXPECT_FALSE(a->Value());
    a->setFocus();
    // With focus, the Space key selects the radio just as a click does.
    QTest::keyClick(a, Qt::Key_Space);
    EXPECT_TRUE(a->Value());
    EXPECT_FALSE(b->Value());
}

TEST(Radio, SortieDuPointeurVueParLaMinuterie) {
    Fenetre f;
    auto* r = Radio(&f.fenetre, QStringLiteral("Op_Survol"));
    r->move(50, 50);
    f.montrer();
    int sorties = 0;
    QObject::connect(r, &GXPRadioButton::MouseOut, [&] { ++sorties; });
    // The real cursor is moved, and the hover image is polled for up to 1000 ms because it may
    // appear only after a delay.
    QCursor::setPos(r->mapToGlobal(QPoint(30, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Centre(r) == EteintSurvole; }, 1000));
    EXPECT_EQ(sorties, 0);
    QCursor::setPos(f.fenetre.mapToGlobal(QPoint(300, 250)));
    // MouseOut arrives some time after the cursor leaves, so the test polls for it; the extra 50
    // ms wait checks that it is raised only once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sorties > 0; }, 1000));
    QTest::qWait(50);
    EXPECT_EQ(sorties, 1);
    EXPECT_EQ(Centre(r), Eteint);
    r->SetValue(true);
    // A lit dot replaces the hover and normal looks.
    EXPECT_EQ(Centre(r), Allume);
}

TEST(Radio, InactifGriseImageEtLibelle) {
    Fenetre f;
    auto* r = Radio(&f.fenetre, QStringLiteral("Op_Inactif"),
                    {{"Caption", QStringLiteral("IIII")}, {"ForeColor", 0x0000FFu}});
    f.montrer();
    // Focus is cleared so that no focus rectangle changes the grabbed pixels.
    r->clearFocus();
    // With ForeColor 0x0000FF the label is drawn red, so the low byte of the value holds red.
    EXPECT_TRUE(Rouge(r->grab().toImage()));
    r->SetEnabled(false);
    EXPECT_EQ(Centre(r), EteintInactif);
    r->SetValue(true);
    EXPECT_EQ(Centre(r), AllumeInactif);
    const QImage img = r->grab().toImage();
    // When disabled, the label is no longer drawn in ForeColor, and Outils::Etendue finds the grey
    // (161,161,146) somewhere in the image.
    EXPECT_FALSE(Rouge(img));
    EXPECT_FALSE(Outils::Etendue(img, qRgb(161, 161, 146)).isEmpty());
    r->SetEnabled(true);
    EXPECT_EQ(Centre(r), Allume);
}

TEST(Radio, RectangleDeFocusAutourDuLibelle) {
    Fenetre f;
    // A light grey back colour gives a known background for the inverted pixels checked below.
    auto* r = Radio(&f.fenetre, QStringLiteral("Op_Focus"),
                    {{"Caption", QStringLiteral("Ok")}, {"BackColor", 0xE0E0E0u}});
    f.montrer();
    r->clearFocus();
    const QImage sans = r->grab().toImage();
    r->setFocus();
    const QImage avec = r->grab().toImage();
    const QRect l = r->findChild<QWidget*>(QStringLiteral("lbl"))->geometry();
    // The focus rectangle inverts the pixels two columns left of the label; XOR with 0xFFFFFF
    // flips the RGB bytes and leaves alpha alone, and the column one further out is unchanged.
    EXPECT_EQ(avec.pixel(l.left() - 2, l.top()), sans.pixel(l.left() - 2, l.top()) ^ 0xFFFFFFu);
    EXPECT_EQ(avec.pixel(l.left() - 3, l.top()), sans.pixel(l.left() - 3, l.top()));
    r->clearFocus();
    // Losing focus restores exactly the first image.
    EXPECT_EQ(r->grab().toImage(), sans);
}

TEST(Radio, Persistance) {
    Fenetre f;
    // Bag keys are matched regardless of case, as "value" and "FORECOLOR" show.
    auto* r = Radio(&f.fenetre, QStringLiteral("Op_Lu"),
                    {{"value", true}, {"Caption", QStringLiteral("Oui")}, {"FORECOLOR", 255u}});
    EXPECT_TRUE(r->Value());
    // 113 x 25 is the default size, the one that Centre's row assumes.
    EXPECT_EQ(r->size(), QSize(113, 25));
    // Saved keys use the declared spelling of the properties, not the spelling used in the bag.
    EXPECT_EQ(Kelmor::proprietes(r).cles(), QStringList({"Caption", "ForeColor", "Value"}));
    auto* neuf = Kelmor::create(QStringLiteral("Kelmor.GXPRadioButton"), &f.fenetre);
    // Without a bag the caption defaults to the class name, and nothing is saved because every
    // value equals its default.
    EXPECT_EQ(neuf->property("Caption").toString(), QStringLiteral("GXPRadioButton"));
    EXPECT_TRUE(Kelmor::proprietes(neuf).cles().isEmpty());
}
