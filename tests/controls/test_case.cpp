// Case à cocher : valeur et Changed, souris, clavier, case au pixel, transparence, persistance.
#include "Kelmor.h"
#include "Outils.h"
#include "controls/GXPCheckBox/GXPCheckBox.h"
#include "controls/commun/GSubClasser.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using Outils::Rgb;

// Background colour forced into every bench as BackColor; pixels outside the box are expected to
// equal Rgb(Fond), and the transparent test reuses it as the label colour so the text blends into
// the background.
constexpr quint32 Fond = 0xE0E0E0u;
// Expected colours drawn by the control: Cadre is the border when enabled, CadreInactif the border
// when disabled, Coche the centre when checked, Anneau the ring just inside the border while
// hovered.
const QRgb Cadre = qRgb(28, 81, 128);
const QRgb CadreInactif = qRgb(202, 200, 187);
const QRgb Coche = qRgb(33, 161, 33);
const QRgb Anneau = qRgb(255, 213, 120);

// Builds a 300x100 window with one checkbox named "Ck_Essai", created through Kelmor::create, and
// logs Click, MouseDown and MouseUp into journal in the order they are emitted.
struct Banc {
    QWidget fenetre;
    GXPCheckBox* caseACocher;
    QStringList journal;
    explicit Banc(QVariantMap proprietes = {}) {
        // The focus-rectangle test measures text with this window font, so the control and the
        // test must both use the same 12-pixel font.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        fenetre.setFont(f);
        fenetre.resize(300, 100);
        // Inserted after the caller's properties, so it replaces any BackColor the caller passed;
        // this is why "BackColor" appears among the persisted keys of even a fresh box.
        proprietes.insert(QStringLiteral("BackColor"), Fond);
        caseACocher = qobject_cast<GXPCheckBox*>(
            Kelmor::create(QStringLiteral("Kelmor.GXPCheckBox"), &fenetre, proprietes,
                           QStringLiteral("Ck_Essai")));
        caseACocher->setGeometry(10, 10, 150, 21);
        QObject::connect(caseACocher, &GXPCheckBox::Click, [this] { journal << "Click"; });
        // The button number is logged so the mouse test can tell left (1) from right (2).
        QObject::connect(caseACocher, &GXPCheckBox::MouseDown,
                         [this](qint16 b, qint16, float, float) {
                             journal << QStringLiteral("MouseDown %1").arg(b);
                         });
        QObject::connect(caseACocher, &GXPCheckBox::MouseUp,
                         [this](qint16, qint16, float, float) { journal << "MouseUp"; });
        fenetre.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        // Grabbed images in the other tests assume no focus rectangle; only
        // RectangleDeFocusAutourDuLibelle sets focus before grabbing.
        caseACocher->clearFocus(); // pas de rectangle de focus sauf demande
    }
    // Grabs the checkbox alone, so pixel coordinates are relative to the control, not to the
    // window.
    QImage image() { return caseACocher->grab().toImage(); }
};

} // namespace

// Changed gets the requested value and a cancel flag by reference. The handler can cancel, which
// keeps Unchecked, or replace the value. Example "remplace": Checked is requested, the handler
// writes 0, the value stays Unchecked, yet PropertyChanged("Value") is still expected because
// Changed fired and was not cancelled. A Grayed request set by name is dropped with no Changed at
// all.
TEST(Case, ChangedPeutAnnulerOuChangerLaValeur) {
    struct Cas {
        const char* nom;
        GXPCheckBox::ValueEnum demandee;
        bool annuler;
        int remplacer; // -1 : la valeur demandée
        GXPCheckBox::ValueEnum attendue;
        int avis; // Changed levés
    };
    // Each case builds a fresh Banc, so the value and the connections of one case never reach the
    // next.
    for (const Cas c :
         {Cas{"accepte", GXPCheckBox::Checked, false, -1, GXPCheckBox::Checked, 1},
          Cas{"annule", GXPCheckBox::Checked, true, -1, GXPCheckBox::Unchecked, 1},
          Cas{"remplace", GXPCheckBox::Checked, false, 0, GXPCheckBox::Unchecked, 1},
          Cas{"grisée ignorée", GXPCheckBox::Grayed, false, -1, GXPCheckBox::Unchecked, 0}}) {
        Banc b;
        int avis = 0;
        QStringList annonces;
        QObject::connect(b.caseACocher, &GXPCheckBox::Changed,
                         [&](GXPCheckBox::ValueEnum& v, bool& annuler) {
                             ++avis;
                             EXPECT_EQ(v, c.demandee);
                             // The cancel flag must arrive false, so any cancellation comes only
                             // from this handler.
                             EXPECT_FALSE(annuler);
                             annuler = c.annuler;
                             if (c.remplacer >= 0) v = GXPCheckBox::ValueEnum(c.remplacer);
                         });
        QObject::connect(b.caseACocher, &GXPCheckBox::PropertyChanged,
                         [&](const QString& cle) { annonces << cle; });
        b.caseACocher->setProperty("Value", int(c.demandee)); // par nom, comme une page
        EXPECT_EQ(b.caseACocher->Value(), c.attendue) << c.nom;
        EXPECT_EQ(avis, c.avis) << c.nom;
        // "Value" is announced only when Changed fired and was not cancelled. That makes it true
        // for "accepte" and "remplace", and false for "annule" and "grisée ignorée".
        EXPECT_EQ(annonces.contains(QStringLiteral("Value")), !c.annuler && c.avis > 0) << c.nom;
    }
}

// A left click toggles the box and emits down, up, then Click. A right click emits down and up but
// neither toggles nor clicks. A click on the label toggles too, and a disabled control emits
// nothing.
TEST(Case, SourisBasculeSaufBoutonDroit) {
    Banc b;
    QTest::mouseClick(b.caseACocher, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(b.caseACocher->Value(), GXPCheckBox::Checked);
    EXPECT_EQ(b.journal, QStringList({"MouseDown 1", "MouseUp", "Click"}));
    b.journal.clear();
    QTest::mouseClick(b.caseACocher, Qt::RightButton, {}, QPoint(5, 10));
    EXPECT_EQ(b.caseACocher->Value(), GXPCheckBox::Checked);
    EXPECT_EQ(b.journal, QStringList({"MouseDown 2", "MouseUp"}));
    // The right click left the value Checked, so this left click on the label brings it back to
    // Unchecked.
    QTest::mouseClick(b.caseACocher, Qt::LeftButton, {}, QPoint(60, 10)); // sur le libellé
    EXPECT_EQ(b.caseACocher->Value(), GXPCheckBox::Unchecked);
    b.journal.clear();
    b.caseACocher->SetEnabled(false);
    QTest::mouseClick(b.caseACocher, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(b.caseACocher->Value(), GXPCheckBox::Unchecked);
    EXPECT_TRUE(b.journal.isEmpty());
}

// Space toggles and emits Click; the arrows move focus between the two boxes. The codes recorded
// are for Space, Space and Down only, because Left is sent to autre, whose KeyDown is not
// connected.
TEST(Case, EspaceBasculeEtFlechesDeplacentLeFocus) {
    Banc b;
    auto* autre = Kelmor::create(QStringLiteral("Kelmor.GXPCheckBox"), &b.fenetre, SacProprietes());
    // Placed below the first box, which covers rows 10 to 30 of the window.
    autre->move(10, 50);
    autre->show();
    // hasFocus is only true inside the active window, so the window is activated before any focus
    // check.
    QApplication::setActiveWindow(&b.fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b.fenetre));
    b.caseACocher->setFocus();
    QList<qint16> touches;
    QObject::connect(b.caseACocher, &GXPCheckBox::KeyDown,
                     [&](qint16& code, qint16&) { touches << code; });
    QTest::keyClick(b.caseACocher, Qt::Key_Space);
    EXPECT_EQ(b.caseACocher->Value(), GXPCheckBox::Checked);
    EXPECT_EQ(b.journal, QStringList({"Click"}));
    QTest::keyClick(b.caseACocher, Qt::Key_Space);
    EXPECT_EQ(b.caseACocher->Value(), GXPCheckBox::Unchecked);
    QTest::keyClick(b.caseACocher, Qt::Key_Down);
    EXPECT_TRUE(autre->hasFocus());
    QTest::keyClick(autre, Qt::Key_Left);
    EXPECT_TRUE(b.caseACocher->hasFocus());
    EXPECT_EQ(touches, QList<qint16>({32, 32, 40}));
}

// Cases run in order on one Banc, so each state builds on the previous one. "sortie" is still
// checked from "cochée", and "à droite" is still disabled, hence CadreInactif. Right alignment
// puts the box at 150 - 13 = 137.
TEST(Case, CaseCopieeDeLaBandeAuPixel) {
    Banc b({{QStringLiteral("Caption"), QString()}});
    // Hauteur 21 : la case de 13 commence à la ligne 4, à gauche.
    struct Cas {
        const char* nom;
        std::function<void(Banc&)> faire;
        int xCase;
        QRgb cadre;
        bool coche;
        bool anneau;
    };
    // Hover and leave are delivered as WM_MOUSEHOVER and WM_MOUSELEAVE messages through envoi
    // rather than by moving the pointer.
    GSubClasser envoi;
    const QList<Cas> cas = {
        {"décochée", [](Banc&) {}, 0, Cadre, false, false},
        {"cochée", [](Banc& b) { b.caseACocher->SetValue(GXPCheckBox::Checked); }, 0, Cadre, true,
         false},
        {"survolée",
         [&](Banc& b) { envoi.SendMessage(b.caseACocher->hwnd(), WM_MOUSEHOVER, 0, 0); }, 0, Cadre,
         true, true},
        {"sortie", [&](Banc& b) { envoi.SendMessage(b.caseACocher->hwnd(), WM_MOUSELEAVE, 0, 0); },
         0, Cadre, true, false},
        {"inactive", [](Banc& b) { b.caseACocher->SetEnabled(false); }, 0, CadreInactif, true,
         false},
        {"à droite", [](Banc& b) { b.caseACocher->SetAlignment(GXPCheckBox::vbRightJustify); },
         150 - 13, CadreInactif, true, false},
    };
    for (const Cas& c : cas) {
        c.faire(b);
        const QImage img = b.image();
        // Top-left (x, 4) and bottom-right (x + 12, 16) corners of the 13-pixel box both show the
        // border.
        EXPECT_EQ(img.pixel(c.xCase, 4), c.cadre) << c.nom;
        EXPECT_EQ(img.pixel(c.xCase + 12, 16), c.cadre) << c.nom;
        EXPECT_EQ(img.pixel(c.xCase, 3), Rgb(Fond)) << c.nom;
        // With the box at column 0 there is no column to its left, so the column just right of it
        // (13) is checked instead.
        EXPECT_EQ(img.pixel(c.xCase ? c.xCase - 1 : 13, 10), Rgb(Fond)) << c.nom;
        EXPECT_EQ(img.pixel(c.xCase + 1, 5) == Anneau, c.anneau) << c.nom;
        const QRgb point = img.pixel(c.xCase + 6, 4 + 7);
        // The centre counts as checked with either the enabled check colour or the grey one used
        // once the control is disabled.
        EXPECT_EQ(point == Coche || point == qRgb(161, 161, 146), c.coche) << c.nom;
    }
}

// Every pixel from column 10 to tw + 29 over the full height must be identical with and without
// focus, except the dotted border. Example: if th were 14, t = nearbyint(3.5) = 4 under the
// default round-to-even mode, and the top edge would be row 4.
TEST(Case, RectangleDeFocusAutourDuLibelle) {
    Banc b({{QStringLiteral("Caption"), QStringLiteral("Inscrit")}});
    const QImage sans = b.image();
    b.caseACocher->setFocus();
    const QImage avec = b.image();
    const QFontMetrics fm(b.fenetre.font());
    // "Az" adds an ascender and a descender, so the height covers the full line whatever the
    // caption contains.
    const int th =
        fm.boundingRect(QRect(), Qt::TextShowMnemonic, QStringLiteral("InscritAz")).height();
    const int tw = fm.horizontalAdvance(QStringLiteral("Inscrit"));
    const int t = int(std::nearbyint((21 - th) / 2.0));
    // Pointillé en inversion, un point sur deux, de (17, t) à (tw + 23, t + th) exclus.
    for (int x = 10; x < tw + 30; ++x)
        for (int y = 0; y < 21; ++y) {
            const bool bord = (x == 17 || x == tw + 22)     ? (y >= t && y < t + th)
                              : (y == t || y == t + th - 1) ? (x >= 17 && x < tw + 23)
                                                            : false;
            // Dots alternate along the border; the corner (17, t) is always inverted since its
            // parity sum is 0.
            const bool inverse = bord && ((x - 17) + (y - t)) % 2 == 0;
            // XOR with 0x00FFFFFF inverts the red, green and blue channels and keeps alpha.
            ASSERT_EQ(avec.pixel(x, y), inverse ? sans.pixel(x, y) ^ 0x00FFFFFFu : sans.pixel(x, y))
                << x << "," << y;
        }
}

// With BackStyle 0 the mask keeps the box border and face and drops the background. A label
// painted in the background colour is dropped too: columns 20 to 78, since right() is 79 and the
// loop stops before it.
TEST(Case, TransparenteDecoupeLeFondEtUnLibelleDeSaCouleur) {
    Banc b({{QStringLiteral("BackStyle"), 0},
            {QStringLiteral("Caption"), QStringLiteral("MMMM")},
            {QStringLiteral("EnabledForeColor"), Fond}});
    const QRegion forme = b.caseACocher->mask();
    EXPECT_TRUE(forme.contains(QPoint(0, 4)));    // cadre de la case
    EXPECT_TRUE(forme.contains(QPoint(6, 10)));   // face de la case
    EXPECT_FALSE(forme.contains(QPoint(15, 10))); // fond
    const QRect texte = QRect(20, 0, 60, 21);
    for (int x = texte.left(); x < texte.right(); ++x)
        for (int y = 0; y < 21; ++y)
            ASSERT_FALSE(forme.contains(QPoint(x, y))) << x << "," << y;
    b.caseACocher->SetEnabledForeColor(0x000000u); // le libellé revient dans la forme
    EXPECT_NE(b.caseACocher->mask().intersected(texte), QRegion());
    b.caseACocher->SetBackStyle(GXPCheckBox::Opaque);
    // An opaque control has an empty mask, meaning no shape clipping.
    EXPECT_TRUE(b.caseACocher->mask().isEmpty());
}

// Each dimension is raised to at least 13, the box size, while the other dimension is kept as
// asked.
TEST(Case, TailleMinimale) {
    Banc b;
    b.caseACocher->resize(40, 10);
    EXPECT_EQ(b.caseACocher->size(), QSize(40, 13));
    b.caseACocher->resize(10, 40);
    EXPECT_EQ(b.caseACocher->size(), QSize(13, 40));
}

// Keys are matched without regard to case ("value" sets Value). Only the properties that were set
// are listed, in alphabetical order and under their declared spelling.
TEST(Case, Persistance) {
    Banc b({{QStringLiteral("value"), 1},
            {QStringLiteral("Alignment"), 1},
            {QStringLiteral("Caption"), QStringLiteral("&Abandon")}});
    EXPECT_EQ(b.caseACocher->Value(), GXPCheckBox::Checked);
    EXPECT_EQ(b.caseACocher->Alignment(), GXPCheckBox::vbRightJustify);
    // Les choix se lisent par leur nom (pages de propriétés, conteneurs).
    const QMetaProperty p = b.caseACocher->metaObject()->property(
        b.caseACocher->metaObject()->indexOfProperty("Alignment"));
    EXPECT_STREQ(p.enumerator().valueToKey(1), "vbRightJustify");
    EXPECT_EQ(Kelmor::proprietes(b.caseACocher).cles(),
              QStringList({"Alignment", "BackColor", "Caption", "Value"}));
    Banc neuve;
    // Without a Caption the name given to create is shown, and it is not persisted: only BackColor
    // is listed.
    EXPECT_EQ(neuve.caseACocher->Caption(), QStringLiteral("Ck_Essai"));
    EXPECT_EQ(Kelmor::proprietes(neuve.caseACocher).cles(), QStringList({"BackColor"}));
    // La touche d'accès donne le focus.
    QApplication::setActiveWindow(&b.fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b.fenetre));
    // The '&' in "&Abandon" makes A the access key, so Alt+A on the window focuses the box.
    QTest::keyClick(&b.fenetre, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(b.caseACocher->hasFocus());
}
