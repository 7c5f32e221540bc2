// Bouton de commande : touche d'accès, suites de clics, clavier, rôles, dessin au pixel.
#include "Kelmor.h"
#include "Outils.h"
#include "controls/GXPCmdButton/GXPCmdButton.h"
#include "controls/commun/GSubClasser.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QFont PoliceFixe() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

using Outils::Adj;
using Outils::Rgb;

const QRgb BoiteSurvol = qRgb(255, 178, 49);
const QRgb BoiteDefaut = qRgb(140, 174, 231);

// L'aspect se lit sur les pixels : bord gauche de la face (survol, défaut), haut de la face
// (enfoncé : le dégradé inversé commence par C2 - 32).
bool Survole(GXPCmdButton* b) {
    return b->grab().toImage().pixel(1, 12) == BoiteSurvol;
}
bool ParDefaut(GXPCmdButton* b) {
    return b->grab().toImage().pixel(1, 12) == BoiteDefaut;
}
bool Enfonce(GXPCmdButton* b) {
    const quint32 C2 = MAPI::AdjustColor(MAPI::AdjustColor(b->BackColor(), 48, 0), -32, 0);
    return b->grab().toImage().pixel(b->width() / 2, 1) == Adj(C2, -32);
}
// Aspect par défaut demandé par le conteneur, comme le fait le rôle des boutons de la fenêtre.
void AfficherEnDefaut(GXPCmdButton* b, bool oui) {
    b->setProperty("DisplayAsDefault", oui);
    b->AmbientChanged(QStringLiteral("DisplayAsDefault"));
}

// Une fenêtre avec un bouton lu depuis un sac, montrée.
struct Banc {
    QWidget fenetre;
    GXPCmdButton* bouton;
    QStringList journal;
    GSubClasser envoi;

    explicit Banc(const QVariantMap& proprietes = {}) {
        fenetre.setFont(PoliceFixe());
        fenetre.resize(200, 100);
        bouton = qobject_cast<GXPCmdButton*>(Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"),
                                                            &fenetre, proprietes,
                                                            QStringLiteral("Bt_Essai")));
        bouton->setGeometry(20, 20, 80, 25);
        QObject::connect(bouton, &GXPCmdButton::Click,
                         [this] { journal << QStringLiteral("Click"); });
        QObject::connect(bouton, &GXPCmdButton::MouseDown,
                         [this](qint16, float, float) { journal << QStringLiteral("MouseDown"); });
        QObject::connect(bouton, &GXPCmdButton::MouseUp,
                         [this](qint16, float, float) { journal << QStringLiteral("MouseUp"); });
        QObject::connect(bouton, &GXPCmdButton::KeyUp,
                         [this](qint16&, qint16&) { journal << QStringLiteral("KeyUp"); });
        fenetre.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        // Le bouton qui a le focus s'affiche en défaut : on part d'un bouton sans focus.
        bouton->clearFocus();
    }
    // Messages bruts, envoyés à la fenêtre du bouton par le sous-classeur.
    void message(qint32 uMsg, int x, int y) {
        envoi.SendMessage(bouton->hwnd(), uMsg, 0, GSubClasser::MergeHiLo(qint16(y), qint16(x)));
    }
};

constexpr quint32 Gris = 200 + 256 * 200 + 65536 * 200; // B ; C1 = 248 ; C2 = 216
const QRgb Bleu = qRgb(0, 60, 115);

} // namespace

TEST(Bouton, ToucheAcces) {
    struct Cas {
        const char* libelle;
        QChar touche;
    };
    for (const Cas c :
         {Cas{"&Ok", QLatin1Char('O')}, Cas{"Enre&gistrer", QLatin1Char('g')}, Cas{"a&&b", QChar()},
          Cas{"a&&b &c", QLatin1Char('c')}, Cas{"Fin&", QChar()}, Cas{"Sans", QChar()},
          Cas{"&&&x", QLatin1Char('x')}}) {
        EXPECT_EQ(GXPCmdButton::ToucheAcces(QString::fromUtf8(c.libelle)), c.touche) << c.libelle;
    }
}

TEST(Bouton, ToucheAccesClique) {
    Banc b({{QStringLiteral("Caption"), QStringLiteral("&Ok")}});
    QApplication::setActiveWindow(&b.fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b.fenetre));
    QTest::keyClick(&b.fenetre, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(b.journal, QStringList({QStringLiteral("Click")}));
    // Un libellé sans esperluette retire la touche.
    b.bouton->SetCaption(QStringLiteral("Ok"));
    QTest::keyClick(&b.fenetre, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(b.journal.size(), 1);
}

TEST(Bouton, AppuiMouvementRelacheDedans) {
    Banc b;
    b.message(WM_LBUTTONDOWN, 10, 10);
    EXPECT_TRUE(Enfonce(b.bouton));
    b.message(WM_MOUSEMOVE, 12, 10);
    b.message(WM_LBUTTONUP, 12, 10);
    EXPECT_EQ(b.journal, QStringList({"MouseDown", "Click", "MouseUp"}));
    EXPECT_FALSE(Enfonce(b.bouton));
    // Le pointeur n'est pas sorti depuis : l'appui suivant clique sans mouvement.
    b.journal.clear();
    b.message(WM_LBUTTONDOWN, 12, 10);
    b.message(WM_LBUTTONUP, 12, 10);
    EXPECT_EQ(b.journal, QStringList({"MouseDown", "Click", "MouseUp"}));
}

TEST(Bouton, AppuiRelacheSansMouvementNeCliquePas) {
    Banc b;
    b.message(WM_LBUTTONDOWN, 10, 10);
    b.message(WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(b.journal, QStringList({"MouseDown", "MouseUp"}));
}

TEST(Bouton, SortieAvantRelache) {
    Banc b;
    b.message(WM_LBUTTONDOWN, 10, 10);
    b.message(WM_MOUSEMOVE, 10, 10);
    EXPECT_TRUE(Enfonce(b.bouton));
    b.message(WM_MOUSEMOVE, 150, 10); // hors du bouton
    EXPECT_FALSE(Enfonce(b.bouton));
    b.message(WM_MOUSEMOVE, 11, 10); // revient : enfoncé de nouveau
    EXPECT_TRUE(Enfonce(b.bouton));
    b.message(WM_MOUSEMOVE, 0, 0); // coin découpé : hors du bouton
    EXPECT_FALSE(Enfonce(b.bouton));
    b.message(WM_LBUTTONUP, 150, 10);
    EXPECT_EQ(b.journal, QStringList({"MouseDown", "MouseUp"}));
}

TEST(Bouton, VraiClicDeSouris) {
    Banc b;
    QTest::mouseMove(&b.fenetre, QPoint(60, 30));
    QTest::mousePress(b.bouton, Qt::LeftButton, {}, QPoint(40, 10));
    QTest::qWait(5);
    QTest::mouseRelease(b.bouton, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(b.journal, QStringList({"MouseDown", "Click", "MouseUp"}));
    // Appui, sortie, relâché dehors : la souris reste au bouton, qui ne clique pas.
    b.journal.clear();
    QTest::mousePress(b.bouton, Qt::LeftButton, {}, QPoint(40, 10));
    QTest::qWait(5);
    EXPECT_TRUE(Enfonce(b.bouton));
    QTest::mouseMove(b.bouton, QPoint(150, 10));
    EXPECT_FALSE(Enfonce(b.bouton));
    QTest::mouseRelease(b.bouton, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(b.journal, QStringList({"MouseDown", "MouseUp"}));
    // Appui sur un coin découpé : il n'atteint pas le bouton.
    b.journal.clear();
    EXPECT_NE(b.fenetre.childAt(20, 20), b.bouton);
    EXPECT_EQ(b.fenetre.childAt(24, 20), b.bouton);
}

TEST(Bouton, ClicRapideSansTourDeBoucle) {
    // Appui et relâché lus dans le même lot d'événements (tape sur un pavé tactile) : le
    // mouvement qui suit la capture passe avant le relâché, le clic n'est pas perdu.
    Banc b;
    QTest::mouseClick(b.bouton, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(b.journal, QStringList({"MouseDown", "Click", "MouseUp"}));
    // Et il ne vient pas une seconde fois au tour de boucle suivant.
    b.journal.clear();
    QTest::qWait(5);
    QTest::mouseMove(b.bouton, QPoint(150, 10));
    EXPECT_FALSE(Enfonce(b.bouton));
    EXPECT_TRUE(b.journal.isEmpty());
}

TEST(Bouton, Espace) {
    Banc b;
    b.bouton->setFocus();
    QTest::keyPress(b.bouton, Qt::Key_Space);
    EXPECT_TRUE(Enfonce(b.bouton));
    EXPECT_TRUE(b.journal.isEmpty());
    QTest::keyRelease(b.bouton, Qt::Key_Space);
    EXPECT_FALSE(Enfonce(b.bouton));
    EXPECT_EQ(b.journal, QStringList({"KeyUp", "Click"}));
}

TEST(Bouton, InactifIgnoreLaSourisEtSeGrise) {
    Banc b({{QStringLiteral("Enabled"), false}, {QStringLiteral("BackColor"), Gris}});
    b.message(WM_LBUTTONDOWN, 10, 10);
    b.message(WM_MOUSEMOVE, 10, 10);
    b.message(WM_LBUTTONUP, 10, 10);
    EXPECT_TRUE(b.journal.isEmpty());
    EXPECT_FALSE(Enfonce(b.bouton));
    const QImage img = b.bouton->grab().toImage();
    const quint32 C1 = MAPI::AdjustColor(Gris, 48, 0);
    EXPECT_EQ(img.pixel(40, 5), Adj(C1, -24));
    EXPECT_EQ(img.pixel(1, 1), Adj(C1, -72));
    EXPECT_EQ(img.pixel(40, 0), Bleu);
    EXPECT_EQ(img.pixel(4, 4), Adj(C1, -24)); // pas de rectangle de focus
}

TEST(Bouton, DessinNormal) {
    Banc b({{QStringLiteral("BackColor"), Gris}, {QStringLiteral("Caption"), QString()}});
    const QImage img = b.bouton->grab().toImage();
    const quint32 C1 = MAPI::AdjustColor(Gris, 48, 0);
    ASSERT_EQ(img.size(), QSize(80, 25));
    // Hauteur 25 : le dégradé fonce d'un pas par ligne.
    for (int y = 4; y <= 21; ++y)
        EXPECT_EQ(img.pixel(40, y), Adj(C1, -y)) << "ligne " << y;
    EXPECT_EQ(img.pixel(40, 0), Bleu);
    EXPECT_EQ(img.pixel(0, 12), Bleu);
    EXPECT_EQ(img.pixel(79, 12), Bleu);
    EXPECT_EQ(img.pixel(40, 24), Bleu);
    EXPECT_EQ(img.pixel(2, 1), Bleu);
    EXPECT_EQ(img.pixel(77, 23), Bleu);
    EXPECT_EQ(img.pixel(40, 1), Adj(C1, 16));
    EXPECT_EQ(img.pixel(40, 2), Adj(C1, 10));
    EXPECT_EQ(img.pixel(40, 23), Adj(C1, -48));
    EXPECT_EQ(img.pixel(40, 22), Adj(C1, -32));
    EXPECT_EQ(img.pixel(78, 12), Adj(C1, -36));
    EXPECT_EQ(img.pixel(77, 12), Adj(C1, -24));
    EXPECT_EQ(img.pixel(1, 12), Adj(C1, -5));
    EXPECT_EQ(img.pixel(2, 12), Adj(C1, -10));
    // Les coins : 36 points hors de la forme du bouton.
    const QRegion forme = b.bouton->mask();
    for (QPoint p :
         {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(1, 1), QPoint(79, 0), QPoint(76, 0),
          QPoint(78, 1), QPoint(0, 24), QPoint(1, 23), QPoint(79, 24), QPoint(79, 21)})
        EXPECT_FALSE(forme.contains(p)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(4, 0), QPoint(0, 4), QPoint(2, 1), QPoint(40, 12), QPoint(75, 24)})
        EXPECT_TRUE(forme.contains(p)) << p.x() << "," << p.y();
    // Le parent se voit à travers les coins.
    b.fenetre.setStyleSheet(QStringLiteral("background: rgb(10, 200, 30)"));
    const QImage tout = b.fenetre.grab().toImage();
    EXPECT_EQ(tout.pixel(20, 20), qRgb(10, 200, 30));
    EXPECT_EQ(tout.pixel(24, 20), Bleu);
}

TEST(Bouton, AspectsSurvoleParDefautEnfonce) {
    Banc b({{QStringLiteral("BackColor"), Gris}, {QStringLiteral("Caption"), QString()}});
    struct Cas {
        bool survole, parDefaut;
        QRgb boite, bas, haut, haut2, cote;
    };
    for (const Cas c : {Cas{true, false, qRgb(255, 178, 49), qRgb(231, 150, 0), qRgb(255, 243, 206),
                            qRgb(255, 219, 140), qRgb(255, 203, 107)},
                        Cas{false, true, qRgb(140, 174, 231), qRgb(107, 130, 239),
                            qRgb(206, 231, 255), qRgb(189, 215, 247), qRgb(181, 209, 240)}}) {
        // Survol annoncé par le sous-classeur du bouton ; défaut, par le conteneur.
        b.message(c.survole ? WM_MOUSEHOVER : WM_MOUSELEAVE, 40, 12);
        AfficherEnDefaut(b.bouton, c.parDefaut);
        const QImage img = b.bouton->grab().toImage();
        EXPECT_EQ(img.pixel(1, 12), c.boite);
        EXPECT_EQ(img.pixel(40, 22), c.boite);
        EXPECT_EQ(img.pixel(40, 23), c.bas);
        EXPECT_EQ(img.pixel(40, 1), c.haut);
        EXPECT_EQ(img.pixel(40, 2), c.haut2);
        EXPECT_EQ(img.pixel(2, 12), c.cote);
        EXPECT_EQ(img.pixel(77, 12), c.cote);
    }
    // Enfoncé : dégradé inversé, le plus sombre en haut, C2 en bas.
    b.message(WM_MOUSELEAVE, 0, 0);
    AfficherEnDefaut(b.bouton, false);
    b.message(WM_LBUTTONDOWN, 40, 12);
    const QImage img = b.bouton->grab().toImage();
    const quint32 C2 = MAPI::AdjustColor(MAPI::AdjustColor(Gris, 48, 0), -32, 0);
    for (int y = 4; y <= 20; ++y)
        EXPECT_EQ(img.pixel(40, y), Adj(C2, -(25 - y))) << "ligne " << y;
    EXPECT_EQ(img.pixel(40, 1), Adj(C2, -32));
    EXPECT_EQ(img.pixel(77, 12), Rgb(MAPI::AdjustColor(Gris, 48, 0)));
}

TEST(Bouton, RectangleDeFocus) {
    Banc b({{QStringLiteral("BackColor"), Gris}, {QStringLiteral("Caption"), QString()}});
    const QImage sans = b.bouton->grab().toImage();
    b.bouton->setFocus();
    ASSERT_TRUE(b.bouton->hasFocus());
    const QImage avec = b.bouton->grab().toImage();
    EXPECT_EQ(avec.pixel(4, 4), sans.pixel(4, 4) ^ 0x00FFFFFFu);
    EXPECT_EQ(avec.pixel(5, 4), sans.pixel(5, 4));
    EXPECT_EQ(avec.pixel(74, 20), sans.pixel(74, 20) ^ 0x00FFFFFFu);
    EXPECT_EQ(avec.pixel(75, 20), sans.pixel(75, 20));
    EXPECT_EQ(avec.pixel(3, 3), sans.pixel(3, 3));
}

TEST(Bouton, FaceBlancheResteVisible) {
    Banc b({{QStringLiteral("BackColor"), 0xFFFFFFu}});
    EXPECT_TRUE(b.bouton->mask().contains(QPoint(40, 12)));
    EXPECT_EQ(b.fenetre.childAt(60, 32), b.bouton);
}

TEST(Bouton, EntreeEtEchapDansUnDialogue) {
    QDialog d;
    d.resize(300, 100);
    auto* saisie = new QLineEdit(&d);
    auto* ok = qobject_cast<GXPCmdButton*>(Kelmor::create(
        QStringLiteral("Kelmor.GXPCmdButton"), &d,
        SacProprietes({{QStringLiteral("Default"), true}}), QStringLiteral("Bt_Ok")));
    auto* annuler = qobject_cast<GXPCmdButton*>(Kelmor::create(
        QStringLiteral("Kelmor.GXPCmdButton"), &d,
        SacProprietes({{QStringLiteral("cancel"), true}}), QStringLiteral("Bt_Annuler")));
    ok->move(0, 40);
    annuler->move(100, 40);
    QStringList journal;
    QObject::connect(ok, &GXPCmdButton::Click, [&] { journal << QStringLiteral("Ok"); });
    QObject::connect(annuler, &GXPCmdButton::Click, [&] { journal << QStringLiteral("Annuler"); });
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    saisie->setFocus();
    QCoreApplication::processEvents(); // l'aspect suit le focus au prochain tour de boucle
    EXPECT_TRUE(ParDefaut(ok));
    QTest::keyClick(saisie, Qt::Key_Return);
    QTest::keyClick(saisie, Qt::Key_Escape);
    EXPECT_EQ(journal, QStringList({"Ok", "Annuler"}));
    EXPECT_TRUE(d.isVisible()); // Échap n'a pas fermé le dialogue de lui-même
    // Le bouton qui a le focus prend l'aspect et le rôle du défaut.
    annuler->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ParDefaut(annuler));
    EXPECT_FALSE(ParDefaut(ok));
    QTest::keyClick(annuler, Qt::Key_Return);
    EXPECT_EQ(journal.last(), QStringLiteral("Annuler"));
    EXPECT_EQ(ok->Caption(), QStringLiteral("Bt_Ok")); // libellé par défaut : le nom du contrôle
}

TEST(Bouton, EnConceptionUnSeulDefaut) {
    QWidget f;
    f.setProperty("UserMode", false);
    auto* a =
        qobject_cast<GXPCmdButton*>(Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &f));
    auto* b =
        qobject_cast<GXPCmdButton*>(Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &f));
    EXPECT_FALSE(Outils::Accrochee(a)); // pas de sous-classement en conception
    a->setProperty("DisplayAsDefault", true);
    f.show();
    EXPECT_TRUE(ParDefaut(a));
    b->setProperty("DisplayAsDefault", true);
    b->hide();
    b->show();
    EXPECT_TRUE(ParDefaut(b));
    EXPECT_FALSE(ParDefaut(a));
}

TEST(Bouton, PointeurMainEtPersistance) {
    QWidget f;
    f.setFont(PoliceFixe());
    SacProprietes sac({{QStringLiteral("CAPTION"), QStringLiteral("&Départ")},
                       {QStringLiteral("handpointer"), true},
                       {QStringLiteral("BackColor"), 65280u}});
    auto* main =
        qobject_cast<GXPCmdButton*>(Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &f, sac));
    auto* autre = qobject_cast<GXPCmdButton*>(
        Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &f, SacProprietes()));
    f.show();
    EXPECT_EQ(main->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(autre->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(main->Caption(), QStringLiteral("&Départ"));
    EXPECT_EQ(main->property("BackColor").value<quint32>(), 65280u);
    const SacProprietes ecrit = Kelmor::proprietes(main);
    EXPECT_EQ(ecrit.cles(), QStringList({"BackColor", "Caption", "HandPointer"}));
    EXPECT_TRUE(Kelmor::proprietes(autre).cles().isEmpty());
    // Écritures tardives, par nom, comme le programme de chronométrage.
    int clics = 0;
    QObject::connect(main, &GXPCmdButton::Click, [&] { ++clics; });
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(clics, 1);
    main->setProperty("Caption", QStringLiteral("Arrêt")); // sans touche d'accès
    QTest::keyClick(&f, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(clics, 1);
    main->setProperty("Enabled", false);
    EXPECT_FALSE(main->isEnabled());
}

using Outils::Etendue;

TEST(Bouton, LibelleCentreSouligneEtDecalQuandEnfonce) {
    Banc b({{QStringLiteral("BackColor"), Gris},
            {QStringLiteral("Caption"), QStringLiteral("&IIII")},
            {QStringLiteral("EnabledForeColor"), 0x0000FFu}});
    const QRgb rouge = qRgb(255, 0, 0);
    const QRect texte = Etendue(b.bouton->grab().toImage(), rouge);
    ASSERT_FALSE(texte.isEmpty());
    const QFontMetrics fm(PoliceFixe());
    const int haut = int(std::nearbyint((25 - fm.height()) / 2.0));
    EXPECT_GE(texte.top(), haut);
    EXPECT_LT(texte.bottom(), haut + fm.height());
    EXPECT_GT(texte.bottom(),
              haut + fm.ascent() - 1); // le soulignement passe sous la ligne de base
    // Centré : le soulignement de la première lettre part du bord gauche du texte.
    const int largeur = fm.horizontalAdvance(QStringLiteral("IIII"));
    EXPECT_NEAR(texte.left(), (80 - largeur) / 2.0, 1.0);
    b.message(WM_LBUTTONDOWN, 40, 12);
    EXPECT_EQ(Etendue(b.bouton->grab().toImage(), rouge), texte.translated(1, 1));
    b.message(WM_LBUTTONUP, 40, 12);
    b.bouton->SetEnabled(false);
    const QImage inactif = b.bouton->grab().toImage();
    EXPECT_TRUE(Etendue(inactif, rouge).isEmpty());
    // La légende inactive est de la couleur DisabledForeColor, telle que l'appelant l'a choisie,
    // même peu lisible sur cette face : la propriété est la couleur de la légende.
    EXPECT_FALSE(Etendue(inactif, Rgb(GXPCmdButton::DefautDisabledForeColor)).isEmpty());
    b.bouton->SetDisabledForeColor(0xFFFFFF);
    EXPECT_FALSE(Etendue(b.bouton->grab().toImage(), Rgb(0xFFFFFF)).isEmpty());
}

TEST(Bouton, SurvolALaSouris) {
    Banc b;
    // Deux points : Qt ignore un mouvement vers la position où le pointeur est déjà.
    QTest::mouseMove(b.bouton, QPoint(30, 10));
    QTest::mouseMove(b.bouton, QPoint(40, 12));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Survole(b.bouton); }, 1000));
    // La sortie, comme le système de fenêtres l'annonce quand le pointeur quitte le bouton.
    QEvent sortie(QEvent::Leave);
    QCoreApplication::sendEvent(b.bouton, &sortie);
    EXPECT_FALSE(Survole(b.bouton));
}

TEST(Bouton, FlechesDeplacentLeFocus) {
    Banc b;
    auto* second =
        Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &b.fenetre, SacProprietes());
    second->move(110, 20);
    second->show();
    QApplication::setActiveWindow(&b.fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b.fenetre));
    b.bouton->setFocus();
    QTest::keyClick(b.bouton, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_TRUE(b.bouton->hasFocus());
    // Perdre le focus relâche la face.
    QTest::keyPress(b.bouton, Qt::Key_Space);
    EXPECT_TRUE(Enfonce(b.bouton));
    second->setFocus();
    EXPECT_FALSE(Enfonce(b.bouton));
}

TEST(Bouton, CadreDetruitAvecLeFocusSurUnDeSesBoutons) {
    // Le focus quitte le bouton pendant que le cadre détruit ses enfants : la fenêtre ne doit pas
    // être parcourue à ce moment-là (ses enfants y sont à moitié détruits).
    QDialog d;
    auto* saisie = new QLineEdit(&d);
    auto* cadre = new QFrame(&d);
    new QLineEdit(cadre);
    auto* ok = qobject_cast<GXPCmdButton*>(Kelmor::create(
        QStringLiteral("Kelmor.GXPCmdButton"), cadre,
        SacProprietes({{QStringLiteral("Default"), true}}), QStringLiteral("Bt_Ok")));
    Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), cadre,
                   SacProprietes({{QStringLiteral("Cancel"), true}}), QStringLiteral("Bt_Annuler"));
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    ok->setFocus();
    QCoreApplication::processEvents();
    delete cadre;
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(saisie, nullptr);
}
