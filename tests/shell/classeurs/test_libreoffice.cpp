// Sur de vrais classeurs .xls dans LibreOffice sans écran, comme un organisateur : quatre classeurs
// choisis par la boîte de fichier (scriptée), "Importation" les charge dans les modèles des courses
// (ceux de la fenêtre de chronométrage), des passages, "Exportation" les enregistre ; rouverts, les
// classeurs montrent les tableaux enregistrés. Captures des deux fenêtres avec VIVO_CAPTURES.
#include "base/Message.h"
#include "base/Parametres.h"
#include "racecontrol/ActionTableur.h"
#include "shell/BoiteMessage.h"
#include "shell/Controles.h"
#include "shell/classeurs/Frm_EchangeDonnees.h"
#include "shell/classeurs/Frm_SelectionClasseurEpreuves.h"
#include "tests/common/EnvironnementLibreOffice.h"
#include "tests/common/LecteursExternes.h"
#include "tests/common/PhotoCourse.h"
#include "tests/common/Repondeur.h"
#include "tests/shell/classeurs/Outils.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/Classeurs.h"
#include "workbooks/Verrou.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const char16_t* const Noms[] = {u"Trail des Crêtes", u"Relais du lac", u"Cross des écoles",
                                u"Course des As"};

class ClasseursReels : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // Les fenêtres du programme sont dessinées pour une police de 8 points.
        QFont police = QApplication::font();
        police.setPointSize(8);
        QApplication::setFont(police);
        ReinitialiserProgramme();
        parametres().VitesseMoyenne = QStringLiteral("55");
        InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
        for (int n = 1; n <= 4; ++n) {
            chemins[n] = dossier.filePath(QString::fromUtf16(Noms[n - 1]) + QStringLiteral(".xls"));
            ModeleClasseur m;
            m.inscrits = 3 + n;
            m.toursA = 2 + n;
            auto t = CreerTableur();
            FabriquerClasseur(*t, chemins[n], m);
            t->Quitter();
        }
    }
    void TearDown() override {
        InstallerServiceTableur({});
        ReinitialiserProgramme();
        QLocale::setDefault(QLocale::c());
    }
    // Le texte tel que l'enregistrement l'écrit (les séparateurs du décodeur changés dans les
    // temps seulement).
    static QString enregistre(QString t, int colonne) {
        if (colonne < 6) return t;
        t.replace(u'\'', u':');
        t.replace(u'"', u',');
        return t;
    }
    // Quelques tours pour les deux premiers inscrits de la course n, comme le décodeur les donne.
    void courir(int n) {
        Course& c = programme().course(n);
        c.setEtat(EtatCourse::EnMarche);
        c.L_HeureDebut.Caption = QStringLiteral("10:0%1:00").arg(n);
        c.L_HeureDebutDecodeur.Caption = QStringLiteral("00:00:00");
        c.S_Duree.Caption = SansDecalage;
        for (int ligne : {2, 3}) {
            const QString code = c.MSFlexGrid.TextMatrix(ligne, 2);
            for (const QString& t :
                 {QStringLiteral("00:05:00'000"), QStringLiteral("00:10:0%1\"250").arg(ligne)}) {
                QString minimum, temps = t;
                ASSERT_EQ(EnregistrerPassage(c, code, minimum, temps, ligne),
                          QStringLiteral("Oui"));
            }
        }
    }

    QTemporaryDir dossier{QDir::tempPath() + QStringLiteral("/Epreuves-XXXXXX")};
    std::map<int, QString> chemins;
    Repondeur repondeur;
    ChoixScripte choix;
};

} // namespace

TEST_F(ClasseursReels, QuatreClasseursChoisisImportesPuisExportes) {
    const QString captures = qEnvironmentVariable("VIVO_CAPTURES");

    // Choix des épreuves : les quatre classeurs par la boîte de fichier.
    Frm_SelectionClasseurEpreuves selection;
    selection.show();
    for (int n = 1; n <= 4; ++n) {
        choix.choisir(chemins[n]);
        selection.Parcourir[size_t(n)]->click();
    }
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(selection.T_Classeur[size_t(n)]->text(), chemins[n]);
    if (!captures.isEmpty()) selection.grab().save(captures + QStringLiteral("/selection.png"));
    CliquerControle(BoutonBarre(&selection, QStringLiteral("O0")));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(programme().CheminClasseur[size_t(n)], chemins[n]);
        EXPECT_EQ(programme().NomCourse[size_t(n)], QString::fromUtf16(Noms[n - 1]));
    }

    // Importation des quatre courses dans leurs modèles.
    Frm_EchangeDonnees echange;
    echange.show();
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(echange.C_Course[size_t(n)]->isVisible());
        echange.C_Course[size_t(n)]->setChecked(true);
    }
    // La capture est prise pendant l'importation, la barre à mi-course.
    QTimer sonde;
    if (!captures.isEmpty()) {
        QObject::connect(&sonde, &QTimer::timeout, [&] {
            QWidget* b = echange.ProgressBar;
            if (b->isVisible() &&
                b->property("Value").toFloat() * 2 >= b->property("Max").toFloat()) {
                echange.grab().save(captures + QStringLiteral("/echange.png"));
                sonde.stop();
            }
        });
        sonde.start(0);
    }
    CliquerControle(echange.Bt_Importation);
    sonde.stop();
    ASSERT_EQ(repondeur.messages().size(), 1) << repondeur.messages().last().texte.toStdString();
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Fin d'importation"));
    for (int n = 1; n <= 4; ++n) {
        const Course& c = programme().course(n);
        ASSERT_EQ(c.MSFlexGrid.Rows(), 3 + n + 2) << n;
        EXPECT_EQ(c.L_NbrTours.Caption, QString::number(2 + n + 3)) << n;
        EXPECT_EQ(c.L_Toursfait.Caption, c.L_NbrTours.Caption) << n;
        for (int i = 1; i <= 3 + n; ++i) {
            EXPECT_EQ(c.MSFlexGrid.TextMatrix(i + 1, 3), QString::number(DossardExemple(i)));
            EXPECT_EQ(c.MSFlexGrid.TextMatrix(i + 1, 4), NomExemple(i));
        }
    }

    // Les courses tournent : deux inscrits par course passent deux fois.
    for (int n = 1; n <= 4; ++n)
        courir(n);
    // Une nouvelle importation ne perd rien des passages : les courses sont actualisées.
    QList<QList<QStringList>> tableaux;
    for (int n = 1; n <= 4; ++n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        QList<QStringList> t;
        for (int r = 2; r < g.Rows(); ++r) {
            QStringList l;
            if (!g.TextMatrix(r, 6).isEmpty())
                for (int c = 2; c < g.Cols(); ++c)
                    l << enregistre(g.TextMatrix(r, c), c);
            t << l;
        }
        ASSERT_FALSE(t[0].isEmpty()) << n;
        tableaux << t;
    }
    repondeur.vider();
    CliquerControle(echange.Bt_Importation);
    EXPECT_EQ(repondeur.messages().size(), 1);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(programme().course(n).MSFlexGrid.TextMatrix(2, 5), QStringLiteral("2")) << n;

    // Exportation des quatre classements.
    repondeur.vider();
    CliquerControle(echange.Bt_Mise_a_Jour);
    ASSERT_EQ(repondeur.messages().size(), 1) << repondeur.messages().last().texte.toStdString();
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Fin de mise à jour"));

    // Rouverts, les classeurs montrent les tableaux enregistrés et les heures de référence.
    for (int n = 1; n <= 4; ++n) {
        const QList<QStringList>& attendu = tableaux[n - 1];
        const int largeur = int(attendu[0].size());
        auto t = CreerTableur();
        auto classeur = t->Ouvrir(chemins[n]);
        Feuille& f = classeur->feuille(FeuilleClassement);
        EXPECT_EQ(TexteDe(f.Valeur(3, 6)), QStringLiteral("10:0%1:00").arg(n)) << n;
        EXPECT_EQ(TexteDe(f.Valeur(3, 10)), SansDecalage) << n;
        const BlocCellules lignes = f.Lire(4, 2, 3 + int(attendu.size()), 1 + largeur);
        classeur->Fermer();
        t->Quitter();
        for (int i = 0; i < int(attendu.size()); ++i) {
            QStringList lu;
            for (const ValeurCellule& v : lignes[size_t(i)])
                lu << TexteDe(v);
            const QStringList vide(largeur, QString());
            EXPECT_EQ(lu, attendu[i].isEmpty() ? vide : attendu[i]) << n << " ligne " << i;
        }
    }
}

// Un .csv choisi comme classeur de la course 1 : refusé par son seul avis, suivi du bilan et
// jamais du message de fin ; la place de la course reste comme elle était, la course 2 est traitée
// et le fichier n'est pas touché. De même à l'exportation.
TEST_F(ClasseursReels, UnFichierQuiNestPasUnClasseurDeCourseNeFinitPas) {
    const QString csv = dossier.filePath(QStringLiteral("Inscrits.csv"));
    const QByteArray texte = "Dossard;Nom;Transpondeur\n12;DURAND;4521\n13;MARTIN;4522\n";
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
    }
    programme().CheminClasseur[1] = csv;
    programme().NomCourse[1] = QStringLiteral("Inscrits.csv");
    programme().CheminClasseur[2] = chemins[2];
    programme().NomCourse[2] = QString::fromUtf16(Noms[1]);
    const QStringList avant1 = PhotoCourse(programme().course(1));

    Frm_EchangeDonnees echange;
    echange.show();
    echange.C_Course[1]->setChecked(true);
    echange.C_Course[2]->setChecked(true);
    for (QWidget* bouton : {echange.Bt_Importation, echange.Bt_Mise_a_Jour}) {
        repondeur.vider();
        CliquerControle(bouton);
        // Son refus, puis le bilan : la course 2 est traitée.
        ASSERT_EQ(repondeur.messages().size(), 2)
            << repondeur.messages().last().texte.toStdString();
        // L'exportation est refusée plus tôt : la course 1, pas chargée, n'a rien à écrire.
        EXPECT_TRUE(repondeur.messages()[0].texte.contains(
            bouton == echange.Bt_Importation
                ? QStringLiteral("Le fichier %1 n'est pas un classeur Excel (.xls)").arg(csv)
                : QStringLiteral("La course 1 n'a aucun concurrent dans son tableau")))
            << repondeur.messages()[0].texte.toStdString();
        EXPECT_TRUE(repondeur.messages()[1].texte.contains(
            QStringLiteral("%1\r\nCourses non %2 : Inscrits.csv")
                .arg(QString::fromUtf16(Noms[1]), bouton == echange.Bt_Importation
                                                      ? QStringLiteral("chargées")
                                                      : QStringLiteral("enregistrées"))))
            << repondeur.messages()[1].texte.toStdString();
        EXPECT_EQ(PhotoCourse(programme().course(1)), avant1);
        EXPECT_EQ(programme().course(2).MSFlexGrid.TextMatrix(2, 4), NomExemple(1));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), texte);
    }
    EXPECT_FALSE(QFile::exists(dossier.filePath(QStringLiteral(".~lock.Inscrits.csv#"))));
}

// Le verrou laissé par un LibreOffice de l'opérateur arrêté sans fermer le classeur, dans la
// vraie boîte du programme : la question en français, "Oui", et l'importation va au bout.
TEST_F(ClasseursReels, VerrouAbandonneEffaceParOuiDansLaVraieBoite) {
    QTranslator traduction;
    ASSERT_TRUE(ChargerTraductionsQt(traduction)) << "traductions de Qt absentes";
    QApplication::installTranslator(&traduction);
    const QString verrou = FichierVerrouLibreOffice(chemins[1]);
    {
        QFile f(verrou);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(",%1,%2,14.12.2026 08:12,file:///home/%1/.config/libreoffice/4;")
                    .arg(QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name),
                         QSysInfo::machineHostName())
                    .toUtf8());
    }
    programme().CheminClasseur[1] = chemins[1];
    programme().NomCourse[1] = QString::fromUtf16(Noms[0]);
    Frm_EchangeDonnees echange;
    echange.show();
    echange.C_Course[1]->setChecked(true);

    InstallerBoiteMessage();
    QStringList vues; // titre et boutons de chaque boîte
    QTimer operateur;
    QObject::connect(&operateur, &QTimer::timeout, [&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!boite || !boite->isVisible()) return;
        QStringList legendes;
        for (QAbstractButton* b : boite->buttons())
            legendes << b->text().remove(u'&');
        legendes.sort();
        vues << boite->windowTitle() + QStringLiteral(" : ") + legendes.join(u'/');
        (boite->button(QMessageBox::Yes) ? boite->button(QMessageBox::Yes)
                                         : boite->button(QMessageBox::Ok))
            ->click();
    });
    operateur.start(20);
    CliquerControle(echange.Bt_Importation);
    operateur.stop();
    InstallerAfficheur(nullptr);
    QApplication::removeTranslator(&traduction);

    EXPECT_EQ(vues, (QStringList{QStringLiteral("Classeur verrouillé : Non/Oui"),
                                 QStringLiteral("Fin d'importation : OK")}));
    EXPECT_FALSE(QFile::exists(verrou));
    EXPECT_EQ(programme().course(1).MSFlexGrid.TextMatrix(2, 4), NomExemple(1));
}

// Le premier inscrit sans transpondeur n'empêche pas sa course d'être chargée ; une course dont
// aucun inscrit n'a de transpondeur est refusée sans empêcher la suivante ; un seul bilan.
TEST_F(ClasseursReels, InscritsSansTranspondeurDansLaVraieFenetreDEchange) {
    const auto refaire = [&](int n, const QSet<int>& sans) {
        QFile::remove(chemins[n]);
        ModeleClasseur m;
        m.inscrits = 4;
        m.sansTranspondeur = sans;
        auto t = CreerTableur();
        FabriquerClasseur(*t, chemins[n], m);
        t->Quitter();
    };
    refaire(1, {1});
    refaire(2, {1, 2, 3, 4});
    for (int n = 1; n <= 3; ++n) {
        programme().CheminClasseur[size_t(n)] = chemins[n];
        programme().NomCourse[size_t(n)] = QString::fromUtf16(Noms[n - 1]);
    }
    const QByteArray sansCode = Empreinte(chemins[2]);
    Frm_EchangeDonnees echange;
    echange.show();
    for (int n = 1; n <= 3; ++n)
        echange.C_Course[size_t(n)]->setChecked(true);
    CliquerControle(echange.Bt_Importation);

    const QList<MessageMontre>& m = repondeur.messages();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0].texte, QStringLiteral("1 inscrit(s) sur 4 du classeur %1 ne sont pas dans le "
                                         "tableau de la course :\r\n- dossard 12 (DURAND) : sans "
                                         "code de transpondeur (colonne L)")
                              .arg(chemins[1]));
    EXPECT_EQ(m[1].texte,
              QStringLiteral("Il n'y a pas de transpondeurs affecté à l'épreuve : \r\n") +
                  chemins[2]);
    EXPECT_EQ(m[2].texte,
              QStringLiteral("Importation inachevée.\r\nCourses chargées : %1, %2\r\nCourses "
                             "non chargées : %3\r\nLa cause de chaque refus vient d'être dite.")
                  .arg(QString::fromUtf16(Noms[0]), QString::fromUtf16(Noms[2]),
                       QString::fromUtf16(Noms[1])));
    const GrilleConcurrents& g1 = programme().course(1).MSFlexGrid;
    EXPECT_EQ(g1.TextMatrix(2, 4), NomExemple(2));
    EXPECT_EQ(g1.TextMatrix(4, 4), NomExemple(4));
    EXPECT_EQ(g1.TextMatrix(5, 3), QString()); // la ligne libre de l'inscrit 1
    EXPECT_EQ(programme().course(3).MSFlexGrid.TextMatrix(2, 4), NomExemple(1));
    // Refusé, le classeur sans aucun code n'est pas réécrit.
    EXPECT_EQ(Empreinte(chemins[2]), sansCode);
}
