// Le menu du panneau de commande d'une course (clic droit hors du tableau) : résultats en PDF à
// côté du classeur, publication sur le réseau lancée et arrêtée. Le clic droit sur le tableau
// reste à l'ajustement des tours : il n'ouvre pas ce menu.
#include "publication/Publication.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/VueGrille.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>

namespace {

QMenu* MenuOuvert() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
    return nullptr;
}

void ClicDroit(QWidget* w) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

QAction* Action(QMenu* m, const QString& debut) {
    for (QAction* a : m->actions())
        if (a->text().startsWith(debut)) return a;
    return nullptr;
}

} // namespace

TEST_F(BancLiaison, MenuDuPanneauDeCommande) {
    PreparerCourse(1, {QStringLiteral("000255")});
    programme().CheminClasseur[1] = QDir(dossier()).filePath(QStringLiteral("Course A.xls"));
    programme().NomCourse[1] = QStringLiteral("Course A");
    programme().course(1).MSFlexGrid.setTextMatrix(2, 3, QStringLiteral("7"));
    ReglagesPublication reglages;
    reglages.port = 0;
    reglages.site.dossier = QDir(dossier()).filePath(QStringLiteral("site"));
    Publication publication(programme(), reglages);
    Frm_Chronometrage f;
    f.setPublication(&publication);
    f.show();

    // Le tableau n'ouvre pas le menu.
    ClicDroit(f.grille(1)->viewport());
    EXPECT_EQ(MenuOuvert(), nullptr);

    QWidget* panneau = f.findChild<QGroupBox*>(QStringLiteral("F_Tours1"));
    ASSERT_TRUE(panneau);
    ClicDroit(panneau);
    QMenu* menu = MenuOuvert();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("MenuPanneau1"));

    // Les résultats en PDF, à côté du classeur.
    Action(menu, QStringLiteral("Résultats de la course en PDF"))->trigger();
    menu->close();
    ASSERT_EQ(repondeur.messages().size(), 1);
    const QString texte = repondeur.messages().last().texte;
    ASSERT_TRUE(texte.startsWith(QStringLiteral("Résultats enregistrés dans ")))
        << texte.toStdString();
    const QString pdf = texte.mid(QStringLiteral("Résultats enregistrés dans ").size());
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(dossier()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QStringLiteral("Course_A-resultats-")));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // La publication : lancée, son adresse dite et rappelée dans le menu, puis arrêtée.
    QMenu* second = f.menuPanneau(1);
    QAction* reseau = Action(second, QStringLiteral("Publier les résultats sur le réseau"));
    ASSERT_TRUE(reseau && reseau->isCheckable() && !reseau->isChecked());
    reseau->trigger();
    ASSERT_TRUE(publication.enService());
    EXPECT_TRUE(repondeur.messages().last().texte.endsWith(publication.adresse()));
    EXPECT_TRUE(publication.adresse().startsWith(QStringLiteral("http://127.0.0.1:")));
    delete second;
    // L'adresse et son code QR dans la fenêtre, lisible par un lecteur ordinaire (zbarimg) ;
    // la barre des courses s'agrandit, les panneaux restent dessous.
    QWidget* bandeau = f.bandeauPublication();
    ASSERT_TRUE(bandeau);
    EXPECT_TRUE(bandeau->isVisible());
    auto* adresse = bandeau->findChild<QLabel*>(QStringLiteral("L_AdressePublication"));
    EXPECT_TRUE(adresse->text().startsWith(
        QStringLiteral("Résultats en direct :\n%1\n").arg(publication.adresse())));
    // L'état du site statique exporté, sous l'adresse, tenu à jour.
    EXPECT_TRUE(AttendreQue(
        [&] { return adresse->text().contains(QStringLiteral("\nSite exporté à ")); }, 20000))
        << adresse->text().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(dossier()).filePath(QStringLiteral("site/course-1.pdf"))));
    const QString image = QDir(dossier()).filePath(QStringLiteral("bandeau.png"));
    ASSERT_TRUE(bandeau->grab().save(image));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {"--quiet", "--raw", image});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), publication.adresse());
    if (const QString captures = qEnvironmentVariable("VIVO_CAPTURES"); !captures.isEmpty()) {
        QDir().mkpath(captures);
        f.grab().save(QDir(captures).filePath(QStringLiteral("chronometrage-publication.png")));
    }
    EXPECT_LE(f.findChild<QGroupBox*>(QStringLiteral("F_Course"))->geometry().bottom(),
              f.findChild<QGroupBox*>(QStringLiteral("F_Course1"))->geometry().top());
    // Le PDF porte le code QR de la page de la course.
    Action(f.menuPanneau(1), QStringLiteral("Résultats de la course en PDF"))->trigger();
    const QString pdfQr =
        repondeur.messages().last().texte.mid(QStringLiteral("Résultats enregistrés dans ").size());
    QProcess ppm;
    ppm.start(QStringLiteral("pdftoppm"), {"-r", "150", "-f", "1", "-l", "1", "-png", pdfQr,
                                           QDir(dossier()).filePath(QStringLiteral("qr"))});
    ASSERT_TRUE(ppm.waitForFinished(30000));
    zbar.start(QStringLiteral("zbarimg"),
               {"--quiet", "--raw", QDir(dossier()).filePath(QStringLiteral("qr-1.png"))});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(),
              publication.adresse() + QStringLiteral("course/1"));
    QMenu* troisieme = f.menuPanneau(1);
    EXPECT_TRUE(Action(troisieme, QStringLiteral("Publier"))->isChecked());
    EXPECT_TRUE(Action(troisieme, QStringLiteral("Adresse des lecteurs : http://127.0.0.1:")));
    Action(troisieme, QStringLiteral("Publier"))->trigger();
    EXPECT_FALSE(publication.enService());
    EXPECT_FALSE(bandeau->isVisible());
    delete troisieme;

    // Sans publication installée, le menu n'a que l'annulation du drapeau (inactive : pas de
    // drapeau) et le PDF.
    f.setPublication(nullptr);
    QMenu* seul = f.menuPanneau(1);
    QStringList textes;
    for (QAction* a : seul->actions())
        if (!a->isSeparator()) textes << a->text();
    EXPECT_EQ(textes, (QStringList{QStringLiteral("Annuler le drapeau"),
                                   QStringLiteral("Résultats de la course en PDF")}));
    EXPECT_FALSE(Action(seul, QStringLiteral("Annuler le drapeau"))->isEnabled());
    delete seul;
}
