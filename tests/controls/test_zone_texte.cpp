// Zone de saisie avec légende : filtre des caractères, nettoyage du collage, légende, boîtes de
// plusieurs lignes, couleurs de focus, coins arrondis, persistance.
#include "Kelmor.h"
#include "Outils.h"
#include "controls/GTextBox/GTextBox.h"
#include "controls/commun/GSubClasser.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Banc {
    QWidget fenetre;
    GTextBox* zone;
    QList<qint16> refusees;
    explicit Banc(QVariantMap proprietes = {}) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        fenetre.setFont(f);
        fenetre.resize(300, 200);
        if (!proprietes.contains(QStringLiteral("Text"))) proprietes.insert("Text", QString());
        zone = qobject_cast<GTextBox*>(Kelmor::create(QStringLiteral("Kelmor.GTextBox"), &fenetre,
                                                      proprietes, QStringLiteral("T_Nom")));
        zone->setGeometry(10, 10, 169, 25);
        QObject::connect(zone, &GTextBox::ForbidKey, [this](qint16 k) { refusees << k; });
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    }
    QWidget* boite(int i) { return zone->findChild<QWidget*>(QStringLiteral("TextB%1").arg(i)); }
    void taper(const QString& texte) {
        QWidget* b = boite(0);
        b->setFocus();
        QTest::keyClicks(b, texte);
    }
    void coller(const QString& texte) {
        QGuiApplication::clipboard()->setText(texte);
        boite(0)->setFocus();
        QTest::keyClick(boite(0), Qt::Key_V, Qt::ControlModifier);
    }
};

} // namespace

TEST(ZoneTexte, FiltreDesCaracteresTapes) {
    Banc chiffres({{"CarPermis", QStringLiteral("0123456789")}});
    chiffres.taper(QStringLiteral("4a2"));
    EXPECT_EQ(chiffres.zone->Text(), QStringLiteral("42"));
    EXPECT_EQ(chiffres.refusees, QList<qint16>({97}));
    QTest::keyClick(chiffres.boite(0), Qt::Key_Backspace); // jamais filtrée
    EXPECT_EQ(chiffres.zone->Text(), QStringLiteral("4"));
    int entrees = 0;
    QObject::connect(chiffres.zone, &GTextBox::KeyPress, [&](qint16& k) { entrees += k == 13; });
    QTest::keyClick(chiffres.boite(0), Qt::Key_Return);
    EXPECT_EQ(entrees, 1);
    EXPECT_EQ(chiffres.refusees.size(), 1);

    Banc interdit({{"CarInterdits", QStringLiteral("a")}});
    interdit.taper(QStringLiteral("bAa"));
    EXPECT_EQ(interdit.zone->Text(), QStringLiteral("b")); // la casse ne compte pas
    EXPECT_EQ(interdit.refusees, QList<qint16>({65, 97}));

    // Le conteneur change la touche dans KeyPress : c'est elle qui est tapée.
    Banc majuscules;
    QObject::connect(majuscules.zone, &GTextBox::KeyPress, [](qint16& k) {
        if (k >= 'a' && k <= 'z') k = qint16(k - 32);
    });
    majuscules.taper(QStringLiteral("ok"));
    EXPECT_EQ(majuscules.zone->Text(), QStringLiteral("OK"));
}

TEST(ZoneTexte, NettoyageDuCollage) {
    Banc b({{"CarInterdits", QStringLiteral("x")}});
    b.coller(QStringLiteral("xyzXY"));
    EXPECT_EQ(b.zone->Text(), QStringLiteral("yzY"));
    // Interdits d'abord : les permis ne servent au collage que sans interdits.
    Banc deux({{"CarPermis", QStringLiteral("abc")}, {"CarInterdits", QStringLiteral("x")}});
    deux.coller(QStringLiteral("z"));
    EXPECT_EQ(deux.zone->Text(), QStringLiteral("z"));
    deux.taper(QStringLiteral("z"));
    EXPECT_EQ(deux.zone->Text(), QStringLiteral("z"));
    Banc permis({{"CarPermis", QStringLiteral("0123456789")}});
    permis.coller(QStringLiteral("12 34-5"));
    EXPECT_EQ(permis.zone->Text(), QStringLiteral("12345"));
    // La méthode Paste passe par le même chemin.
    Banc methode({{"CarInterdits", QStringLiteral("-")}});
    QGuiApplication::clipboard()->setText(QStringLiteral("06-12-34"));
    methode.zone->Paste();
    EXPECT_EQ(methode.zone->Text(), QStringLiteral("061234"));
}

TEST(ZoneTexte, LegendeEtDecalageDuTexte) {
    Banc b({{"BorderColor", 0x0000FFu}});
    EXPECT_EQ(b.boite(0)->x(), 2);
    b.zone->SetLegende(QStringLiteral("Nom"));
    EXPECT_TRUE(b.zone->MontrerLegende());
    const int W = QFontMetrics(b.fenetre.font()).horizontalAdvance(QStringLiteral("NomAz"));
    EXPECT_EQ(b.boite(0)->x(), W + 1);
    const QImage img = b.zone->grab().toImage();
    EXPECT_EQ(img.pixel(W, 12), qRgb(255, 0, 0)); // le trait de la légende
    const quint32 teinte = MAPI::AdjustColor(GTextBox::Surlignage, 176, 1);
    EXPECT_EQ(img.pixel(2, 2), Outils::Rgb(teinte));
    EXPECT_EQ(img.pixel(0, 12), qRgb(255, 0, 0)); // le cadre
    b.zone->SetLegende(QString());
    EXPECT_FALSE(b.zone->MontrerLegende());
    EXPECT_EQ(b.boite(0)->x(), 2);
    // Largeur fixe : LargeurLegende + 13.
    b.zone->SetTailleAutoLegende(false);
    b.zone->SetLegende(QStringLiteral("Nom"));
    EXPECT_EQ(b.boite(0)->x(), 30 + 13);
}

TEST(ZoneTexte, PlusieursLignesEtBarres) {
    Banc b({{"Text", QStringLiteral("Une ligne")}});
    b.zone->SetScrollBars(GTextBox::Vertical);
    b.zone->SetMultiLigne(true);
    auto* deux = qobject_cast<QPlainTextEdit*>(b.boite(2));
    EXPECT_TRUE(deux->isVisible());
    EXPECT_FALSE(b.boite(0)->isVisible());
    EXPECT_EQ(deux->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(b.zone->Text(), QStringLiteral("Une ligne")); // le texte suit
    b.zone->SetMultiLigne(false);
    b.zone->SetScrollBars(GTextBox::Horizontal);
    b.zone->SetMultiLigne(true);
    auto* une = qobject_cast<QPlainTextEdit*>(b.boite(1));
    EXPECT_TRUE(une->isVisible());
    EXPECT_EQ(une->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(une->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(b.zone->Text(), QStringLiteral("Une ligne"));
    EXPECT_EQ(b.zone->hwnd(), HwndDe(une));
    EXPECT_EQ(une->y(), 3);
    EXPECT_EQ(une->height(), 25 - 4);
}

TEST(ZoneTexte, CouleursDeFocusEtChampObligatoire) {
    Banc b({{"MontrerFocus", true}, {"Obligatoire", true}, {"BackColor", 0xFFFFFFu}});
    auto fond = [&] { return b.boite(0)->palette().color(QPalette::Base); };
    const QColor bulle = MAPI::VersQColor(GTextBox::FondBulle);
    b.boite(0)->clearFocus();
    EXPECT_EQ(fond(), bulle);
    b.boite(0)->setFocus();
    EXPECT_EQ(fond(), QColor(255, 230, 255));
    EXPECT_EQ(b.zone->grab().toImage().pixel(1, 12), qRgb(255, 230, 255));
    b.boite(0)->clearFocus();
    EXPECT_EQ(fond(), bulle);
    b.zone->SetObligatoire(false);
    EXPECT_EQ(fond(), QColor(255, 255, 255));
}

TEST(ZoneTexte, SelectionAuFocusEtMaxMin) {
    Banc b({{"Text", QStringLiteral("Dupont")}});
    b.boite(0)->setFocus();
    EXPECT_EQ(static_cast<QLineEdit*>(b.boite(0))->selectedText(), QStringLiteral("Dupont"));
    b.zone->SelectText(1, 3); // le second nombre est la fin
    EXPECT_EQ(static_cast<QLineEdit*>(b.boite(0))->selectedText(), QStringLiteral("up"));
    EXPECT_EQ(b.zone->Max(3, 7).toInt(), 7);
    EXPECT_EQ(b.zone->Min(3, 7).toInt(), 3);
}

TEST(ZoneTexte, CoinsArrondis) {
    Banc b({{"Rond", true}});
    const QRegion forme = b.zone->mask();
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(1, 1), QPoint(168, 0),
                           QPoint(167, 1), QPoint(0, 24), QPoint(168, 24), QPoint(168, 21)})
        EXPECT_FALSE(forme.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(4, 0), QPoint(2, 1), QPoint(84, 12)})
        EXPECT_TRUE(forme.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(forme, QRegion(0, 0, 169, 25).subtracted(QRegion(0, 0, 169, 25).subtracted(forme)));
    EXPECT_EQ(169 * 25 - 32, [&] {
        int n = 0;
        for (const QRect& r : forme)
            n += r.width() * r.height();
        return n;
    }());
}

TEST(ZoneTexte, Persistance) {
    Banc b({{"Legende", QStringLiteral("Nom")},
            {"carpermis", QStringLiteral("abc")},
            {"Text", QStringLiteral("abc")},
            {"Alignment", 2}});
    EXPECT_EQ(b.zone->Alignment(), GTextBox::Centre);
    EXPECT_EQ(Kelmor::proprietes(b.zone).cles(),
              QStringList({"Alignment", "CarPermis", "Legende", "MontrerLegende", "Text"}));
    QWidget f;
    auto* neuve = Kelmor::create(QStringLiteral("Kelmor.GTextBox"), &f);
    EXPECT_EQ(neuve->property("Text").toString(), QStringLiteral("GTextBox"));
    EXPECT_TRUE(Kelmor::proprietes(neuve).cles().isEmpty());
    EXPECT_EQ(neuve->size(), QSize(169, 25));
}
