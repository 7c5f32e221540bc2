// Barre de progression : bornes, cache, pavés, bande, dégradé, texte, souris, persistance.
#include "Kelmor.h"
#include "Outils.h"
#include "controls/GProgressBar/GProgressBar.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Outils::Rgb;

// Les parties de la barre, par leur nom : surface, cache de la partie restante, étiquettes.
QWidget* Surface(GProgressBar* b) {
    return b->findChild<QWidget*>(QStringLiteral("surface"));
}
QWidget* PicProgress(GProgressBar* b) {
    return b->findChild<QWidget*>(QStringLiteral("picProgress"));
}
QLabel* LblValue(GProgressBar* b) {
    return b->findChild<QLabel*>(QStringLiteral("lblValue"));
}
QLabel* LblValue2(GProgressBar* b) {
    return b->findChild<QLabel*>(QStringLiteral("lblValue2"));
}

constexpr quint32 Fond = 0xE0E0E0u;
constexpr quint32 Encre = 0x800000u;

// Barre de 202 x 22 avec bordure : surface de 200 x 20.
struct Banc {
    QWidget fenetre;
    GProgressBar* barre;
    explicit Banc(QVariantMap proprietes = {}, QSize taille = QSize(202, 22)) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        fenetre.setFont(f);
        proprietes.insert(QStringLiteral("ProgressBackColor"), Fond);
        proprietes.insert(QStringLiteral("ProgressForeColor"), Encre);
        barre = qobject_cast<GProgressBar*>(
            Kelmor::create(QStringLiteral("Kelmor.GProgressBar"), &fenetre, proprietes));
        barre->resize(taille);
        fenetre.resize(300, 300);
        fenetre.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    }
    QImage surface() {
        // Le cache couvre la partie non faite : on regarde la partie faite seule.
        PicProgress(barre)->hide();
        const QImage img = Surface(barre)->grab().toImage();
        PicProgress(barre)->show();
        return img;
    }
};

} // namespace

TEST(Barre, Bornes) {
    Banc b;
    auto* p = b.barre;
    p->SetValue(150);
    EXPECT_EQ(p->Value(), 100);
    p->SetValue(-3);
    EXPECT_EQ(p->Value(), 0);
    p->SetValue(25);
    p->SetMax(10);
    EXPECT_EQ(p->Max(), 10);
    EXPECT_EQ(p->Value(), 10);
    p->SetMax(100);
    p->SetMin(100); // pas sous Max : ignoré
    EXPECT_EQ(p->Min(), 0);
    p->SetMax(0); // pas au-dessus de Min : ignoré
    EXPECT_EQ(p->Max(), 100);
    p->SetMin(20);
    EXPECT_EQ(p->Value(), 20);
    p->SetProgressBlockWidth(-4);
    EXPECT_EQ(p->ProgressBlockWidth(), 0);
}

TEST(Barre, CacheEtTexte) {
    Banc b({{QStringLiteral("ValuePrefix"), QStringLiteral("Fait : ")},
            {QStringLiteral("valuesuffix"), QStringLiteral(" %")}});
    b.barre->SetValue(25);
    EXPECT_EQ(PicProgress(b.barre)->x(), 50);
    EXPECT_EQ(PicProgress(b.barre)->size(), QSize(200, 20));
    EXPECT_EQ(LblValue(b.barre)->text(), QStringLiteral("Fait : 25 %"));
    EXPECT_EQ(LblValue2(b.barre)->text(), LblValue(b.barre)->text());
    // Les deux étiquettes au même endroit de l'écran.
    EXPECT_EQ(LblValue2(b.barre)->mapToGlobal(QPoint(0, 0)),
              LblValue(b.barre)->mapToGlobal(QPoint(0, 0)));
    const QLabel* l = LblValue(b.barre);
    EXPECT_EQ(l->x(), int(std::nearbyint((200 - l->width()) / 2.0)));
    b.barre->SetValue(100);
    EXPECT_EQ(PicProgress(b.barre)->x(), 200);
    // Le reste se voit en couleur restante, à droite du cache.
    b.barre->SetProgressRemainColor(0x0000FFu);
    b.barre->SetShowValue(false);
    b.barre->SetValue(50);
    const QImage img = Surface(b.barre)->grab().toImage();
    EXPECT_EQ(img.pixel(150, 10), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(18, 10), Rgb(Encre));
}

TEST(Barre, ValeurAvecSeparateurRegional) {
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    Banc b;
    b.barre->SetValue(12.5f);
    EXPECT_EQ(LblValue(b.barre)->text(), QStringLiteral("12,5"));
    b.barre->SetMax(5000);
    b.barre->SetValue(1500);
    EXPECT_EQ(LblValue(b.barre)->text(), QStringLiteral("1500"));
    QLocale::setDefault(avant);
}

TEST(Barre, PavesHorizontaux) {
    Banc b;
    const QImage img = b.surface();
    for (int x : {1, 15, 18, 32, 35, 49, 188, 199})
        EXPECT_EQ(img.pixel(x, 10), Rgb(Encre)) << x;
    for (int x : {0, 16, 17, 33, 34, 186, 187})
        EXPECT_EQ(img.pixel(x, 10), Rgb(Fond)) << x;
    EXPECT_EQ(img.pixel(5, 0), Rgb(Fond));
    EXPECT_EQ(img.pixel(5, 1), Rgb(Encre));
    EXPECT_EQ(img.pixel(5, 18), Rgb(Encre));
    EXPECT_EQ(img.pixel(5, 19), Rgb(Fond));
}

TEST(Barre, VerticaleDepuisLeBas) {
    Banc b({{QStringLiteral("Orientation"), 1}, {QStringLiteral("Value"), 25}}, QSize(22, 102));
    const QImage img = b.surface();
    ASSERT_EQ(img.size(), QSize(20, 100));
    for (int y : {99, 85, 82, 68})
        EXPECT_EQ(img.pixel(10, y), Rgb(Encre)) << y;
    for (int y : {84, 83, 67})
        EXPECT_EQ(img.pixel(10, y), Rgb(Fond)) << y;
    EXPECT_EQ(PicProgress(b.barre)->y(), -25); // le cache remonte
    // Dégradé : la couleur de départ en bas, celle d'arrivée en haut.
    b.barre->SetGradientFromColor(0x00FF00u);
    b.barre->SetGradientToColor(0x0000FFu);
    b.barre->SetUseGradientColors(true);
    const QImage g = b.surface();
    EXPECT_EQ(g.pixel(10, 99),
              qRgb(3, 252, 0)); // la ligne SH, hors de la surface, a pris le premier pas
    EXPECT_EQ(g.pixel(10, 0), qRgb(255, 0, 0));
}

TEST(Barre, DegradeEtRetourAuxPaves) {
    Banc b({{QStringLiteral("UseGradientColors"), true}});
    const QImage g = b.surface();
    // Du vert (à gauche) au rouge (à droite), un pas de 255/200 par colonne.
    EXPECT_EQ(g.pixel(0, 5), qRgb(0, 255, 0));
    EXPECT_EQ(g.pixel(100, 5), qRgb(128, 127, 0));
    EXPECT_EQ(g.pixel(199, 5), qRgb(254, 1, 0));
    EXPECT_EQ(g.pixel(16, 0), g.pixel(16, 10)); // pas de pavés
    QStringList annonces;
    QObject::connect(b.barre, &GProgressBar::PropertyChanged,
                     [&](const QString& c) { annonces << c; });
    b.barre->SetUseGradientColors(false);
    EXPECT_TRUE(annonces.contains(QStringLiteral("Scrolling")));
    const QImage p = b.surface();
    EXPECT_EQ(p.pixel(1, 10), Rgb(Encre));
    EXPECT_EQ(p.pixel(16, 10), Rgb(Fond));
    // Bande pleine.
    b.barre->SetScrolling(GProgressBar::Lisse);
    const QImage l = b.surface();
    EXPECT_EQ(l.pixel(0, 0), Rgb(Encre));
    EXPECT_EQ(l.pixel(16, 10), Rgb(Encre));
    EXPECT_EQ(l.pixel(199, 19), Rgb(Encre));
}

TEST(Barre, Souris) {
    Banc b;
    QStringList journal;
    QList<QPointF> positions;
    QObject::connect(b.barre, &GProgressBar::MouseDown,
                     [&](qint16& bouton, qint16&, float& x, float& y) {
                         journal << QStringLiteral("MouseDown %1").arg(bouton);
                         positions << QPointF(x, y);
                     });
    QObject::connect(b.barre, &GProgressBar::MouseUp, [&](qint16&, qint16&, float&, float&) {
        journal << QStringLiteral("MouseUp");
    });
    QObject::connect(b.barre, &GProgressBar::Click, [&] { journal << QStringLiteral("Click"); });
    b.barre->SetShowValue(false);
    QTest::mouseClick(Surface(b.barre), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(journal, QStringList({"MouseDown 1", "MouseUp", "Click"}));
    QTest::mouseClick(PicProgress(b.barre), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(positions.last(), QPointF(PicProgress(b.barre)->x() + 10 + 1, 5));
    b.barre->SetShowValue(true);
    QTest::mouseClick(LblValue(b.barre), Qt::LeftButton, {}, QPoint(2, 3));
    EXPECT_EQ(positions.last(), QPointF(LblValue(b.barre)->x() + 2, LblValue(b.barre)->y() + 3));
    EXPECT_EQ(journal.count(QStringLiteral("Click")), 3);
}

TEST(Barre, Persistance) {
    Banc b({{QStringLiteral("VALUE"), 150}, {QStringLiteral("Max"), 100}});
    EXPECT_EQ(b.barre->Value(), 150); // lu tel quel
    EXPECT_EQ(PicProgress(b.barre)->x(), 300);
    b.barre->SetValue(50);
    b.barre->SetValuePrefix(QStringLiteral("Classeur "));
    const SacProprietes sac = Kelmor::proprietes(b.barre);
    EXPECT_EQ(sac.cles(), QStringList({"ProgressBackColor", "ProgressForeColor", "ValuePrefix"}));
    // Propriétés posées par nom, comme le programme de chronométrage.
    b.barre->setProperty("Max", 40.0f);
    b.barre->setProperty("Value", 10.0f);
    b.barre->setProperty("Visible", false);
    EXPECT_FALSE(b.barre->isVisible());
    EXPECT_EQ(b.barre->property("Value").toFloat(), 10.0f);
}

TEST(Barre, ValeursLuesHorsDesReglesSansPanne) {
    // Min égal à Max : la barre est pleine quand la valeur les atteint, vide sinon.
    Banc egales(
        {{QStringLiteral("Min"), 50}, {QStringLiteral("Max"), 50}, {QStringLiteral("Value"), 50}});
    EXPECT_EQ(PicProgress(egales.barre)->x(), 200);
    // Une largeur de pavé négative lue du conteneur ne fait pas boucler le dessin.
    Banc negative({{QStringLiteral("ProgressBlockWidth"), -3}});
    EXPECT_EQ(negative.barre->ProgressBlockWidth(), -3);
    const QImage img = negative.surface();
    EXPECT_EQ(img.pixel(0, 10), Rgb(Encre));
    EXPECT_EQ(img.pixel(2, 10), Rgb(Encre));
}
