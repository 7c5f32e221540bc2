// Ce que seul le vrai tableur montre : fichiers qui ne sont pas des classeurs, classeurs tenus par
// un autre programme, valeurs numériques et heures relues, soffice qui meurt ou se fige.
#include "base/Erreur.h"
#include "base/ListeProcessus.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "tests/common/EnvironnementLibreOffice.h"
#include "tests/common/Repondeur.h"
#include "tests/workbooks/Banc.h"
#include "timing/Programme.h"
#include "workbooks/Classeurs.h"
#include "workbooks/Verrou.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VraiTableur : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        ReinitialiserProgramme();
        parametres().VitesseMoyenne = QStringLiteral("55");
        banc = CreerBanc();
        ModeleClasseur m;
        m.inscrits = 3;
        chemin = banc->fabriquer(m);
    }
    bool charger(Course& c, const QString& ch) {
        auto t = CreerTableur();
        const bool ok = ChargerCourse(c, barre, ch, *t);
        t->Quitter();
        return ok;
    }
    QString dernierMessage() {
        return repondeur.messages().isEmpty() ? QString() : repondeur.messages().last().texte;
    }

    std::unique_ptr<Banc> banc;
    QString chemin;
    ProgressionMemoire barre;
    Repondeur repondeur;
    Course course{1};
};

TEST_F(VraiTableur, UnTexteNommeXlsNestPasUnClasseur) {
    const QString faux = QFileInfo(chemin).absolutePath() + QStringLiteral("/faux.xls");
    QFile f(faux);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Dossard;Nom\n12;DURAND\n");
    f.close();
    EXPECT_FALSE(charger(course, faux));
    EXPECT_TRUE(dernierMessage().contains("n'est pas un classeur"))
        << dernierMessage().toStdString();
    EXPECT_TRUE(dernierMessage().endsWith(" !"));
    EXPECT_EQ(repondeur.messages().last().boutons, 64);
    EXPECT_EQ(contenu(faux), QByteArray("Dossard;Nom\n12;DURAND\n"));
}

TEST_F(VraiTableur, ClasseurTenuParUnAutreProgramme) {
    const QByteArray avant = contenu(chemin);
    // Le verrou qu'une autre session de LibreOffice laisse à côté du classeur.
    const QString verrou = QFileInfo(chemin).absolutePath() + QStringLiteral("/.~lock.course.xls#");
    QFile v(verrou);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write(",Marie,poste-2,13.12.2026 10:00,file:///home/marie/.config/libreoffice/4;");
    v.close();
    EXPECT_FALSE(charger(course, chemin));
    EXPECT_TRUE(dernierMessage().contains("ouvert dans un autre programme (Marie sur poste-2)"))
        << dernierMessage().toStdString();
    EXPECT_EQ(contenu(chemin), avant);
    QFile::remove(verrou);

    // Un verrou consultatif posé par un autre processus.
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t enfant = ::fork();
    if (enfant == 0) {
        const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDWR);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &l);
        ::write(tube[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(tube[0], &c, 1), 1);
    EXPECT_FALSE(charger(course, chemin));
    EXPECT_TRUE(dernierMessage().contains("verrouillé par un autre programme"))
        << dernierMessage().toStdString();
    ::kill(enfant, SIGKILL);
    ::waitpid(enfant, nullptr, 0);
    ::close(tube[0]);
    ::close(tube[1]);
    EXPECT_EQ(contenu(chemin), avant);

    repondeur.vider();
    EXPECT_TRUE(charger(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
}

// Le programme tué (ou le courant coupé) pendant une action : son soffice meurt avec lui et laisse
// son verrou. Le classeur ne doit pas rester refusé, sinon la course ne se récupère plus ; le
// verrou d'un soffice du programme encore vivant, lui, tient toujours.
TEST_F(VraiTableur, VerrouDUnSofficeMortAvecLeProgramme) {
    const QString verrou = FichierVerrouLibreOffice(chemin);
    auto poser = [&](const QString& profil) {
        QFile v(verrou);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write(QStringLiteral(",root,%1,13.12.2026 10:00,file:///tmp/%2;")
                    .arg(QSysInfo::machineHostName(), profil)
                    .toUtf8());
    };
    poser(QStringLiteral("vivo-soffice-Zq81xT"));
    EXPECT_TRUE(charger(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty()) << dernierMessage().toStdString();
    EXPECT_FALSE(QFile::exists(verrou));

    QFile ligne(QStringLiteral("/proc/%1/cmdline").arg(ProcessusTableur()));
    ASSERT_TRUE(ligne.open(QIODevice::ReadOnly));
    const auto vivant = QRegularExpression(QStringLiteral("vivo-soffice-[A-Za-z0-9]{6}"))
                            .match(QString::fromUtf8(ligne.readAll()));
    ASSERT_TRUE(vivant.hasMatch());
    poser(vivant.captured());
    EXPECT_FALSE(charger(course, chemin));
    EXPECT_TRUE(dernierMessage().contains("ouvert dans un autre programme"))
        << dernierMessage().toStdString();
    EXPECT_TRUE(QFile::remove(verrou));
}

TEST_F(VraiTableur, ValeursNumeriquesEtHeuresRelues) {
    banc->ecrire(chemin, FeuilleRenseignements, 17, 3, 1.5);
    banc->ecrire(chemin, FeuilleEmarg, 7, 11, 2);
    banc->ecrire(chemin, FeuilleClassement, 3, 6, 0.41875); // 10:03:00
    banc->ecrire(chemin, FeuilleClassement, 3, 8, QStringLiteral("9:59:58,12"));
    EXPECT_EQ(TexteDe(banc->valeur(chemin, FeuilleEmarg, 7, 1)), "12");
    ASSERT_TRUE(charger(course, chemin));
    EXPECT_EQ(course.L_TailleCircuitA.Caption, "1,5");
    EXPECT_EQ(course.MSFlexGrid.TextMatrix(2, 5), "2");
    ASSERT_TRUE(
        AvecTableur([&](Tableur& t) { return RestaurerClassement(course, barre, chemin, t); }));
    EXPECT_EQ(course.L_HeureDebut.Caption, "10:03:00");
    EXPECT_EQ(course.L_HeureDebutDecodeur.Caption, "09:59:58");
    EXPECT_EQ(course.S_Duree.Caption, "00:00:00");
}

TEST_F(VraiTableur, CheminAccentueAvecEspacesEtDiese) {
    ModeleClasseur m;
    m.inscrits = 2;
    const QString accentue = banc->fabriquer(m, QStringLiteral("Épreuve n°1 #2 été.xls"));
    ASSERT_TRUE(charger(course, accentue));
    course.MSFlexGrid.setTextMatrix(2, 6, QStringLiteral("10:00:01,000"));
    auto t = CreerTableur();
    EXPECT_TRUE(EnregistrerClassement(course, barre, accentue, *t));
    t->Quitter();
    EXPECT_TRUE(repondeur.messages().isEmpty()) << dernierMessage().toStdString();
    EXPECT_EQ(TexteDe(banc->valeur(accentue, FeuilleClassement, 4, 4)), "DURAND");
    EXPECT_FALSE(QFile::exists(FichierVerrouLibreOffice(accentue)));
}

TEST_F(VraiTableur, UneActionImbriqueeSurLeMemeClasseurEstRefusee) {
    ASSERT_TRUE(charger(course, chemin));
    course.MSFlexGrid.setTextMatrix(2, 6, QStringLiteral("10:00:01,000"));
    // Pendant l'enregistrement, la boucle sert une minuterie qui enregistre la même course.
    bool imbrique = false, tenu = false;
    QTimer::singleShot(0, [&] {
        tenu = ClasseurEnTraitement(chemin);
        auto t = CreerTableur();
        ProgressionMemoire autre;
        imbrique = EnregistrerClassement(course, autre, chemin, *t);
        t->Quitter();
    });
    auto t = CreerTableur();
    EXPECT_TRUE(EnregistrerClassement(course, barre, chemin, *t));
    t->Quitter();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tenu);
    EXPECT_FALSE(imbrique);
    EXPECT_TRUE(dernierMessage().contains("déjà en cours de traitement"))
        << dernierMessage().toStdString();
    EXPECT_FALSE(ClasseurEnTraitement(chemin));
    EXPECT_EQ(TexteDe(banc->valeur(chemin, FeuilleClassement, 4, 6)), "10:00:01,000");
}

// Pendant qu'un appel attend soffice (ici figé jusqu'au délai), la boucle d'événements continue
// de servir ses minuteries : le décodeur n'attend pas la fin de l'enregistrement.
TEST_F(VraiTableur, LaBoucleDEvenementsResteServiePendantUnAppelSansReponse) {
    int tics = 0;
    QTimer minuterie;
    QObject::connect(&minuterie, &QTimer::timeout, [&] { ++tics; });
    DefinirDelaiReponse(1500);
    {
        auto t = CreerTableur();
        ::kill(static_cast<pid_t>(ProcessusTableur()), SIGSTOP);
        minuterie.start(20);
        EXPECT_FALSE(ChargerCourse(course, barre, chemin, *t));
        minuterie.stop();
        t->Quitter();
    }
    DefinirDelaiReponse(30000);
    EXPECT_TRUE(dernierMessage().contains("ne répond plus")) << dernierMessage().toStdString();
    // 1,5 s d'attente : 75 tics sur une machine libre.
    EXPECT_GE(tics, 25);
}

TEST_F(VraiTableur, SofficeTueOuFigeLActionEchoueLaSuivanteRepart) {
    // Tué entre deux actions : la suivante a une instance neuve.
    const auto pid = static_cast<pid_t>(ProcessusTableur());
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    // Le temps que le signal arrive.
    for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ")) break;
        ::usleep(10000);
    }
    EXPECT_TRUE(charger(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty()) << dernierMessage().toStdString();

    // Tué pendant l'action.
    {
        auto t = CreerTableur();
        ::kill(static_cast<pid_t>(ProcessusTableur()), SIGKILL);
        EXPECT_FALSE(ChargerCourse(course, barre, chemin, *t));
        t->Quitter();
    }
    EXPECT_TRUE(dernierMessage().contains("LibreOffice s'est arrêté"))
        << dernierMessage().toStdString();
    EXPECT_FALSE(QFile::exists(QFileInfo(chemin).absolutePath() + "/.~lock.course.xls#"));

    // Figé pendant l'action : arrêté au bout du délai.
    repondeur.vider();
    DefinirDelaiReponse(1500);
    QElapsedTimer chrono;
    {
        auto t = CreerTableur();
        const auto pid = static_cast<pid_t>(ProcessusTableur());
        ::kill(pid, SIGSTOP);
        chrono.start();
        EXPECT_FALSE(ChargerCourse(course, barre, chemin, *t));
        t->Quitter();
    }
    DefinirDelaiReponse(30000);
    EXPECT_LT(chrono.elapsed(), 15000);
    EXPECT_TRUE(dernierMessage().contains("ne répond plus")) << dernierMessage().toStdString();

    repondeur.vider();
    EXPECT_TRUE(charger(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
}

TEST_F(VraiTableur, CopieTemporaireDUnSofficeTuePendantLEnregistrement) {
    // Tué dès que sa copie temporaire paraît à côté du classeur : elle reste, la prochaine action
    // sur le classeur l'efface ; celle d'avant l'enregistrement n'est pas à lui et reste.
    const QDir dossier = QFileInfo(chemin).absoluteDir();
    const QString etrangere = dossier.filePath(QStringLiteral("luEtranger.tmp"));
    QFile(etrangere).open(QIODevice::WriteOnly);
    const QByteArray avant = contenu(chemin);
    const auto temporaires = [&] {
        return dossier.entryList({QStringLiteral("lu*.tmp")}, QDir::Files).size();
    };
    pid_t pid = 0;
    {
        auto t = CreerTableur();
        auto classeur = t->Ouvrir(chemin);
        pid = static_cast<pid_t>(ProcessusTableur());
        const int guet = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(
            ::inotify_add_watch(guet, QFile::encodeName(dossier.path()).constData(), IN_CREATE), 0);
        std::thread guetteur([&] {
            alignas(inotify_event) char tampon[4096];
            pollfd p{guet, POLLIN, 0};
            while (::poll(&p, 1, 20000) > 0) {
                const ssize_t n = ::read(guet, tampon, sizeof tampon);
                for (ssize_t i = 0; i < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(tampon + i);
                    if (e->len > 0 && QByteArray(e->name).startsWith("lu")) {
                        ::kill(pid, SIGKILL);
                        return;
                    }
                    i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                }
            }
        });
        EXPECT_THROW(classeur->Enregistrer(), Erreur);
        guetteur.join();
        ::close(guet);
        classeur.reset();
        t->Quitter();
    }
    // Le signal arrivé : son verrou n'est plus tenu par un processus vivant.
    for (int i = 0; i < 200 && !ProcessusTermine(pid); ++i)
        ::usleep(10000);
    ASSERT_EQ(temporaires(), 2) << "le soffice tué n'a pas laissé sa copie";
    EXPECT_EQ(contenu(chemin), avant);
    repondeur.vider();
    EXPECT_TRUE(charger(course, chemin)) << dernierMessage().toStdString();
    EXPECT_EQ(dossier.entryList({QStringLiteral("lu*.tmp")}, QDir::Files),
              QStringList{QStringLiteral("luEtranger.tmp")});
}

// Un LibreOffice lancé comme l'opérateur le lancerait, avec son propre profil (pas celui du
// programme), dans son propre groupe.
pid_t lancerLibreOffice(const QString& profil, const QByteArrayList& arguments) {
    const QByteArray programme = "/usr/lib/libreoffice/program/soffice.bin";
    const QByteArray argProfil = "-env:UserInstallation=" + QUrl::fromLocalFile(profil).toEncoded();
    std::vector<const char*> argv{programme.constData(), argProfil.constData(), "--norestore",
                                  "--nologo"};
    for (const QByteArray& a : arguments)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int nul = ::open("/dev/null", O_RDWR);
        ::dup2(nul, 1);
        ::dup2(nul, 2);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    return pid;
}

// Vrai quand `condition` l'est devenue avant `ms` millisecondes.
bool attendre(const std::function<bool()>& condition, int ms) {
    QElapsedTimer chrono;
    chrono.start();
    while (!condition()) {
        if (chrono.elapsed() > ms) return false;
        ::usleep(20000);
    }
    return true;
}

void tuer(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Fini (recueilli) : son code de sortie ; -1 tant qu'il tourne.
int sortie(pid_t pid) {
    int etat = 0;
    if (::waitpid(pid, &etat, WNOHANG) != pid) return -1;
    return WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
}

// Le LibreOffice de l'opérateur, ouvert sur le classeur, meurt sans le fermer : son vrai fichier
// verrou reste et nomme l'opérateur sur ce poste. Tant qu'un LibreOffice de l'opérateur tourne,
// l'avis dit lequel ; quand aucun ne tourne, la question : Non laisse le classeur refusé, Oui
// efface le verrou et le chargement se fait.
TEST_F(VraiTableur, VerrouDUnLibreOfficeDeLOperateurArreteSansFermer) {
    QTemporaryDir profils;
    const QString verrou = FichierVerrouLibreOffice(chemin);
    // Un profil neuf fait sortir LibreOffice une première fois (code 81) : relancé.
    for (int essai = 0; essai < 3 && !QFile::exists(verrou); ++essai) {
        const pid_t ouvert = lancerLibreOffice(
            profils.filePath(QStringLiteral("ouvert")),
            {"--headless", QFile::encodeName(QFileInfo(chemin).absoluteFilePath())});
        attendre([&] { return QFile::exists(verrou) || ProcessusTermine(ouvert); }, 60000);
        attendre([&] { return QFile::exists(verrou); }, 2000);
        tuer(ouvert);
    }
    ASSERT_TRUE(QFile::exists(verrou));
    const QString proprietaire = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    EXPECT_TRUE(QString::fromUtf8(contenu(verrou))
                    .contains(u',' + proprietaire + u',' + QSysInfo::machineHostName() + u','))
        << contenu(verrou).toStdString();

    // Un autre LibreOffice de l'opérateur tourne : il pourrait tenir le classeur.
    pid_t vivant = 0;
    for (int essai = 0; essai < 3 && vivant == 0; ++essai) {
        const pid_t pid = lancerLibreOffice(
            profils.filePath(QStringLiteral("vivant")),
            {"--headless", "--invisible", "--nodefault",
             "--accept=pipe,name=vivo-essai-" + QByteArray::number(::getpid()) + ";urp;"});
        if (!attendre([&] { return sortie(pid) >= 0; }, 5000)) vivant = pid;
    }
    ASSERT_GT(vivant, 0);
    EXPECT_FALSE(charger(course, chemin));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(dernierMessage().contains(
        QStringLiteral("LibreOffice tourne sur ce poste (processus %1)").arg(vivant)))
        << dernierMessage().toStdString();
    tuer(vivant);

    // Aucun ne tourne : la question ; Non, le classeur reste refusé et l'avis dit comment le
    // libérer.
    repondeur.vider();
    repondeur.repondre(Reponse::Non);
    EXPECT_FALSE(charger(course, chemin));
    ASSERT_EQ(repondeur.messages().size(), 2);
    EXPECT_EQ(repondeur.messages()[0].boutons, Boutons::OuiNon | Boutons::Question);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains(verrou));
    EXPECT_TRUE(
        dernierMessage().contains(QStringLiteral("supprimez le fichier verrou %1").arg(verrou)))
        << dernierMessage().toStdString();
    EXPECT_TRUE(QFile::exists(verrou));

    // Oui : effacé, l'action continue.
    repondeur.vider();
    repondeur.repondre(Reponse::Oui);
    EXPECT_TRUE(charger(course, chemin)) << dernierMessage().toStdString();
    EXPECT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(course.MSFlexGrid.TextMatrix(2, 4), QStringLiteral("DURAND"));
    EXPECT_FALSE(QFile::exists(verrou));
}

} // namespace
