// La fenêtre d'échange des données, vraie fenêtre (offscreen), sur le tableur en mémoire : les
// cases des courses, la boucle sur les courses cochées, le classeur manquant, le rafraîchissement
// d'une course qui tient des passages.
#include "base/Parametres.h"
#include "racecontrol/ActionTableur.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/classeurs/Frm_EchangeDonnees.h"
#include "tests/common/PhotoCourse.h"
#include "tests/common/Repondeur.h"
#include "tests/workbooks/Banc.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Echange : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        ReinitialiserProgramme();
        parametres().VitesseMoyenne = QStringLiteral("55");
        banc = CreerBanc();
        for (int n = 1; n <= 4; ++n) {
            ModeleClasseur m;
            m.inscrits = 2 + n;
            // Le tableur en mémoire nomme ses classeurs par leur chemin ; le fichier existe aussi.
            const QString chemin = dossier.filePath(QStringLiteral("course%1.xls").arg(n));
            banc->fabriquer(m, chemin);
            QFile f(chemin);
            f.open(QIODevice::WriteOnly);
            programme().CheminClasseur[size_t(n)] = chemin;
            programme().NomCourse[size_t(n)] = QStringLiteral("course%1").arg(n);
        }
        InstallerServiceTableur({[this](const OperationTableur& operation) {
                                     ++actions;
                                     const bool ok = operation(banc->tableur());
                                     banc->finAction();
                                     return ok;
                                 },
                                 {}});
    }
    void TearDown() override {
        InstallerServiceTableur({});
        ReinitialiserProgramme();
        QLocale::setDefault(QLocale::c());
    }
    void cocher(std::initializer_list<int> courses) {
        for (int n : courses)
            f.C_Course[size_t(n)]->setChecked(true);
    }
    QStringList titres() const {
        QStringList t;
        for (const MessageMontre& m : repondeur.messages())
            t << m.titre;
        return t;
    }
    int lignes(int n) { return programme().course(n).MSFlexGrid.Rows(); }

    QTemporaryDir dossier;
    std::unique_ptr<Banc> banc;
    int actions = 0;
    Repondeur repondeur;
    Frm_EchangeDonnees f;
};

} // namespace

TEST_F(Echange, UneCaseParCourseNommee) {
    programme().NomCourse[2].clear(); // sélection confirmée avec un dossier seul
    programme().CheminClasseur[2] = QStringLiteral("/home/club/");
    programme().NomCourse[4] = QStringLiteral("Relais & Co");
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Echange des données avec les classeurs Excel"));
    EXPECT_EQ(f.F_Classeur->title(), QStringLiteral("Classeurs Excel"));
    EXPECT_EQ(f.size(), QSize(EnPixels(6945), EnPixels(3570)));
    EXPECT_TRUE(f.C_Course[1]->isVisible());
    EXPECT_EQ(f.C_Course[1]->text(), QStringLiteral("course1"));
    EXPECT_FALSE(f.C_Course[2]->isVisible());
    EXPECT_TRUE(f.C_Course[3]->isVisible());
    EXPECT_EQ(f.C_Course[4]->text(), QStringLiteral("Relais && Co")); // "&" montré tel quel
    for (size_t k = 1; k <= 4; ++k)
        EXPECT_FALSE(f.C_Course[k]->isChecked());
    ASSERT_TRUE(f.ProgressBar && f.Bt_Importation && f.Bt_Mise_a_Jour);
    EXPECT_EQ(f.ProgressBar->metaObject()->className(), QByteArray("GProgressBar"));
    EXPECT_EQ(f.ProgressBar->property("Value").toFloat(), 0.0f);
    EXPECT_EQ(Legende(f.Bt_Importation),
              QStringLiteral("Importation des concurrents depuis Excel"));
    EXPECT_EQ(Legende(f.Bt_Mise_a_Jour), QStringLiteral("Exportation des données dans Excel"));

    // Rouverte, elle suit les noms du moment et repart sans case cochée.
    cocher({1, 3});
    f.close();
    programme().NomCourse[3].clear();
    f.show();
    EXPECT_FALSE(f.C_Course[1]->isChecked());
    EXPECT_FALSE(f.C_Course[3]->isVisible());
}

TEST_F(Echange, AucuneCaseCocheeLeMessageDeFinSeul) {
    f.show();
    CliquerControle(f.Bt_Importation);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Fin d'importation"));
    EXPECT_EQ(repondeur.messages()[0].texte, QStringLiteral("L'importation est terminée !\r"));
    EXPECT_EQ(repondeur.messages()[0].boutons, 48);
    repondeur.vider();
    CliquerControle(f.Bt_Mise_a_Jour);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Fin de mise à jour"));
    EXPECT_EQ(repondeur.messages()[0].texte,
              QStringLiteral("La mise à jour des données est terminée !\r"));
    EXPECT_EQ(repondeur.messages()[0].boutons, 48);
    EXPECT_EQ(actions, 0);
}

TEST_F(Echange, ImportationDesCoursesCochees) {
    programme().course(2).L_Toursfait.Caption = QStringLiteral("3");
    f.show();
    cocher({2, 4});
    CliquerControle(f.Bt_Importation);
    EXPECT_EQ(titres(), QStringList({"Fin d'importation"}));
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(lignes(2), 4 + 2);
    EXPECT_EQ(lignes(4), 6 + 2);
    EXPECT_EQ(lignes(1), programme().course(3).MSFlexGrid.Rows()); // ni 1 ni 3 : intactes
    EXPECT_EQ(programme().course(2).MSFlexGrid.TextMatrix(2, 4), NomExemple(1));
    EXPECT_EQ(programme().course(2).L_NbrTours.Caption, QStringLiteral("8"));
    EXPECT_EQ(programme().course(2).L_Toursfait.Caption, QStringLiteral("8"));
    // Fini : le pointeur normal, les boutons rendus.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Actif(f.Bt_Importation));
    EXPECT_TRUE(Actif(f.Bt_Mise_a_Jour));
    EXPECT_FALSE(f.occupee());
    // L'opération a caché la barre ; la fenêtre rouverte la montre, à zéro.
    EXPECT_FALSE(f.ProgressBar->isVisible());
    f.close();
    f.show();
    EXPECT_TRUE(f.ProgressBar->isVisible());
    EXPECT_EQ(f.ProgressBar->property("Value").toFloat(), 0.0f);
}

// Un classeur manquant parmi les courses cochées : son avis une fois, les autres courses traitées,
// puis un bilan à la place du message de fin.
TEST_F(Echange, ClasseurManquantDitUneFoisLesAutresTraiteesPuisUnBilan) {
    const QString manquant = programme().CheminClasseur[3];
    QFile::remove(manquant);
    f.show();
    cocher({1, 3, 4});
    CliquerControle(f.Bt_Importation);
    EXPECT_EQ(lignes(1), 3 + 2);
    EXPECT_EQ(lignes(4), 6 + 2); // après le manquant : traitée aussi
    EXPECT_EQ(actions, 2);
    ASSERT_EQ(repondeur.messages().size(), 2);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Vivozorozozuv"));
    EXPECT_EQ(repondeur.messages()[0].texte,
              QStringLiteral("Tableau Excel ") + manquant + QStringLiteral(" non trouvé"));
    EXPECT_EQ(repondeur.messages()[0].boutons, 48);
    EXPECT_EQ(repondeur.messages()[1].texte,
              QStringLiteral("Importation inachevée.\r\nCourses chargées : course1, course4\r\n"
                             "Courses non chargées : course3\r\nLa cause de chaque refus vient "
                             "d'être dite."));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // L'exportation de même.
    repondeur.vider();
    const QByteArray empreinte4 = banc->empreinte(programme().CheminClasseur[4]);
    programme().course(1).MSFlexGrid.setTextMatrix(2, 6, QStringLiteral("00:05:00,000"));
    programme().course(4).MSFlexGrid.setTextMatrix(2, 6, QStringLiteral("00:05:00,000"));
    CliquerControle(f.Bt_Mise_a_Jour);
    EXPECT_NE(banc->empreinte(programme().CheminClasseur[4]), empreinte4);
    ASSERT_EQ(titres(), QStringList({"Vivozorozozuv", "Vivozorozozuv"}));
    EXPECT_TRUE(repondeur.messages()[1].texte.startsWith(
        QStringLiteral("Mise à jour inachevée.\r\nCourses enregistrées : course1, course4\r\n")));
    EXPECT_EQ(actions, 4);
}

// Une course qui tient des passages, ou qui est en marche, est actualisée : ses passages, ses
// tours et ses places restent ; une course sans passage est rechargée.
TEST_F(Echange, UneCourseQuiTientDesPassagesEstActualiseeNonRechargee) {
    f.show();
    cocher({1, 2, 3});
    CliquerControle(f.Bt_Importation);
    ASSERT_EQ(titres(), QStringList({"Fin d'importation"}));

    // Course 1 : deux tours comptés pour le premier inscrit, puis arrêtée.
    Course& c1 = programme().course(1);
    c1.setEtat(EtatCourse::EnMarche);
    c1.S_Duree.Caption = SansDecalage;
    QString minimum, t = QStringLiteral("00:05:00,000");
    const QString code = c1.MSFlexGrid.TextMatrix(2, 2);
    ASSERT_EQ(EnregistrerPassage(c1, code, minimum, t, 2), QStringLiteral("Oui"));
    t = QStringLiteral("00:10:00,000");
    ASSERT_EQ(EnregistrerPassage(c1, code, minimum, t, 2), QStringLiteral("Oui"));
    c1.setEtat(EtatCourse::Arretee);
    const QString tours = c1.MSFlexGrid.TextMatrix(2, 5), temps = c1.MSFlexGrid.TextMatrix(2, 6);
    const QString toursFait = c1.L_Toursfait.Caption, distance = c1.MSFlexGrid.TextMatrix(1, 6);
    ASSERT_EQ(tours, QStringLiteral("2"));
    ASSERT_FALSE(distance.isEmpty());
    // Course 2 : en marche, pas encore de passage.
    Course& c2 = programme().course(2);
    c2.setEtat(EtatCourse::EnMarche);
    c2.L_Toursfait.Caption = QStringLiteral("5");
    // Course 3 : ni passage ni départ.
    programme().course(3).L_Toursfait.Caption = QStringLiteral("5");

    // L'organisateur corrige un nom dans chaque classeur.
    for (int n = 1; n <= 3; ++n)
        banc->ecrire(programme().CheminClasseur[size_t(n)], QStringLiteral("Emarg"), 7, 2,
                     QStringLiteral("DURAND Jean"));
    repondeur.vider();
    CliquerControle(f.Bt_Importation);
    EXPECT_EQ(titres(), QStringList({"Fin d'importation"}));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(programme().course(n).MSFlexGrid.TextMatrix(2, 4), QStringLiteral("DURAND Jean"))
            << n;
    EXPECT_EQ(c1.MSFlexGrid.TextMatrix(2, 5), tours);
    EXPECT_EQ(c1.MSFlexGrid.TextMatrix(2, 6), temps);
    EXPECT_EQ(c1.MSFlexGrid.TextMatrix(1, 6), distance);
    EXPECT_EQ(c1.L_Toursfait.Caption, toursFait);
    // "Reste" suit le tableau actualisé : personne n'est passé dans la course 2.
    EXPECT_EQ(c2.L_Toursfait.Caption, QStringLiteral("8"));
    EXPECT_EQ(programme().course(3).L_Toursfait.Caption, QStringLiteral("8"));
}

TEST_F(Echange, SansTableurUnSeulAvis) {
    InstallerServiceTableur({});
    f.show();
    cocher({1, 2});
    CliquerControle(f.Bt_Importation);
    // Le seul avis : aucun tableur. Ni bilan ni message de fin.
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].texte, QStringLiteral("Aucun tableur n'est disponible !"));
    EXPECT_EQ(lignes(1), programme().course(2).MSFlexGrid.Rows());
}

// Un classeur refusé au milieu des courses cochées : son seul avis, sa course telle qu'elle était
// (ici déjà chargée), les suivantes traitées, puis le bilan.
TEST_F(Echange, UnClasseurRefuseLesSuivantesTraiteesPuisUnBilan) {
    f.show();
    cocher({2});
    CliquerControle(f.Bt_Importation);
    ASSERT_EQ(titres(), QStringList({"Fin d'importation"}));
    const QStringList avant2 = PhotoCourse(programme().course(2));
    banc->ecrire(programme().CheminClasseur[2], QStringLiteral("Renseignements"), 16, 3,
                 QStringLiteral("dix"));

    repondeur.vider();
    actions = 0;
    cocher({1, 2, 3});
    CliquerControle(f.Bt_Importation);
    ASSERT_EQ(repondeur.messages().size(), 2);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(QStringLiteral("C16")))
        << repondeur.messages()[0].texte.toStdString();
    EXPECT_TRUE(repondeur.messages()[1].texte.contains(
        QStringLiteral("Courses chargées : course1, course3\r\nCourses non chargées : course2")));
    EXPECT_EQ(lignes(1), 3 + 2);
    EXPECT_EQ(PhotoCourse(programme().course(2)), avant2);
    EXPECT_EQ(lignes(3), 5 + 2);
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Actif(f.Bt_Importation));
    EXPECT_FALSE(f.occupee());
}
