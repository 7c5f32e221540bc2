#include "base/Horloge.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/Cycle.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <map>
#include <vector>

namespace {

// Un scénario de courses échelonnées, joué sur une horloge du poste simulée : l'horloge du
// décodeur est celle que ses commandes de remise à zéro ont posée (vue par le décodeur simulé).
struct Evenement {
    int64_t t;
    enum Genre { Depart, Suspension, Reprise, Passage } genre;
    int course;
    const char* code = nullptr;
    // Heure du passage sur la ligne quand l'enregistrement arrive en retard (-1 : t).
    int64_t heurePassage = -1;
};

const std::vector<Evenement> Scenario = {
    {0, Evenement::Depart, 1},
    {60000, Evenement::Passage, 1, "100001"},
    {120000, Evenement::Passage, 1, "100001"},
    {180000, Evenement::Depart, 2},
    {200000, Evenement::Passage, 1, "100001"},
    {240000, Evenement::Passage, 2, "200002"},
    {300000, Evenement::Suspension, 1},
    {330000, Evenement::Passage, 1, "100001"}, // pendant la suspension : rien
    {330500, Evenement::Passage, 2, "200002"},
    {360000, Evenement::Reprise, 1},
    {410000, Evenement::Passage, 3, "300003"}, // avant le départ de la course 3 : rien
    {420000, Evenement::Depart, 3},
    {421000, Evenement::Passage, 3, "300003", 415000}, // passé avant le départ, reçu après
    {430000, Evenement::Passage, 1, "100001"},
    {450000, Evenement::Passage, 3, "300003"},
    {470000, Evenement::Passage, 2, "200002"},
    {500000, Evenement::Passage, 3, "300003"},
    {520000, Evenement::Passage, 1, "100001"},
};

class Operations : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        liaison().Horloge.installerSources([this] { return t; }, nullptr);
        InstallerHorloge([this] { return QTime(8, 0).addMSecs(int(t)); });
    }
    void TearDown() override {
        InstallerHorloge(nullptr);
        liaison().Horloge.installerSources(nullptr, nullptr);
        BancLiaison::TearDown();
    }

    // Joue le scénario pour les courses données ; les passages des autres n'arrivent à personne.
    void jouer(const std::vector<int>& courses) {
        ReinitialiserProgramme();
        PreparerCourse(1, {QStringLiteral("100001")}, false);
        PreparerCourse(2, {QStringLiteral("200002")}, false);
        PreparerCourse(3, {QStringLiteral("300003")}, false);
        const auto active = [&](int n) {
            return std::find(courses.begin(), courses.end(), n) != courses.end();
        };
        int64_t remiseAZero = 0;
        CadreProgressionMemoire cadre;
        for (const Evenement& e : Scenario) {
            t = e.t;
            Course& c = programme().course(e.course);
            switch (e.genre) {
            case Evenement::Depart:
            case Evenement::Reprise:
                if (!active(e.course)) continue;
                if (e.genre == Evenement::Depart)
                    controleCourses().DepartArret(c, cadre);
                else
                    controleCourses().SuspendreReprendre(c, cadre);
                for (const CommandeHote& h : sim->commandes(300))
                    if (h.genre == CommandeHote::Horloge) remiseAZero = t;
                break;
            case Evenement::Suspension:
                if (!active(e.course)) continue;
                // La durée que le cycle de la seconde aurait affichée.
                c.L_Duree.Caption = QTime(0, 0)
                                        .addMSecs(int(t - depart[e.course]))
                                        .toString(QStringLiteral("HH:mm:ss"));
                controleCourses().SuspendreReprendre(c, cadre);
                break;
            case Evenement::Passage:
                if (!liaison().MSComm.PortOpen()) continue;
                const int64_t passage = e.heurePassage < 0 ? t : e.heurePassage;
                // Le décodeur ne peut pas dater un passage d'avant sa remise à zéro.
                if (passage < remiseAZero) continue;
                QString lot = Rec(e.code, passage - remiseAZero);
                TraiterReception(lot, liaison().MSComm, programme(), nullptr, &liaison().Horloge);
                break;
            }
            if (e.genre == Evenement::Depart) depart[e.course] = t;
        }
    }

    // Colonnes 5 à la fin de la ligne du concurrent : tours, dernier passage, places et temps.
    QStringList ligne(int n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        QStringList l;
        for (int c = 5; c < g.Cols(); ++c)
            l << g.TextMatrix(2, c);
        return l;
    }

    int64_t t = 0;
    std::map<int, int64_t> depart;
};

} // namespace

// Des départs échelonnés, une suspension et une reprise pendant que d'autres courses tiennent le
// décodeur : chaque course a exactement les tours et les temps qu'elle aurait courue seule.
TEST_F(Operations, departsEchelonnesCommeSeules) {
    std::map<int, QStringList> seules;
    for (int n : {1, 2, 3}) {
        jouer({n});
        seules[n] = ligne(n);
        // Les courses arrêtées rendent le décodeur.
        for (int k = 1; k <= 4; ++k)
            if (programme().course(k).enCours() && !(programme().course(k)).suspendue()) {
                repondeur.repondre(Reponse::Ok);
                CadreProgressionMemoire cadre;
                controleCourses().DepartArret(programme().course(k), cadre);
            }
    }
    jouer({1, 2, 3});
    EXPECT_EQ(programme().NbCoursesEnCours(), 3);
    for (int n : {1, 2, 3})
        EXPECT_EQ(ligne(n), seules[n]) << n;
    // Course 1 : 5:00 de course à la suspension, puis 1:10 et 2:40 après la reprise.
    EXPECT_EQ(Tours(1, 2), QStringLiteral("5"));
    EXPECT_EQ(DernierPassage(1, 2), QStringLiteral("00:07:40,000"));
    EXPECT_EQ(DernierPassage(2, 2), QStringLiteral("00:04:50,000"));
    EXPECT_EQ(Tours(3, 2), QStringLiteral("2"));
    EXPECT_EQ(DernierPassage(3, 2), QStringLiteral("00:01:20,000"));
    EXPECT_EQ(programme().course(3).L_Meilleur.Caption, QStringLiteral("00:00:30,000"));
}

// Les échéances se comparent modulo 24 h : celles calculées juste avant minuit (24 h et plus)
// tombent encore, et une échéance d'avant minuit passe encore après minuit.
TEST(Cycle, echeancesAutourDeMinuit) {
    struct Cas {
        const char* maintenant;
        const char* echeance;
        bool passee;
    };
    const Cas cas[] = {
        {"14:00:00", "00:00:00", true}, // pas encore calculée : le premier tic la fait
        {"14:00:00", "", true},          {"14:00:31", "14:00:30", true},
        {"14:00:30", "14:00:30", false}, {"14:00:29", "14:00:30", false},
        {"23:59:59", "24:04:59", false}, {"00:05:00", "24:04:59", true},
        {"00:04:59", "24:04:59", false}, {"00:00:01", "23:59:59", true},
        {"12:30:00", "23:59:59", false}, // plus de 12 h d'avance : pas encore
    };
    for (const Cas& c : cas)
        EXPECT_EQ(
            EcheancePassee(QString::fromLatin1(c.maintenant), QString::fromLatin1(c.echeance)),
            c.passee)
            << c.maintenant << " " << c.echeance;
}

TEST_F(Operations, departManqueRendLeDecodeurEtRazRemetLesCles) {
    ReinitialiserProgramme();
    PreparerCourse(1, {QStringLiteral("100001")}, false);
    CadreProgressionMemoire cadre;
    // Un port qui ne s'ouvre pas : la course reste au départ et ne tient pas le décodeur.
    parametres().Port = QStringLiteral("Com7");
    controleCourses().DepartArret(programme().course(1), cadre);
    EXPECT_EQ(programme().course(1).Bt_Depart_Arret.Caption, TexteDepart);
    EXPECT_EQ(programme().NbCoursesEnCours(), 0);
    parametres().Port = QStringLiteral("Com1");

    // Une action de classeur sans classeur : un message qui nomme la course, rien d'autre.
    repondeur.vider();
    EXPECT_FALSE(controleCourses().ExporterCourse(programme().course(1), cadre, QString()));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(QStringLiteral("course 1")));
    EXPECT_FALSE(cadre.CadreVisible);

    // RAZ : clé 1000 + dossard, tout vidé à partir de la colonne 5, lignes 1 et suivantes.
    GrilleConcurrents& g = programme().course(1).MSFlexGrid;
    g.setTextMatrix(2, 3, QStringLiteral("12"));
    g.setTextMatrix(2, 6, QStringLiteral("00:01:00,000"));
    g.setTextMatrix(1, 6, QStringLiteral("3"));
    programme().course(1).L_NbrTours.Caption = QStringLiteral("7");
    controleCourses().RemiseAZero(programme().course(1));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("101200:00'00\"000"));
    for (int c = 5; c < g.Cols(); ++c) {
        EXPECT_TRUE(g.TextMatrix(2, c).isEmpty()) << c;
        EXPECT_TRUE(g.TextMatrix(1, c).isEmpty()) << c;
    }
    EXPECT_EQ(programme().course(1).L_Toursfait.Caption, QStringLiteral("7"));
}

// Fin polie (signal de fin, "Détruire" d'un autre exemplaire) : chaque course en marche qui a un
// classeur y est enregistrée, le port est fermé, et aucune boîte n'attend personne.
TEST_F(Operations, finPolieEnregistreLesCoursesEnMarcheEtFermeLePort) {
    ReinitialiserProgramme();
    PreparerCourse(1, {QStringLiteral("100001")}, false);
    PreparerCourse(2, {QStringLiteral("200002")}, false);
    PreparerCourse(3, {QStringLiteral("300003")}, false);
    programme().CheminClasseur[1] = QStringLiteral("/tmp/course1.xls");
    programme().CheminClasseur[3] = QStringLiteral("/tmp/course3.xls");
    CadreProgressionMemoire cadre;
    controleCourses().DepartArret(programme().course(1), cadre);
    controleCourses().DepartArret(programme().course(2), cadre);
    ASSERT_TRUE(liaison().MSComm.PortOpen());
    int actions = 0;
    InstallerServiceTableur({[&](const OperationTableur&) { return ++actions, true; }, {}});
    repondeur.vider();
    controleCourses().SauverEtFermer(cadre);
    InstallerServiceTableur({});
    EXPECT_EQ(actions, 1); // la course 1 ; la 2 n'a pas de classeur, la 3 ne tourne pas
    EXPECT_FALSE(liaison().MSComm.PortOpen());
    EXPECT_TRUE(repondeur.messages().isEmpty());
    bool arret = false;
    for (const CommandeHote& h : sim->commandes(300))
        arret = arret || h.genre == CommandeHote::Arret;
    EXPECT_TRUE(arret);
}

// L'arrêt enregistre le classement final : un concurrent qui a pris la tête depuis le dernier
// classement du cycle est enregistré premier, pas à sa place d'il y a quelques secondes.
TEST_F(Operations, arretEnregistreLeClassementFinal) {
    ReinitialiserProgramme();
    PreparerCourse(1, {QStringLiteral("100001"), QStringLiteral("100002")}, false);
    programme().CheminClasseur[1] = QStringLiteral("/tmp/course1.xls");
    Course& c = programme().course(1);
    // Seules les lignes qui ont un dossard reçoivent une place.
    c.MSFlexGrid.setTextMatrix(2, 3, QStringLiteral("1"));
    c.MSFlexGrid.setTextMatrix(3, 3, QStringLiteral("2"));
    CadreProgressionMemoire cadre;
    controleCourses().DepartArret(c, cadre);
    for (const auto& [code, ms] :
         {std::pair{"100001", 60000}, {"100002", 61000}, {"100002", 121000}}) {
        QString lot = Rec(code, ms);
        TraiterReception(lot, liaison().MSComm, programme(), nullptr, &liaison().Horloge);
    }
    QStringList ordre;
    InstallerServiceTableur({[&](const OperationTableur&) {
                                 for (int r = 2; r < c.MSFlexGrid.Rows(); ++r)
                                     ordre << c.MSFlexGrid.TextMatrix(r, 0) + u' ' +
                                                  c.MSFlexGrid.TextMatrix(r, 2);
                                 return true;
                             },
                             {}});
    controleCourses().DepartArret(c, cadre);
    InstallerServiceTableur({});
    EXPECT_EQ(ordre, (QStringList{QStringLiteral("1 100002"), QStringLiteral("2 100001")}));
}

// Le décodeur débranché puis rebranché pendant qu'une course tourne : la course suivante rouvre
// le port sans remettre l'horloge du décodeur à zéro, la course en marche garde ses temps.
TEST_F(Operations, portRouvertPendantUneCourseGardeLHorloge) {
    ReinitialiserProgramme();
    PreparerCourse(1, {QStringLiteral("100001")}, false);
    PreparerCourse(2, {QStringLiteral("200002")}, false);
    CadreProgressionMemoire cadre;
    controleCourses().DepartArret(programme().course(1), cadre);
    sim->commandes(300);
    t = 60000;
    FermerPort(liaison()); // comme un décodeur débranché : la course 1 tourne encore
    ASSERT_EQ(programme().NbCoursesEnCours(), 1);
    t = 120000;
    controleCourses().DepartArret(programme().course(2), cadre);
    ASSERT_TRUE(liaison().MSComm.PortOpen());
    bool remiseAZero = false;
    for (const CommandeHote& h : sim->commandes(300))
        remiseAZero = remiseAZero || h.genre == CommandeHote::Horloge;
    EXPECT_FALSE(remiseAZero);
    EXPECT_EQ(programme().course(2).S_Duree.Caption, QStringLiteral("-00:02:00,000"));
    QString lot = Rec("100001", 180000) + Rec("200002", 190000);
    TraiterReception(lot, liaison().MSComm, programme(), nullptr, &liaison().Horloge);
    EXPECT_EQ(ligne(1).mid(0, 2),
              (QStringList{QStringLiteral("1"), QStringLiteral("00:03:00,000")}));
    EXPECT_EQ(ligne(2).mid(0, 2),
              (QStringList{QStringLiteral("1"), QStringLiteral("00:01:10,000")}));
}
