// Rejeu du journal : une course chronométrée par le vrai pseudo-terminal, enregistrée au milieu,
// puis perdue ; récupérée du classeur et rejouée, elle a le tableau de la course sans coupure.
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/JournalRejeu.h"
#include "tests/link/Banc.h"
#include "tests/workbooks/TableurMemoire.h"
#include "timing/Programme.h"

namespace {

const QStringList Codes = {QStringLiteral("100001"), QStringLiteral("100002"),
                           QStringLiteral("100003")};

// Le tableau des concurrents tel que la récupération le rend : colonnes 1 à la fin (la place,
// colonne 0, et la ligne de la course ne sont pas enregistrées) et les tours restants du meneur.
QStringList Tableau() {
    const Course& c = programme().course(1);
    const GrilleConcurrents& g = c.MSFlexGrid;
    QStringList t{c.L_Toursfait.Caption};
    for (int r = 2; r < g.Rows(); ++r)
        for (int col = 1; col < g.Cols(); ++col)
            t << g.TextMatrix(r, col);
    return t;
}

class Rejeu : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        liaison().Journal.fermer();
        ReinitialiserProgramme();
        programme().CheminClasseur[1] = dossier() + QStringLiteral("/course1.xls");
        tableur.fichiers[programme().CheminClasseur[1]]
            .feuilles[QStringLiteral("Classement_Transpondeur")];
        InstallerServiceTableur({[this](const OperationTableur& op) { return op(tableur); },
                                 [](const QString&) { return false; }});
        // L'heure du décodeur vue du poste : celle des passages envoyés.
        liaison().Horloge.installerSources([this] { return t; }, nullptr);
    }
    void TearDown() override {
        liaison().Horloge.installerSources(nullptr, nullptr);
        InstallerServiceTableur({});
        if (liaison().MSComm.PortOpen()) FermerPort(liaison());
        liaison().Journal.fermer();
        BancLiaison::TearDown();
    }

    // Envoie les passages (code, heure du décodeur) par le pseudo-terminal, deux par lot, et
    // attend que chaque lot soit au journal : son traitement est alors fini (même fil).
    void envoyer(const QList<std::pair<int, int64_t>>& passages) {
        for (qsizetype i = 0; i < passages.size(); i += 2) {
            QByteArray lot;
            for (qsizetype k = i; k < std::min(i + 2, passages.size()); ++k)
                lot += Ligne(Codes[passages[k].first].toLatin1(), passages[k].second);
            envoyerLot(lot);
        }
    }
    void envoyerLot(const QByteArray& lot) {
        // L'en-tête avec la première ligne ; les départs, suspensions et reprises y sont aussi.
        attendu = (liaison().Journal.chemin().isEmpty() ? 1 : lignesJournal()) + lot.count('<');
        sim->envoyer(lot);
        ASSERT_TRUE(AttendreQue(
            [&] { return !liaison().Journal.chemin().isEmpty() && lignesJournal() == attendu; }));
    }
    qsizetype lignesJournal() const {
        QFile f(liaison().Journal.chemin());
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }

    TableurMemoire tableur;
    int64_t t = 0;
    qsizetype attendu = 0;
    CadreProgressionMemoire cadre;
};

} // namespace

TEST_F(Rejeu, RecuperationPlusRejeuCommeSansCoupure) {
    PreparerCourse(1, Codes, false);
    controleCourses().DepartArret(programme().course(1), cadre);
    ASSERT_TRUE(liaison().MSComm.PortOpen());
    envoyer({{0, 60000}, {1, 61000}, {2, 65000}, {0, 120000}, {1, 122000}});
    // Un enregistrement de la seconde : ce qu'il contient est le point de départ du rejeu.
    const QDateTime depuis = QDateTime::currentDateTime();
    ASSERT_TRUE(
        controleCourses().ExporterCourse(programme().course(1), cadre, QStringLiteral("Non")));
    // Après lui : des tours, un passage trop proche, un renvoyé plus ancien, un endommagé.
    envoyer({{2, 130000}, {0, 180000}, {0, 181000}, {1, 121000}, {1, 183000}, {2, 200000}});
    QByteArray abime = Ligne(Codes[2].toLatin1(), 260000);
    abime[8] = '7';
    envoyerLot(abime);
    envoyer({{0, 240000}, {1, 250000}});
    const QStringList sansCoupure = Tableau();
    ASSERT_EQ(Tours(1, 2), QStringLiteral("4"));

    // Le programme est perdu : rien ne reste que le classeur et le journal.
    const QString journal = liaison().Journal.chemin();
    FermerPort(liaison());
    ReinitialiserProgramme();
    programme().CheminClasseur[1] = dossier() + QStringLiteral("/course1.xls");
    PreparerCourse(1, Codes, false);
    // Une autre course en marche ne reçoit rien du rejeu.
    PreparerCourse(2, Codes, true);
    ASSERT_TRUE(
        controleCourses().RecupererCourse(programme().course(1), cadre, QStringLiteral("Non")));
    ASSERT_TRUE((programme().course(1)).suspendue());
    ASSERT_NE(Tableau(), sansCoupure);

    const ResultatRejeu r = RejouerJournal(programme(), journal, depuis, {1});
    EXPECT_TRUE(r.echec.isEmpty());
    EXPECT_EQ(r.rejoues, 8);
    EXPECT_EQ(r.endommages, 1);
    EXPECT_EQ(r.avant, 5);
    EXPECT_EQ(Tableau(), sansCoupure);
    EXPECT_TRUE((programme().course(1)).suspendue());
    EXPECT_TRUE(LignesEnregistrees(2).isEmpty());

    // Une seule fois : rejouer de nouveau, ou tout le journal depuis le début, ne change rien.
    RejouerJournal(programme(), journal, depuis, {1});
    EXPECT_EQ(Tableau(), sansCoupure);
    RejouerJournal(programme(), journal, QDateTime(), {1});
    EXPECT_EQ(Tableau(), sansCoupure);

    // Un journal absent : un message, rien ne change.
    EXPECT_FALSE(RejouerJournal(programme(), journal + "x", depuis, {1}).echec.isEmpty());
    EXPECT_EQ(Tableau(), sansCoupure);
}

// Suspendue puis reprise après le dernier enregistrement : le rejeu ne compte rien de ce qui est
// passé pendant la suspension et compte la suite sur l'horloge de la course, comme elle l'a fait.
TEST_F(Rejeu, SuspensionEtRepriseApresLEnregistrement) {
    PreparerCourse(1, Codes, false);
    PreparerCourse(2, {QStringLiteral("200001")}, false);
    Course& c1 = programme().course(1);
    controleCourses().DepartArret(programme().course(2),
                                  cadre); // tient le décodeur pendant la suspension
    controleCourses().DepartArret(c1, cadre);
    t = 62000;
    envoyer({{0, 60000}, {1, 61000}, {2, 62000}});
    const QDateTime depuis = QDateTime::currentDateTime();
    ASSERT_TRUE(controleCourses().ExporterCourse(c1, cadre, QStringLiteral("Non")));
    const auto enregistre = tableur.fichiers;
    t = 120000;
    envoyer({{0, 120000}});
    t = 180000;
    controleCourses().SuspendreReprendre(c1, cadre);
    t = 190000;
    envoyer({{1, 190000}}); // passé pendant la suspension : ne compte pas
    t = 200000;
    controleCourses().SuspendreReprendre(c1, cadre);
    ASSERT_FALSE(c1.suspendue());
    // 20 s de suspension : décalées.
    t = 231000;
    envoyer({{0, 230000}, {1, 231000}});
    const QStringList sansCoupure = Tableau();
    ASSERT_EQ(Tours(1, 2), QStringLiteral("3"));
    ASSERT_EQ(Tours(1, 3), QStringLiteral("2"));
    const QString decalage = c1.S_Duree.Caption;

    // Perdu après la reprise : le classeur ne tient que l'enregistrement d'avant la suspension.
    const QString journal = liaison().Journal.chemin();
    FermerPort(liaison());
    liaison().Journal.fermer(); // le programme relancé écrit un autre journal
    tableur.fichiers = enregistre;
    ReinitialiserProgramme();
    programme().CheminClasseur[1] = dossier() + QStringLiteral("/course1.xls");
    PreparerCourse(1, Codes, false);
    ASSERT_TRUE(
        controleCourses().RecupererCourse(programme().course(1), cadre, QStringLiteral("Non")));
    const ResultatRejeu r = RejouerJournal(programme(), journal, depuis, {1});
    EXPECT_EQ(r.illisibles, 0);
    EXPECT_EQ(Tableau(), sansCoupure);
    EXPECT_EQ(programme().course(1).S_Duree.Caption, decalage);
}
