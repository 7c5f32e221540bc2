#include "base/Couleurs.h"
#include "base/Message.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/Cycle.h"
#include "shell/BoiteMessage.h"
#include "shell/Controles.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/VueGrille.h"
#include "tests/common/Repondeur.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Quatre courses chargées comme par l'importation : n concurrents, 50 tours, des passages.
void RemplirCourses(int concurrents, int tours) {
    Programme& p = programme();
    for (int n = 1; n <= 4; ++n) {
        p.CheminClasseur[size_t(n)] = QStringLiteral("/tmp/course%1.xls").arg(n);
        p.NomCourse[size_t(n)] = QStringLiteral("Course %1 des Alpes").arg(n);
        Course& c = p.course(n);
        c.L_NbrTours.Caption = QString::number(tours);
        c.L_NbrTourCircuitA.Caption = QString::number(tours);
        c.L_NbrTourCircuitB.Caption = QStringLiteral("0");
        c.L_TailleCircuitA.Caption = QStringLiteral("1,5");
        c.L_TailleCircuitB.Caption = QStringLiteral("1,5");
        c.setEtat(EtatCourse::EnMarche);
        GrilleConcurrents& g = c.MSFlexGrid;
        g.setRows(concurrents + 2);
        g.setCols(2 * (tours + 1) + 7);
        g.setFormatString(QStringLiteral("Place|||Dossards|Nom du coureur|Tours fait|Temps"));
        for (int r = 2; r < g.Rows(); ++r) {
            g.setTextMatrix(r, 3, QString::number(r - 1));
            g.setTextMatrix(r, 4, QStringLiteral("COUREUR %1").arg(r - 1));
            g.setTextMatrix(r, 5, QString::number(r % 7));
            g.setTextMatrix(r, 6, QStringLiteral("00:%1:00,000").arg(10 + r % 40));
            g.setTextMatrix(r, 1, CleClassement(r % 7, g.TextMatrix(r, 6)));
        }
        ClassementProvisoire(g);
        c.signalerChangement();
    }
}

} // namespace

TEST(Chronometrage, panneauxBoutonsEtFermeture) {
    ReinitialiserProgramme();
    Repondeur repondeur;
    RemplirCourses(20, 10);
    programme().course(1).MSFlexGrid.setLeftCol(7);
    Frm_Chronometrage f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Chronométrage"));
    EXPECT_TRUE(f.panneau(1)->isVisible());
    EXPECT_FALSE(f.panneau(3)->isVisible());
    EXPECT_EQ(f.panneau(2)->title(), QStringLiteral("Course 2 des Alpes"));
    EXPECT_EQ(f.bouton(1, QStringLiteral("Bt_Depart_Arret"))->property("Caption").toString(),
              QStringLiteral("Arrêt"));
    EXPECT_EQ(f.bouton(1, QStringLiteral("Bt_Depart_Arret"))->property("BackColor").toUInt(),
              Couleur::Rouge);
    // Le choix d'une course montre son panneau et marque son bouton.
    CliquerControle(f.boutonCourse(3));
    EXPECT_TRUE(f.panneau(3)->isVisible());
    EXPECT_FALSE(f.panneau(1)->isVisible());
    EXPECT_EQ(f.boutonCourse(3)->property("BackColor").toUInt(), CouleurSelection);
    EXPECT_EQ(f.boutonCourse(1)->property("BackColor").toUInt(), CouleurNormale);
    // Un champ changé par une opération est redessiné.
    programme().course(3).L_Meilleur.Caption = QStringLiteral("00:01:02,345");
    programme().course(3).signalerChangement();
    EXPECT_EQ(f.etiquette(3, QStringLiteral("L_Meilleur"))->text(), QStringLiteral("00:01:02,345"));
    // "Actualisation" décale le tableau de la course 1 de deux colonnes.
    const int gauche = programme().course(1).MSFlexGrid.LeftCol();
    CliquerControle(f.boutonActualisation());
    EXPECT_EQ(programme().course(1).MSFlexGrid.LeftCol(), gauche + 2);
    EXPECT_TRUE(repondeur.messages().isEmpty());
    // Fermer cache la fenêtre sans la détruire ; l'heure de référence revient à zéro.
    programme().HeureReferenceDecodeur = QStringLiteral("01:00:00");
    f.close();
    EXPECT_FALSE(f.isVisible());
    f.show();
    EXPECT_EQ(programme().HeureReferenceDecodeur, QStringLiteral("00:00:00"));
    EXPECT_TRUE(f.cycle().Timer1.isActive());
}

TEST(Chronometrage, ligneSousLePointeurSuitLeDefilement) {
    ReinitialiserProgramme();
    RemplirCourses(190, 50);
    Frm_Chronometrage f;
    f.resize(1200, 800);
    f.show();
    VueGrille* v = f.grille(1);
    const int h = v->hauteurLigne();
    EXPECT_EQ(v->ligneEn(QPoint(5, h / 2)), 0);
    EXPECT_EQ(v->ligneEn(QPoint(5, 2 * h + h / 2)), 2);
    v->verticalScrollBar()->setValue(10);
    // Les lignes fixes restent en haut ; les suivantes ont défilé.
    EXPECT_EQ(v->ligneEn(QPoint(5, h / 2)), 0);
    EXPECT_EQ(v->ligneEn(QPoint(5, 2 * h + h / 2)), 12);
}

namespace {

std::map<QString, QRect> Geometries(const QWidget& fenetre) {
    std::map<QString, QRect> g{{QStringLiteral("fenetre"), fenetre.geometry()}};
    for (const QWidget* w : fenetre.findChildren<QWidget*>())
        if (!w->objectName().isEmpty()) g[w->objectName()] = w->geometry();
    return g;
}

void Activer(QWidget& w) {
    w.activateWindow();
    QApplication::processEvents();
}

} // namespace

TEST(Chronometrage, uneBoiteDeMessageFermeeNeDeplaceAucunControle) {
    ReinitialiserProgramme();
    RemplirCourses(20, 10);
    Frm_Chronometrage f;
    f.show();
    Activer(f);
    // L'opérateur a réduit la fenêtre : elle est disposée à cette taille.
    f.resize(f.width() - 150, f.height() - 120);
    QApplication::processEvents();
    const QSize reduite = f.size();
    const auto avant = Geometries(f);
    ASSERT_GT(avant.size(), size_t(50));

    // La vraie boîte de message du programme, au-dessus de la fenêtre, fermée par "OK".
    InstallerBoiteMessage();
    QTimer::singleShot(0, [] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(boite, nullptr);
        boite->accept();
    });
    AfficherMessage(QStringLiteral("Chronométrage"), Boutons::Ok | Boutons::Information,
                    QStringLiteral("Essai"));
    InstallerAfficheur(nullptr);
    Activer(f);
    EXPECT_TRUE(f.isActiveWindow());
    EXPECT_EQ(Geometries(f), avant);

    // Le retour de la fenêtre principale (restée utilisable) ne la redispose pas.
    QWidget principale;
    principale.setObjectName(QStringLiteral("Frm_Transpondeur"));
    principale.show();
    Activer(principale);
    Activer(f);
    EXPECT_EQ(f.size(), reduite);

    // Le retour d'une fenêtre ouverte par-dessus la redispose, une fois le clic qui l'active
    // relâché : ses contrôles ne bougent pas sous le pointeur.
    QWidget tours;
    tours.setObjectName(QStringLiteral("Frm_Tours"));
    tours.show();
    Activer(tours);
    QTest::mousePress(f.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
    Activer(f);
    EXPECT_EQ(f.size(), reduite);
    QTest::mouseRelease(f.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.size() != reduite; }, 2000));
}

namespace {

double LuminanceRelative(QRgb c) {
    const auto canal = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(qRed(c)) + 0.7152 * canal(qGreen(c)) + 0.0722 * canal(qBlue(c));
}

// Le contraste de la couleur de légende inactive du bouton (que la bibliothèque dessine telle
// quelle) contre la face dessinée (pixel (5, 5)).
double ContrasteLegendeInactive(QWidget* bouton) {
    const QImage img = bouton->grab().toImage();
    const quint32 encre = bouton->property(Kelmor::Propriete::DisabledForeColor).toUInt();
    const QRgb e = qRgb(int(encre & 0xFF), int((encre >> 8) & 0xFF), int((encre >> 16) & 0xFF));
    const double l = LuminanceRelative(e), face = LuminanceRelative(img.pixel(5, 5));
    return (std::max(l, face) + 0.05) / (std::min(l, face) + 0.05);
}

} // namespace

// La légende d'un bouton inactif du programme se lit sur sa couleur (vert, rouge, magenta, cyan des
// panneaux, bleu clair et jaune des boutons de course, gris) : le programme choisit sa couleur de
// légende inactive, la bibliothèque la dessine telle quelle.
TEST(Chronometrage, legendeDesBoutonsInactifsLisibleSurLeurCouleur) {
    ReinitialiserProgramme();
    QFont police = QApplication::font();
    police.setPointSize(8);
    QWidget fenetre;
    for (const quint32 couleur :
         {quint32(Couleur::Vert), quint32(Couleur::Rouge), quint32(Couleur::Magenta),
          quint32(Couleur::Cyan), quint32(CouleurNormale), quint32(CouleurSelection), 0xC0C0C0u}) {
        SCOPED_TRACE(couleur);
        QWidget* b =
            CreerBoutonCommande(&fenetre, QStringLiteral("Essai"), QStringLiteral("Arrêt"));
        ASSERT_NE(b, nullptr);
        b->setFont(police);
        b->setGeometry(20, 20, 90, 27);
        b->setProperty(Kelmor::Propriete::BackColor, QVariant::fromValue(couleur));
        FixerActif(b, false);
        EXPECT_GE(ContrasteLegendeInactive(b), 4.5);
    }
    // Dans la fenêtre : « Arrêt » d'une course suspendue, « Suspendre » d'une course arrêtée.
    programme().course(1).setEtat(EtatCourse::Suspendue);
    Frm_Chronometrage f;
    f.show();
    QWidget* arret = f.bouton(1, QStringLiteral("Bt_Depart_Arret"));
    EXPECT_FALSE(Actif(arret));
    EXPECT_GE(ContrasteLegendeInactive(arret), 4.5);
    programme().course(1).setEtat(EtatCourse::Arretee);
    programme().course(1).signalerChangement();
    EXPECT_GE(ContrasteLegendeInactive(f.bouton(1, QStringLiteral("Bt_Suspendre"))), 4.5);
}
