// Ce que l'opérateur fait à l'arrivée ne perd ni ne décale aucun temps : la vraie fenêtre de
// chronométrage (offscreen), le décodeur simulé sur un pseudo-terminal, une horloge du poste et
// une du décodeur que le test fait avancer. Entre un clic et son effet le temps passe : une boîte
// reste ouverte, un classement trie le tableau, des passages arrivent.
#include "base/Horloge.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "shell/Controles.h"
#include "shell/Frm_Configuration.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/chronometrage/VueGrille.h"
#include "tests/link/Banc.h"
#include "tests/shell/chronometrage/PiloteTours.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QDir>
#include <QLabel>
#include <QMouseEvent>

namespace {

const QTime Midi(12, 0);

class Confiance : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        ValeursParDefautTemps();
        parametres().Port = QStringLiteral("Com1");
        liaison().Horloge.installerSources([this] { return t; }, nullptr);
        InstallerHorloge([this] { return Midi.addMSecs(static_cast<int>(t)); });
    }
    void TearDown() override {
        fenetre.reset();
        if (liaison().MSComm.PortOpen()) FermerPort(liaison());
        InstallerHorloge(nullptr);
        liaison().Horloge.installerSources(nullptr, nullptr);
        BancLiaison::TearDown();
    }
    // Un programme neuf : courses 1 et 2 chargées (non parties), la fenêtre montrée.
    void neuf() {
        fenetre.reset();
        if (liaison().MSComm.PortOpen()) FermerPort(liaison());
        ReinitialiserProgramme();
        liaison().Horloge.installerSources([this] { return t; }, nullptr);
        t = 0;
        recues.clear();
        for (int n = 1; n <= 2; ++n) {
            PreparerCourse(n, {code(n, 1), code(n, 2)}, false);
            GrilleConcurrents& g = programme().course(n).MSFlexGrid;
            for (int r = 2; r < 4; ++r) {
                g.setTextMatrix(r, 1, CleDossard(1000 + r));
                g.setTextMatrix(r, 3, QString::number(10 * n + r));
                g.setTextMatrix(r, 4, r == 2 ? QStringLiteral("PETIT") : QStringLiteral("ROBERT"));
            }
        }
        fenetre = std::make_unique<Frm_Chronometrage>();
        fenetre->resize(1000, 700);
        fenetre->show();
    }
    void cliquer(int n, const char* bouton) {
        CliquerControle(fenetre->bouton(n, QString::fromLatin1(bouton)));
    }
    // Le décodeur envoie ces passages ; rendus quand le programme les a acquittés.
    void passer(const QList<std::pair<QByteArray, int64_t>>& liste) {
        QByteArray lot;
        for (const auto& [code, ms] : liste)
            lot += Ligne(code, ms);
        const int avant = sim->acquittements();
        sim->envoyer(lot);
        ASSERT_TRUE(AttendreQue([&] {
            lire();
            return sim->acquittements() > avant;
        }));
    }
    // Les commandes reçues par le décodeur depuis le dernier appel sont gardées dans recues.
    void lire() { recues += sim->commandes(); }
    QList<int64_t> horlogesPosees() {
        lire();
        QList<int64_t> h;
        for (const CommandeHote& c : recues)
            if (c.genre == CommandeHote::Horloge) h << c.horloge;
        return h;
    }
    // Un bouton de la souris enfoncé ou relâché sur la ligne r du tableau de la course 1.
    void souris(QEvent::Type type, Qt::MouseButton bouton, int r) {
        VueGrille* v = fenetre->grille(1);
        const QPointF p(40, r * v->hauteurLigne() + v->hauteurLigne() / 2);
        QMouseEvent e(type, p, v->viewport()->mapToGlobal(p), bouton,
                      type == QEvent::MouseButtonPress ? bouton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v->viewport(), &e);
    }
    Course& course(int n) { return programme().course(n); }
    // Transpondeur du concurrent i (1 ou 2) de la course n : 001001, 001002, 002001...
    static QString code(int n, int i) {
        return QStringLiteral("%1").arg(n * 1000 + i, 6, 10, QChar(u'0'));
    }
    QString cellule(int n, int r, int c) { return course(n).MSFlexGrid.TextMatrix(r, c); }

    int64_t t = 0;
    QList<CommandeHote> recues;
    std::unique_ptr<Frm_Chronometrage> fenetre;
};

// Les mêmes, avec le classeur de la course 1 dans LibreOffice.
class ConfianceClasseur : public Confiance {
protected:
    void SetUp() override {
        Confiance::SetUp();
        InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
        PrechaufferTableur();
        chemin = QDir(dossier()).filePath(QStringLiteral("course1.xls"));
        auto tableur = CreerTableur();
        ModeleClasseur m;
        m.inscrits = 4;
        FabriquerClasseur(*tableur, chemin, m);
        tableur->Quitter();
    }
    void TearDown() override {
        ArreterTableur();
        InstallerServiceTableur({});
        Confiance::TearDown();
    }
    // Un programme neuf, la course 1 importée de son classeur.
    void importer() {
        neuf();
        programme().CheminClasseur[1] = chemin;
        programme().NomCourse[1] = QStringLiteral("Course 1");
        cliquer(1, "Bt_Importation");
        ASSERT_EQ(course(1).MSFlexGrid.Rows(), 6);
    }
    QByteArray code(int ligne) { return cellule(1, ligne, 2).toLatin1(); }
    // Tours et derniers passages des concurrents, dans l'ordre des dossards.
    QStringList tours() {
        QStringList t;
        for (int r = 2; r < course(1).MSFlexGrid.Rows(); ++r)
            t << cellule(1, r, 3) + QStringLiteral(" ") + cellule(1, r, 5) + QStringLiteral(" ") +
                     cellule(1, r, 6);
        t.sort();
        return t;
    }
    bool razActif() {
        return fenetre->bouton(1, QStringLiteral("Bt_Reinitialisation"))->isEnabled() &&
               course(1).Bt_Reinitialisation.Enabled;
    }

    QString chemin;
};

} // namespace

// La fenêtre d'ajustement reste ouverte pendant que des passages comptent : le changement fait
// par l'opérateur s'applique au nombre de tours compté à la fermeture.
TEST_F(Confiance, correctionPendantQueDesPassagesArrivent) {
    const struct {
        std::vector<const char*> gestes;
        int ecart; // tours ajoutés par l'opérateur
        bool abandon;
    } actions[] = {
        {{"+1"}, 1, false},
        {{"-1"}, -1, false},
        {{"+", "+", "-1"}, 1, false},
        {{"Abandon"}, 0, true},
    };
    for (int arrives = 0; arrives <= 2; ++arrives)
        for (const auto& a : actions) {
            SCOPED_TRACE(std::to_string(arrives) + " passage(s), " + a.gestes.back());
            neuf();
            cliquer(1, "Bt_Depart_Arret");
            ASSERT_EQ(course(1).Bt_Depart_Arret.Caption, TexteArret);
            // PETIT a 6 tours ; son dernier passage à 6:00 de course.
            GrilleConcurrents& g = course(1).MSFlexGrid;
            g.setTextMatrix(2, 5, QStringLiteral("6"));
            g.setTextMatrix(2, 6, QStringLiteral("00:06:00,000"));
            QString montre;
            Pilote pilote([&](Frm_Tours& f) {
                montre = f.L_Tours->text();
                for (int k = 1; k <= arrives; ++k)
                    passer({{"001001", 360000 + k * 60000}});
                Jouer(f, a.gestes);
            });
            souris(QEvent::MouseButtonPress, Qt::RightButton, 2);
            souris(QEvent::MouseButtonRelease, Qt::RightButton, 2);
            ASSERT_TRUE(pilote.ouverte());
            EXPECT_EQ(montre, QStringLiteral("6"));
            EXPECT_EQ(cellule(1, 2, 5), QString::number(6 + arrives + a.ecart));
            EXPECT_EQ(cellule(1, 2, 6), a.abandon ? QStringLiteral("Abandon")
                                        : arrives ? TexteDecalage(360000 + arrives * 60000)
                                                  : QStringLiteral("00:06:00,000"));
        }
}

// Le classement du cycle trie le tableau entre l'enfoncement et le relâchement du bouton droit :
// la fenêtre s'ouvre sur le concurrent qui était sous le pointeur à l'enfoncement.
TEST_F(Confiance, clicDroitSurLeConcurrentSousLePointeurALEnfoncement) {
    neuf();
    ASSERT_EQ(cellule(1, 2, 4), QStringLiteral("PETIT"));
    souris(QEvent::MouseButtonPress, Qt::RightButton, 2);
    // ROBERT passe devant.
    course(1).MSFlexGrid.setTextMatrix(3, 1, QStringLiteral("0990"));
    ClassementProvisoire(course(1).MSFlexGrid);
    ASSERT_EQ(cellule(1, 2, 4), QStringLiteral("ROBERT"));
    QString nom;
    Pilote pilote([&](Frm_Tours& f) {
        nom = f.L_NomCoureur->text();
        Jouer(f, {"+1"});
    });
    souris(QEvent::MouseButtonRelease, Qt::RightButton, 2);
    ASSERT_TRUE(pilote.ouverte());
    EXPECT_EQ(nom, QStringLiteral("PETIT"));
    EXPECT_EQ(cellule(1, 3, 4), QStringLiteral("PETIT"));
    EXPECT_EQ(cellule(1, 3, 5), QStringLiteral("1"));
    EXPECT_EQ(cellule(1, 2, 5), QStringLiteral("0"));
}

// « Le port de comminication est déjà ouvert ! » reste ouvert 0 s ou 5 s : l'heure de départ et
// le décalage de la course sont ceux du clic.
TEST_F(Confiance, departEtRepriseDateesAuClicPasALaFermetureDeLaBoite) {
    for (const bool reprise : {false, true})
        for (const int64_t attente : {0, 5000}) {
            SCOPED_TRACE(std::string(reprise ? "Reprise" : "Départ") + " après " +
                         std::to_string(attente) + " ms");
            neuf();
            cliquer(1, "Bt_Depart_Arret");
            t = 180000;
            if (reprise) {
                cliquer(2, "Bt_Depart_Arret");
                t = 240000;
                course(2).L_Duree.Caption = QStringLiteral("00:01:00");
                cliquer(2, "Bt_Suspendre");
                ASSERT_TRUE((course(2)).suspendue());
                t = 300000;
            }
            repondeur.pendant = [&](const MessageMontre& m) {
                if (m.texte.contains(QStringLiteral("déjà ouvert"))) t += attente;
            };
            cliquer(2, reprise ? "Bt_Suspendre" : "Bt_Depart_Arret");
            repondeur.pendant = nullptr;
            ASSERT_EQ(course(2).Bt_Suspendre.Caption, TexteSuspendre);
            EXPECT_EQ(course(2).S_Duree.Caption,
                      reprise ? QStringLiteral("-00:04:00,000") : QStringLiteral("-00:03:00,000"));
            EXPECT_EQ(course(2).L_HeureDebut.Caption, QStringLiteral("12:03:00"));
            // Un passage à 6:00 du décodeur : 3:00 de course, ou 2:00 après la reprise.
            passer({{"002001", 360000}});
            EXPECT_EQ(cellule(2, 2, 6),
                      reprise ? QStringLiteral("00:02:00,000") : QStringLiteral("00:03:00,000"));
        }
}

// Décodeur éteint et rallumé pendant une course : son horloge repart de zéro, ses passages ne
// comptent plus. Les boutons d'essai de la configuration ne le remettent pas à zéro sous la
// course ; « Démarrage » offre de la remettre à zéro (la commande de départ, rien d'autre) : la
// course continue sur la nouvelle horloge sans qu'un seul temps saute.
TEST_F(Confiance, decodeurRallumePendantUneCourseRemisALHeureDesCourses) {
    neuf();
    cliquer(1, "Bt_Depart_Arret");
    passer({{"001001", 60000}, {"001002", 62000}});
    ASSERT_EQ(Tours(1, 2), QStringLiteral("1"));
    ASSERT_EQ(horlogesPosees(), QList<int64_t>{0});

    // Rallumé à 3:05,250 de course : ses passages datent de sa nouvelle horloge.
    t = 185250;
    passer({{"001001", 4000}});
    EXPECT_EQ(Tours(1, 2), QStringLiteral("1"));

    Frm_Configuration configuration;
    configuration.show();
    auto* demarrage = configuration.findChild<QWidget*>(QStringLiteral("Bt_TestConnexionEthernet"));
    auto* arret = configuration.findChild<QWidget*>(QStringLiteral("Bt_Arrêt"));
    ASSERT_TRUE(demarrage && arret);
    repondeur.vider();
    CliquerControle(arret);
    repondeur.repondre(Reponse::Non);
    CliquerControle(demarrage);
    ASSERT_EQ(repondeur.messages().size(), 2);
    EXPECT_TRUE(
        repondeur.messages()[0].texte.contains(QStringLiteral("Des courses sont en cours")));
    EXPECT_TRUE(liaison().MSComm.PortOpen());
    lire();
    for (const CommandeHote& c : recues)
        EXPECT_NE(c.genre, CommandeHote::Arret);
    EXPECT_EQ(horlogesPosees(), QList<int64_t>{0});

    repondeur.repondre(Reponse::Oui);
    CliquerControle(demarrage);
    // Remise à zéro à 3:05,250 de course : la course y passe, son décalage le dit.
    EXPECT_EQ(horlogesPosees(), (QList<int64_t>{0, 0}));
    EXPECT_EQ(course(1).S_Duree.Caption, QStringLiteral("00:03:05,250"));
    EXPECT_EQ(course(1).Horloge.intervalles().size(), 2u);
    configuration.close();

    t = 185250 + 60000;
    passer({{"001001", 60000}});
    EXPECT_EQ(Tours(1, 2), QStringLiteral("2"));
    EXPECT_EQ(DernierPassage(1, 2), QStringLiteral("00:04:05,250"));
}

// Une course récupérée est suspendue, donc en cours : « RAZ » n'y est pas offert (un clic aurait
// effacé ses tours, puis la sauvegarde suivante son classeur).
TEST_F(ConfianceClasseur, razGriseeApresRecuperationRendueALArret) {
    importer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(razActif());
    cliquer(1, "Bt_Depart_Arret");
    passer({{code(2), 100000}, {code(3), 110000}, {code(2), 200000}});
    cliquer(1, "Bt_Depart_Arret"); // arrêt confirmé, enregistré
    ASSERT_EQ(course(1).Bt_Depart_Arret.Caption, TexteDepart);
    EXPECT_TRUE(razActif());
    const QStringList enregistre = tours();
    ASSERT_TRUE(enregistre.join(u'|').contains(QStringLiteral(" 2 00:03:20,000")));

    importer();
    cliquer(1, "Bt_Recuperation");
    ASSERT_TRUE((course(1)).suspendue());
    EXPECT_EQ(tours(), enregistre);
    EXPECT_FALSE(razActif());
    repondeur.vider();
    controleCourses().RemiseAZero(course(1));
    EXPECT_EQ(tours(), enregistre);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(QStringLiteral("est en cours")));

    cliquer(1, "Bt_Suspendre");
    EXPECT_FALSE(razActif());
    cliquer(1, "Bt_Depart_Arret");
    EXPECT_TRUE(razActif());
}

// La fenêtre principale fermée (OK à « Etes-vous sur de vouloir sortir ? ») pendant une course :
// le classeur reçoit ce que l'écran montrait, pas la dernière sauvegarde du cycle, et le décodeur
// est arrêté.
TEST_F(ConfianceClasseur, fermetureDuProgrammeEnregistreLaCourseEtArreteLeDecodeur) {
    importer();
    ASSERT_FALSE(HasFatalFailure());
    cliquer(1, "Bt_Depart_Arret");
    passer({{code(2), 100000}, {code(3), 110000}, {code(2), 200000}, {code(4), 250000}});
    const QStringList ecran = tours();
    ASSERT_TRUE(ecran.join(u'|').contains(QStringLiteral(" 2 00:03:20,000")))
        << qPrintable(ecran.join(u'|'));
    int fins = 0;
    auto finAvant = Frm_Transpondeur::FinProgramme();
    Frm_Transpondeur::FinProgramme() = [&fins] { ++fins; };
    {
        Frm_Transpondeur principale;
        principale.show();
        lire();
        EXPECT_TRUE(principale.close());
    }
    Frm_Transpondeur::FinProgramme() = finAvant;
    EXPECT_EQ(fins, 1);
    EXPECT_FALSE(liaison().MSComm.PortOpen());
    lire();
    EXPECT_TRUE(std::any_of(recues.begin(), recues.end(),
                            [](const CommandeHote& c) { return c.genre == CommandeHote::Arret; }));

    importer();
    cliquer(1, "Bt_Recuperation");
    EXPECT_EQ(tours(), ecran);
}
