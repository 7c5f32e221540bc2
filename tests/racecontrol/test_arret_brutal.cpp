// Un programme tué (kill -9) en pleine course, sur un vrai classeur .xls dans LibreOffice. Ce même
// exécutable, relancé, fait le programme : il importe la course, la chronomètre depuis le décodeur
// simulé, l'enregistre par la sauvegarde du cycle (un lot arrive pendant l'enregistrement), reçoit
// d'autres passages, puis il est tué. rejouer_journal depuis le début de l'enregistrement, puis la
// récupération du classeur, rendent le tableau de la même course chronométrée sans coupure.
#include "base/ListeProcessus.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/Cycle.h"
#include "tests/link/Banc.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <unistd.h>
#include <utility>

namespace {

// Dossier du classeur de la course à tuer : posé seulement pour le programme relancé.
const char* const VariableDossier = "VIVO_ARRET_BRUTAL";
const QString FormatHeure = QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz");

struct PassageCourse {
    int inscrit; // 1 à 6 ; le 6 ne passe jamais
    int64_t ms;  // heure du décodeur
    bool abime = false;
};

// Avant l'enregistrement ; au début de l'enregistrement (le 4 y passe pour la première fois) ;
// après lui : un passage trop proche, un renvoyé plus ancien, le premier du 5, un endommagé. Le
// tour minimum est de 1:18 (1,2 km à 55 km/h).
const QList<PassageCourse> Avant = {
    {1, 120000}, {2, 122000}, {3, 130000}, {1, 240000}, {2, 244000}};
const QList<PassageCourse> Pendant = {{3, 260000}, {4, 262000}, {1, 360000}};
// Puis le 5 enchaîne 130 tours de 1:20 : la course est longue (300 tours), ses tours au-delà du
// 125e vont dans la feuille de suite du classeur, par le rejeu comme par l'enregistrement.
const QList<PassageCourse> Apres = [] {
    QList<PassageCourse> p = {{1, 362000},       {2, 242000}, {2, 366000}, {5, 380000}, {3, 400000},
                              {3, 520000, true}, {1, 480000}, {2, 500000}, {4, 502000}};
    for (int k = 1; k <= 130; ++k)
        p.append({5, 380000 + k * 80000});
    return p;
}();
// Après la reprise de la course récupérée : le décodeur n'a jamais cessé de compter sur l'horloge
// réglée au départ.
const QList<PassageCourse> Ensuite = {{1, 600000}, {2, 620000}, {3, 640000},
                                      {4, 650000}, {5, 700000}, {1, 720000}};

// Ce que la récupération rend : les tours restants du meneur et, ligne après ligne, les colonnes
// que le classeur garde (2 à la fin). La place (0), la clé de tri (1, refaite à chaque classement)
// et la ligne de la course ne sont pas enregistrées.
QStringList Tableau() {
    const Course& c = programme().course(1);
    const GrilleConcurrents& g = c.MSFlexGrid;
    QStringList t{c.L_Toursfait.Caption};
    for (int r = 2; r < g.Rows(); ++r)
        for (int col = 2; col < g.Cols(); ++col)
            t << g.TextMatrix(r, col);
    return t;
}

// Les tuyaux d'osl (sockets nommés OSL_PIPE_...) qu'écoute un soffice : tué, il les laisse dans
// /tmp.
QStringList TuyauxDe(pid_t pid) {
    QSet<QByteArray> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char cible[64] = {};
        const ssize_t n =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), cible, sizeof cible - 1);
        const QByteArray texte(cible, n > 0 ? n : 0);
        if (texte.startsWith("socket:[")) inodes.insert(texte.mid(8).chopped(1));
    }
    QStringList chemins;
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) return chemins;
    for (const QByteArray& ligne : sockets.readAll().split('\n')) {
        const QList<QByteArray> champs = ligne.simplified().split(' ');
        if (champs.size() >= 8 && inodes.contains(champs[6]) && champs[7].startsWith('/') &&
            champs[7].contains("/OSL_PIPE_"))
            chemins.append(QFile::decodeName(champs[7]));
    }
    return chemins;
}

// Le cadre de l'action : au début de l'enregistrement, le décodeur envoie un lot que la réception
// traite pendant que LibreOffice travaille (la boucle d'événements reste servie).
class CadreEnvoi : public CadreProgressionMemoire {
public:
    void afficherCadre(const QString& l) override {
        CadreProgressionMemoire::afficherCadre(l);
        if (auto envoi = std::exchange(auDebut, nullptr)) envoi();
    }
    std::function<void()> auDebut;
};

class ArretBrutal : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        liaison().Journal.fermer();
        ValeursParDefautTemps();
        InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
    }
    void TearDown() override {
        if (liaison().MSComm.PortOpen()) FermerPort(liaison());
        liaison().Journal.fermer();
        ArreterTableur();
        InstallerServiceTableur({});
        BancLiaison::TearDown();
    }

    QByteArray lot(const QList<PassageCourse>& passages, qsizetype debut, qsizetype n) {
        QByteArray octets;
        for (qsizetype i = debut; i < std::min(debut + n, passages.size()); ++i) {
            const PassageCourse& p = passages[i];
            QByteArray l = Ligne(codes.value(p.inscrit), p.ms);
            if (p.abime) l[8] = l[8] == '7' ? '8' : '7';
            octets += l;
        }
        return octets;
    }
    // Le lot est reçu quand le programme l'a acquitté : il est alors au journal et compté.
    void attendreAcquit(int avant) {
        ASSERT_TRUE(AttendreQue([&] {
            sim->commandes();
            return sim->acquittements() > avant;
        }));
    }
    void envoyer(const QList<PassageCourse>& passages) {
        for (qsizetype i = 0; i < passages.size(); i += 2) {
            const int avant = sim->acquittements();
            sim->envoyer(lot(passages, i, 2));
            attendreAcquit(avant);
        }
    }

    // La course 1 de ce classeur importée, partie, enregistrée par le cycle au milieu de ses
    // passages ; depuis : l'heure du poste au début de l'enregistrement.
    void chronometrer(const QString& classeur, QDateTime& depuis) {
        ReinitialiserProgramme();
        programme().CheminClasseur[1] = classeur;
        Course& c = programme().course(1);
        CadreEnvoi cadre;
        ASSERT_TRUE(controleCourses().ImporterCourse(c, cadre));
        ASSERT_EQ(c.MSFlexGrid.Rows(), 8);
        // Le tableau importé tient les inscrits dans l'ordre du classeur, aux lignes 2...
        codes = {QByteArray()};
        for (int r = 2; r < 8; ++r)
            codes << c.MSFlexGrid.TextMatrix(r, 2).toLatin1();
        controleCourses().DepartArret(c, cadre);
        ASSERT_TRUE(liaison().MSComm.PortOpen());
        envoyer(Avant);

        // Le premier tic du cycle fait la sauvegarde périodique des courses en marche.
        Cycle cycle(controleCourses(), cadre);
        int acquitsAvant = 0;
        cadre.auDebut = [&] {
            acquitsAvant = sim->acquittements();
            sim->envoyer(lot(Pendant, 0, Pendant.size()));
        };
        depuis = QDateTime::currentDateTime();
        cycle.Timer1_Timer();
        ASSERT_EQ(cadre.Legende, QStringLiteral("Progression de l'exportation"));
        // Chaque passage complet est compté dès son arrivée : le 1 a son troisième tour (à 6:00)
        // avant la fin de l'enregistrement.
        const GrilleConcurrents& g = c.MSFlexGrid;
        QString toursDu1;
        for (int r = 2; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 2).toLatin1() == codes[1]) toursDu1 = g.TextMatrix(r, 5);
        ASSERT_EQ(toursDu1, QStringLiteral("3"))
            << "le lot envoyé au début de l'enregistrement devait être reçu pendant lui";
        // Son acquittement ferme le lot, après l'attente du rassemblement.
        attendreAcquit(acquitsAvant);
        envoyer(Apres);
    }
    // « Récupération » dans un programme neuf : la course importée puis récupérée du classeur.
    void recuperer(const QString& classeur) {
        ReinitialiserProgramme();
        programme().CheminClasseur[1] = classeur;
        CadreProgressionMemoire cadre;
        ASSERT_TRUE(controleCourses().ImporterCourse(programme().course(1), cadre));
        ASSERT_TRUE(
            controleCourses().RecupererCourse(programme().course(1), cadre, QStringLiteral("Non")));
        EXPECT_TRUE((programme().course(1)).suspendue());
    }

    QList<QByteArray> codes; // code du transpondeur de chaque inscrit (1 à 6)
};

} // namespace

// Le programme à tuer, lancé seulement par le test suivant.
TEST_F(ArretBrutal, ProgrammeTue) {
    const QString dossierTue = qEnvironmentVariable(VariableDossier);
    if (dossierTue.isEmpty())
        GTEST_SKIP() << "lancé par ArretBrutal.RecupereEtRejoueCommeSansCoupure";
    QDateTime depuis;
    chronometrer(QDir(dossierTue).filePath(QStringLiteral("course1.xls")), depuis);
    ASSERT_FALSE(HasFatalFailure());
    // Prêt (écrit d'un coup) : le début de l'enregistrement et le soffice qui doit mourir avec
    // le programme.
    QFile pret(QDir(dossierTue).filePath(QStringLiteral("pret.tmp")));
    ASSERT_TRUE(pret.open(QIODevice::WriteOnly));
    pret.write(depuis.toString(FormatHeure).toUtf8() + '\n' +
               QByteArray::number(ProcessusTableur()) + '\n');
    pret.close();
    ASSERT_TRUE(pret.rename(QDir(dossierTue).filePath(QStringLiteral("pret.txt"))));
    // La course continue, boucle servie, jusqu'au kill -9.
    AttendreQue([] { return false; }, 120000);
    ADD_FAILURE() << "le programme n'a pas été tué";
}

TEST_F(ArretBrutal, RecupereEtRejoueCommeSansCoupure) {
    if (!qEnvironmentVariableIsEmpty(VariableDossier)) GTEST_SKIP();
    const QDir d(dossier());
    for (const char* s : {"tue", "sans-coupure", "tmp"})
        ASSERT_TRUE(d.mkpath(QString::fromLatin1(s)));
    const QString modele = d.filePath(QStringLiteral("modele.xls"));
    {
        auto t = CreerTableur();
        ModeleClasseur m;
        m.inscrits = 6;
        m.toursA = 250;
        m.toursB = 50;
        FabriquerClasseur(*t, modele, m);
        t->Quitter();
    }
    const QString tue = d.filePath(QStringLiteral("tue/course1.xls"));
    const QString sansCoupure = d.filePath(QStringLiteral("sans-coupure/course1.xls"));
    ASSERT_TRUE(QFile::copy(modele, tue));
    ASSERT_TRUE(QFile::copy(modele, sansCoupure));

    // Le programme : ce même exécutable, son test ProgrammeTue ; les profils de son soffice dans
    // notre dossier temporaire.
    QProcess programme;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(VariableDossier), d.filePath(QStringLiteral("tue")));
    env.insert(QStringLiteral("TMPDIR"), d.filePath(QStringLiteral("tmp")));
    programme.setProcessEnvironment(env);
    programme.setProcessChannelMode(QProcess::MergedChannels);
    const QString sortie = d.filePath(QStringLiteral("programme.txt"));
    programme.setStandardOutputFile(sortie);
    programme.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_filter=ArretBrutal.ProgrammeTue")});
    ASSERT_TRUE(programme.waitForStarted());
    const auto sortieProgramme = [&] {
        QFile f(sortie);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    // Pendant qu'il tourne, la même course sans coupure, ici.
    QDateTime depuisIci;
    chronometrer(sansCoupure, depuisIci);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Tours(1, 2), QStringLiteral("4"));
    int ligne5 = 0;
    for (int r = 2; r < 8; ++r)
        if (::programme().course(1).MSFlexGrid.TextMatrix(r, 2).toLatin1() == codes[5]) ligne5 = r;
    ASSERT_GT(Tours(1, ligne5).toInt(), 125) << "le 5 devait passer son 126e tour";
    // Le rejeu classe la course avant de l'enregistrer, comme l'arrêt : places à chaque tour, tri.
    ClassementPassage(::programme().course(1));
    ClassementProvisoire(::programme().course(1).MSFlexGrid);
    const QStringList attendu = Tableau();
    envoyer(Ensuite);
    const QStringList attenduEnsuite = Tableau();
    FermerPort(liaison());
    liaison().Journal.fermer();

    // Tué dès qu'il a reçu les passages d'après l'enregistrement.
    const QString pret = d.filePath(QStringLiteral("tue/pret.txt"));
    AttendreQue([&] { return QFile::exists(pret) || programme.state() == QProcess::NotRunning; },
                90000);
    ASSERT_TRUE(QFile::exists(pret)) << qPrintable(sortieProgramme());
    QFile f(pret);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lignes = f.readAll().split('\n');
    ASSERT_GE(lignes.size(), 2);
    const QDateTime depuis = QDateTime::fromString(QString::fromUtf8(lignes[0]), FormatHeure);
    ASSERT_TRUE(depuis.isValid());
    const pid_t soffice = static_cast<pid_t>(lignes[1].toLongLong());
    ASSERT_GT(soffice, 0);
    const QStringList tuyaux = TuyauxDe(soffice);
    programme.kill();
    ASSERT_TRUE(programme.waitForFinished(10000));
    EXPECT_EQ(programme.exitStatus(), QProcess::CrashExit);
    // Son soffice meurt avec lui ; ses tuyaux, eux, restent.
    EXPECT_TRUE(AttendreQue([&] { return ProcessusTermine(soffice); }, 10000));
    for (const QString& t : tuyaux)
        QFile::remove(t);

    // Le classeur seul n'a que le dernier enregistrement.
    const QStringList journaux = QDir(d.filePath(QStringLiteral("tue")))
                                     .entryList({QStringLiteral("journal-passages-*.txt")});
    ASSERT_EQ(journaux.size(), 1);
    const QString journal = d.filePath(QStringLiteral("tue/") + journaux[0]);
    recuperer(tue);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(Tableau(), attendu);

    // Ce que l'opérateur fait : rejouer_journal depuis la seconde où l'enregistrement a commencé
    // (un peu avant lui), avec les réglages du programme (ceux par défaut, sans Setup.ini), puis
    // « Récupération ».
    QProcess outil;
    outil.setProcessChannelMode(QProcess::MergedChannels);
    outil.start(QStringLiteral(REJOUER_JOURNAL),
                {QStringLiteral("--reglages"), dossier(), journal, tue,
                 depuis.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    ASSERT_TRUE(outil.waitForFinished(60000));
    const QString texteOutil = QString::fromUtf8(outil.readAll());
    ASSERT_EQ(outil.exitCode(), 0) << qPrintable(texteOutil);
    EXPECT_TRUE(texteOutil.contains(QStringLiteral(" 1 endommagés"))) << qPrintable(texteOutil);
    recuperer(tue);
    EXPECT_EQ(Tableau(), attendu);

    // « Reprise » dans ce programme neuf (l'heure de son décodeur lui est inconnue) : la course
    // continue dans son temps de course, sans remettre l'horloge du décodeur à zéro.
    liaison().Horloge.installerSources(nullptr, nullptr);
    sim->commandes();
    CadreProgressionMemoire cadre;
    controleCourses().SuspendreReprendre(::programme().course(1), cadre);
    ASSERT_FALSE((::programme().course(1)).suspendue());
    ASSERT_TRUE(liaison().MSComm.PortOpen());
    for (const CommandeHote& c : sim->commandes(300))
        EXPECT_NE(c.genre, CommandeHote::Horloge);
    envoyer(Ensuite);
    EXPECT_EQ(Tableau(), attenduEnsuite);
}
