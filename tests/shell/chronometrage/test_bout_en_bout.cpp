// De bout en bout, comme un organisateur : quatre classeurs d'exemple chargés dans LibreOffice,
// le décodeur simulé sur un pseudo-terminal, deux départs échelonnés, une correction et un
// abandon au clic droit, suspension, reprise, arrêt (enregistré), puis la récupération dans un
// programme neuf rend exactement le tableau enregistré.
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "shell/Controles.h"
#include "shell/MesurePolice.h"
#include "shell/chronometrage/Correction.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/Frm_Tours.h"
#include "tests/common/LecteursExternes.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "tools/simulateur/Enregistrement.h"
#include "workbooks/Classeurs.h"
#include "workbooks/MesureTexte.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

class BoutEnBout : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        ValeursParDefautTemps();
        parametres().Port = QStringLiteral("Com1");
        InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
        // La police du programme (8 points) et les largeurs de colonnes mesurées dans elle.
        policeAvant = QApplication::font();
        QFont police = policeAvant;
        police.setPointSize(8);
        QApplication::setFont(police);
        InstallerMesurePolice(police);
        liaison().Horloge.installerSources([this] { return t; }, nullptr);
        PrechaufferTableur();
        for (int n = 1; n <= 4; ++n) {
            const QString chemin = QDir(dossier()).filePath(QStringLiteral("course%1.xls").arg(n));
            auto tableur = CreerTableur();
            ModeleClasseur m;
            m.inscrits = 6;
            // Chaque course a ses propres transpondeurs.
            if (n > 1) m.premierCode = n * 10000 + 1;
            FabriquerClasseur(*tableur, chemin, m);
            tableur->Quitter();
            chemins[n] = chemin;
        }
    }
    void TearDown() override {
        ArreterTableur();
        InstallerServiceTableur({});
        InstallerMesureTexte(nullptr);
        QApplication::setFont(policeAvant);
        liaison().Horloge.installerSources(nullptr, nullptr);
        BancLiaison::TearDown();
    }
    void choisir() {
        for (int n = 1; n <= 4; ++n) {
            programme().CheminClasseur[size_t(n)] = chemins[n];
            programme().NomCourse[size_t(n)] = QStringLiteral("Course %1").arg(n);
        }
    }
    // Ligne du tableau de la course n dont le dossard est donné.
    int ligneDe(int n, int dossard) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        for (int r = 2; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 3) == QString::number(dossard)) return r;
        return -1;
    }
    QByteArray code(int n, int dossard) {
        return programme().course(n).MSFlexGrid.TextMatrix(ligneDe(n, dossard), 2).toLatin1();
    }
    // Le décodeur envoie des passages datés de son horloge (remise à zéro au départ de la course
    // 1).
    void passages(const QList<std::pair<QByteArray, int64_t>>& liste) {
        QByteArray lot;
        for (const auto& [c, ms] : liste)
            lot += Ligne(c, ms);
        const int avant = sim->acquittements();
        sim->envoyer(lot);
        ASSERT_TRUE(AttendreQue([&] {
            sim->commandes();
            return sim->acquittements() > avant;
        }));
    }
    QList<QStringList> tableau(int n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        QList<QStringList> t;
        for (int r = 2; r < g.Rows(); ++r) {
            QStringList l;
            for (int c = 3; c < g.Cols() - 1; ++c)
                l << g.TextMatrix(r, c);
            t << l;
        }
        std::sort(t.begin(), t.end());
        return t;
    }

    std::map<int, QString> chemins;
    int64_t t = 0;
    QFont policeAvant;
};

// Clique un bouton de la fenêtre d'ajustement dès qu'elle est ouverte.
void CliquerDansTours(const char* nom) {
    QTimer::singleShot(50, [nom] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Frm_Tours*>(w); f && f->isVisible())
                if (auto* b = f->findChild<QWidget*>(QString::fromLatin1(nom))) CliquerControle(b);
    });
}

} // namespace

TEST_F(BoutEnBout, quatreCoursesChargeesChronometreesEnregistreesPuisRecuperees) {
    choisir();
    Frm_Chronometrage f;
    f.show();
    for (int n = 1; n <= 4; ++n) {
        CliquerControle(f.bouton(n, QStringLiteral("Bt_Importation")));
        ASSERT_EQ(programme().course(n).MSFlexGrid.Rows(), 8) << n;
    }
    EXPECT_EQ(programme().course(1).L_NbrTours.Caption, QStringLiteral("8"));

    // Course 1 part ; course 2 part 3 minutes plus tard, pendant que la 1 tourne.
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Depart_Arret")));
    ASSERT_EQ(programme().course(1).Bt_Depart_Arret.Caption, TexteArret);
    const QByteArray a = code(1, DossardExemple(1)), b = code(1, DossardExemple(2));
    passages({{a, 300000}, {b, 310000}});
    t = 180000;
    CliquerControle(f.bouton(2, QStringLiteral("Bt_Depart_Arret")));
    ASSERT_EQ(programme().NbCoursesEnCours(), 2);
    EXPECT_EQ(programme().course(2).S_Duree.Caption, QStringLiteral("-00:03:00,000"));
    const QByteArray c2 = code(2, DossardExemple(1));
    passages({{a, 600000}, {b, 620000}, {c2, 480000}, {c2, 800000}});
    EXPECT_EQ(Tours(2, ligneDe(2, DossardExemple(1))), QStringLiteral("2"));
    EXPECT_EQ(DernierPassage(2, ligneDe(2, DossardExemple(1))), QStringLiteral("00:10:20,000"));

    // Les courses 3 et 4 partent à leur tour : quatre courses tournent ensemble.
    t = 420000;
    CliquerControle(f.bouton(3, QStringLiteral("Bt_Depart_Arret")));
    t = 450000;
    CliquerControle(f.bouton(4, QStringLiteral("Bt_Depart_Arret")));
    ASSERT_EQ(programme().NbCoursesEnCours(), 4);
    passages({{code(3, DossardExemple(2)), 720000},
              {code(4, DossardExemple(3)), 760000},
              {code(3, DossardExemple(4)), 735000}});
    EXPECT_EQ(DernierPassage(3, ligneDe(3, DossardExemple(2))), QStringLiteral("00:05:00,000"));
    EXPECT_EQ(DernierPassage(4, ligneDe(4, DossardExemple(3))), QStringLiteral("00:05:10,000"));
    if (const QString dossierCaptures = qEnvironmentVariable("VIVO_CAPTURES");
        !dossierCaptures.isEmpty()) {
        f.resize(1100, 620);
        QCoreApplication::processEvents();
        f.grab().save(dossierCaptures + QStringLiteral("/quatre-courses.png"));
    }

    // Clic droit : le deuxième concurrent abandonne, un tour est ajouté au premier.
    Course& c1 = programme().course(1);
    CliquerDansTours("Bt_Abandon");
    MSFlexGrid_MouseUp(c1, 2, ligneDe(1, DossardExemple(2)), &f);
    EXPECT_EQ(c1.MSFlexGrid.TextMatrix(ligneDe(1, DossardExemple(2)), 6),
              QStringLiteral("Abandon"));
    CliquerDansTours("Bt_Plus");
    MSFlexGrid_MouseUp(c1, 2, ligneDe(1, DossardExemple(1)), &f);
    EXPECT_EQ(Tours(1, ligneDe(1, DossardExemple(1))), QStringLiteral("3"));
    passages({{b, 900000}}); // abandon : plus enregistré

    // Suspension (enregistrée), reprise, arrêt (enregistré) de la course 1.
    // Suspendue à 7:30 de course, reprise 5:50 plus tard.
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Suspendre")));
    EXPECT_EQ(c1.Bt_Suspendre.Caption, TexteReprise);
    t = 800000;
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Suspendre")));
    EXPECT_EQ(c1.S_Duree.Caption, QStringLiteral("-00:05:50,000"));
    passages({{a, 1100000}}); // 18:20 - 5:50 = 12:30 de course
    EXPECT_EQ(DernierPassage(1, ligneDe(1, DossardExemple(1))), QStringLiteral("00:12:30,000"));
    repondeur.vider();
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Depart_Arret")));
    EXPECT_EQ(c1.Bt_Depart_Arret.Caption, TexteDepart);
    EXPECT_EQ(programme().NbCoursesEnCours(), 3); // les courses 2 à 4 tiennent encore le décodeur
    EXPECT_TRUE(liaison().MSComm.PortOpen());
    ASSERT_FALSE(repondeur.messages().isEmpty());
    EXPECT_EQ(repondeur.messages().last().titre, QStringLiteral("Fin de mise à jour"));
    const QList<QStringList> enregistre = tableau(1);

    // Un programme neuf : la récupération remet la course suspendue avec le même tableau.
    f.hide();
    ReinitialiserProgramme();
    choisir();
    CadreProgressionMemoire cadre;
    ASSERT_TRUE(controleCourses().ImporterCourse(programme().course(1), cadre));
    ASSERT_TRUE(
        controleCourses().RecupererCourse(programme().course(1), cadre, QStringLiteral("Non")));
    EXPECT_EQ(tableau(1), enregistre);
    EXPECT_TRUE((programme().course(1)).suspendue());
}

namespace {

// Où sont les six boutons du panneau de commande de la course n, dans la fenêtre.
QList<QRect> PlacesBoutons(const Frm_Chronometrage& f, int n) {
    QList<QRect> places;
    for (const char* nom : {"Bt_Depart_Arret", "Bt_Suspendre", "Bt_Reinitialisation",
                            "Bt_Importation", "Bt_Exportation", "Bt_Recuperation"}) {
        const QWidget* b = f.bouton(n, QString::fromLatin1(nom));
        places << QRect(b->mapTo(&f, QPoint()), b->size());
    }
    return places;
}

} // namespace

// Après un redémarrage, "Exportation" sur une course pas encore chargée, puis chargée mais sans
// temps : le classeur garde son classement, octet pour octet, et le refus dit pourquoi. Le panneau
// a la même disposition, course vide ou chargée : un clic ne tombe pas sur le bouton voisin.
TEST_F(BoutEnBout, exportationDUneCourseSansTempsLaisseLeClassementEnregistre) {
    choisir();
    {
        Frm_Chronometrage f;
        f.show();
        CliquerControle(f.bouton(1, QStringLiteral("Bt_Importation")));
        CliquerControle(f.bouton(1, QStringLiteral("Bt_Depart_Arret")));
        passages({{code(1, DossardExemple(1)), 300000}, {code(1, DossardExemple(2)), 310000}});
        CliquerControle(f.bouton(1, QStringLiteral("Bt_Depart_Arret")));
        ASSERT_EQ(programme().course(1).Bt_Depart_Arret.Caption, TexteDepart);
    }
    const QStringList enregistre = LignesXlrd(chemins[1], FeuilleClassement);
    ASSERT_GE(enregistre.size(), 5);
    ASSERT_TRUE(enregistre[3].contains(QStringLiteral("00:05:00,000")));
    const QString depart = enregistre[2].split(u'\t').value(5);
    ASSERT_FALSE(depart.isEmpty());

    // Le programme redémarre : la course 1 est choisie, pas chargée.
    ReinitialiserProgramme();
    choisir();
    Frm_Chronometrage f;
    f.resize(1100, 620);
    f.show();
    QCoreApplication::processEvents();
    const QList<QRect> vide = PlacesBoutons(f, 1);
    const QByteArray avant = Empreinte(chemins[1]);
    repondeur.vider();
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Exportation")));
    EXPECT_EQ(Empreinte(chemins[1]), avant);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(
        QStringLiteral("La course 1 n'a aucun concurrent dans son tableau")))
        << repondeur.messages()[0].texte.toStdString();

    // Chargée (le chargement enregistre "Emarg"), toujours sans temps : même refus.
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Importation")));
    ASSERT_EQ(programme().course(1).MSFlexGrid.Rows(), 8);
    EXPECT_EQ(PlacesBoutons(f, 1), vide);
    EXPECT_EQ(PlacesBoutons(f, 2), vide); // une course vide voisine : les mêmes places
    const QByteArray charge = Empreinte(chemins[1]);
    repondeur.vider();
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Exportation")));
    EXPECT_EQ(Empreinte(chemins[1]), charge);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(
        QStringLiteral("tient le classement enregistré de 2 concurrent(s)")))
        << repondeur.messages()[0].texte.toStdString();
    const QStringList apres = LignesXlrd(chemins[1], FeuilleClassement);
    EXPECT_EQ(apres.mid(2), enregistre.mid(2));

    // La récupération rend ce classement.
    CliquerControle(f.bouton(1, QStringLiteral("Bt_Recuperation")));
    EXPECT_EQ(DernierPassage(1, ligneDe(1, DossardExemple(1))), QStringLiteral("00:05:00,000"));
    EXPECT_EQ(programme().course(1).L_HeureDebut.Caption, depart);
    EXPECT_EQ(PlacesBoutons(f, 1), vide);
}
