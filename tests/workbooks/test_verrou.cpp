// Classeur tenu par un autre programme et restes d'un soffice tué pendant un enregistrement, sur
// de vrais fichiers et de vrais processus (sans LibreOffice).
#include "base/ListeProcessus.h"
#include "base/Message.h"
#include "tests/common/Repondeur.h"
#include "workbooks/Verrou.h"
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Un autre processus qui fait `preparer` puis attend d'être tué.
class Enfant {
public:
    explicit Enfant(const std::function<void()>& preparer) {
        int tube[2];
        if (::pipe(tube) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            preparer();
            [[maybe_unused]] const auto n = ::write(tube[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char c;
        [[maybe_unused]] const auto n = ::read(tube[0], &c, 1);
        ::close(tube[0]);
        ::close(tube[1]);
    }
    ~Enfant() { finir(); }
    pid_t pid() const { return m_pid; }
    void finir() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

class Verrou : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        classeur = dossier.filePath(QStringLiteral("course.xls"));
        ecrire(classeur, "classeur");
    }
    QTemporaryDir dossier;
    QString classeur;
};

} // namespace

TEST_F(Verrou, FichierVerrouNommeSonOccupantOuLeDitInconnu) {
    const QString verrou = FichierVerrouLibreOffice(classeur);
    struct Cas {
        const char* nom;
        QByteArray contenu;
        QString attendu;
    };
    const QString inconnu = QStringLiteral("ouvert dans un autre programme, qui n'a pas pu être "
                                           "identifié (fichier verrou %1)")
                                .arg(verrou);
    const QList<Cas> cas = {
        {"complet", ",Marie,poste-2,13.12.2026 10:00,file:///home/marie/.config/lo;",
         QStringLiteral("ouvert dans un autre programme (Marie sur poste-2)")},
        {"binaire", QByteArray("\x00\x01,\xff\xfe,\x02,\x03,\x04;", 12), inconnu},
        {"vide", "", inconnu},
        {"champs vides", ",,,,;", inconnu},
        {"tronqué", ",Marie,pos", inconnu},
    };
    for (const Cas& c : cas) {
        ecrire(verrou, c.contenu);
        const QString texte = OccupantClasseur(classeur);
        EXPECT_TRUE(texte.contains(c.attendu)) << c.nom << " : " << texte.toStdString();
        EXPECT_FALSE(texte.contains(QStringLiteral("( sur )"))) << c.nom;
    }
    QFile::remove(verrou);

    ASSERT_TRUE(QDir().mkdir(verrou));
    EXPECT_EQ(OccupantClasseur(classeur),
              QStringLiteral("Le classeur %1 ne peut pas être utilisé : un dossier porte le nom du "
                             "fichier verrou de LibreOffice (%2) ; renommez ou supprimez ce "
                             "dossier")
                  .arg(classeur, verrou));
    ASSERT_TRUE(QDir().rmdir(verrou));
    EXPECT_EQ(OccupantClasseur(classeur), QString());
}

TEST_F(Verrou, VerrouConsultatifNommeSonProcessus) {
    const QByteArray nom = QFile::encodeName(classeur);
    struct Cas {
        const char* genre;
        std::function<void()> poser;
    };
    const QList<Cas> cas = {
        {"fcntl",
         [&] {
             struct flock l {};
             l.l_type = F_WRLCK;
             l.l_whence = SEEK_SET;
             ::fcntl(::open(nom.constData(), O_RDWR), F_SETLK, &l);
         }},
        // Le système rend -1 pour le processus d'un verrou OFD.
        {"OFD",
         [&] {
             struct flock l {};
             l.l_type = F_WRLCK;
             l.l_whence = SEEK_SET;
             ::fcntl(::open(nom.constData(), O_RDWR), F_OFD_SETLK, &l);
         }},
        {"flock", [&] { ::flock(::open(nom.constData(), O_RDWR), LOCK_EX); }},
    };
    for (const Cas& c : cas) {
        Enfant enfant(c.poser);
        const QString texte = OccupantClasseur(classeur);
        EXPECT_TRUE(texte.startsWith(
            QStringLiteral("Le classeur %1 est verrouillé par un autre programme (").arg(classeur)))
            << c.genre << " : " << texte.toStdString();
        EXPECT_TRUE(texte.endsWith(QStringLiteral("processus %1)").arg(enfant.pid())))
            << c.genre << " : " << texte.toStdString();
        enfant.finir();
        EXPECT_EQ(OccupantClasseur(classeur), QString()) << c.genre;
    }
}

TEST_F(Verrou, RestesDUnEnregistrementInterrompu) {
    const auto chemin = [&](const char* nom) { return dossier.filePath(QString::fromUtf8(nom)); };
    ecrire(chemin("luAncien1.tmp"), "d'avant l'enregistrement");
    const auto avant = TemporairesLibreOffice(classeur);
    ASSERT_EQ(avant.size(), 1);

    // Pendant l'enregistrement : la copie du soffice, celle d'un autre programme qui la tient
    // ouverte, un lien, et des noms d'une autre forme.
    ecrire(chemin("lu9xQz2.tmp"), "copie du soffice");
    ecrire(chemin("luTenu3.tmp"), "copie d'un autre LibreOffice");
    ecrire(chemin("ailleurs.txt"), "cible du lien");
    ASSERT_EQ(::symlink("ailleurs.txt", QFile::encodeName(chemin("luLien4.tmp")).constData()), 0);
    ecrire(chemin("lu5.tmp.bak"), "");
    ecrire(chemin("notes.tmp"), "");
    const QByteArray tenu = QFile::encodeName(chemin("luTenu3.tmp"));
    Enfant autre([&] { ::open(tenu.constData(), O_RDONLY); });

    Enfant soffice([] {});
    NoterRestesEnregistrement(classeur, avant, soffice.pid());
    // Son soffice vit encore : il peut s'en servir, rien n'est effacé.
    EffacerRestesEnregistrement(classeur);
    EXPECT_TRUE(QFile::exists(chemin("lu9xQz2.tmp")));

    soffice.finir();
    EffacerRestesEnregistrement(classeur);
    EXPECT_FALSE(QFile::exists(chemin("lu9xQz2.tmp")));
    for (const char* garde : {"luAncien1.tmp", "luTenu3.tmp", "luLien4.tmp", "ailleurs.txt",
                              "lu5.tmp.bak", "notes.tmp", "course.xls"})
        EXPECT_TRUE(QFileInfo(chemin(garde)).exists()) << garde;

    // Plus tenu, le reste de l'autre programme n'est pourtant pas le nôtre : il reste.
    autre.finir();
    EffacerRestesEnregistrement(classeur);
    EXPECT_TRUE(QFile::exists(chemin("luTenu3.tmp")));
}

// Tué pendant qu'il réécrivait son fichier verrou, un soffice du programme le laisse vide ou
// coupé : rien ne le nomme, mais c'est le sien (même fichier qu'à l'échec, soffice mort) ; la
// prochaine action l'efface ; tant que ce soffice vit, il reste.
TEST_F(Verrou, VerrouCoupeDUnSofficeTuePendantLEnregistrement) {
    const QString verrou = FichierVerrouLibreOffice(classeur);
    ecrire(verrou, ",utilisa");
    EXPECT_TRUE(OccupantClasseur(classeur).contains(QStringLiteral("n'a pas pu être identifié")));

    Enfant soffice([] {});
    NoterRestesEnregistrement(classeur, TemporairesLibreOffice(classeur), soffice.pid());
    EXPECT_FALSE(OccupantClasseur(classeur).isEmpty()); // il vit encore
    soffice.finir();
    EXPECT_EQ(OccupantClasseur(classeur), QString());
    EXPECT_FALSE(QFile::exists(verrou));
}

namespace {

// Un vrai processus du poste qui porte le nom de LibreOffice (une copie du shell nommée
// soffice.bin, qui attend), avec les arguments voulus dans sa ligne de commande.
class FauxLibreOffice {
public:
    FauxLibreOffice(const QString& dossier, const QByteArrayList& arguments) {
        const QString exe = dossier + QStringLiteral("/soffice.bin");
        if (!QFile::exists(exe)) QFile::copy(QStringLiteral("/bin/sh"), exe);
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray chemin = QFile::encodeName(exe);
        std::vector<const char*> argv{chemin.constData(), "-c", "while :; do sleep 1; done",
                                      chemin.constData()};
        for (const QByteArray& a : arguments)
            argv.push_back(a.constData());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0); // tué avec ses sleep
            ::execv(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        // Attendre l'exécution : avant, /proc montre encore le programme de test.
        for (int i = 0;
             i < 500 && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(m_pid)) != exe; ++i)
            ::usleep(2000);
    }
    ~FauxLibreOffice() { finir(); }
    pid_t pid() const { return m_pid; }
    void finir() {
        if (m_pid <= 0) return;
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Ses sleep, copies du faux LibreOffice le temps de leur exec, meurent aussi : sur un
        // poste chargé, un tué pas encore mort se voit encore comme un LibreOffice vivant.
        for (int i = 0; i < 250 && ::kill(-m_pid, 0) == 0; ++i) {
            bool vivant = false;
            for (const InfoProcessus& p : ListeProcessus())
                vivant = vivant || ::getpgid(p.pid) == m_pid;
            if (!vivant) break;
            ::usleep(20000);
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

QString moi() {
    return QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
}

} // namespace

// Le fichier verrou d'un LibreOffice de l'opérateur qui s'est arrêté sans fermer le classeur :
// proposé à l'effacement seulement quand il nomme cet utilisateur sur ce poste et qu'aucun de ses
// LibreOffice ne tourne (les soffice du programme exceptés) ; sinon l'avis dit qui le tient et
// comment le libérer.
TEST_F(Verrou, VerrouDUnLibreOfficeArreteSansFermerLeClasseur) {
    const QString verrou = FichierVerrouLibreOffice(classeur);
    const QString poste = QSysInfo::machineHostName();
    QTemporaryDir programmes;
    struct Cas {
        const char* nom;
        QString utilisateur, poste;
        // Le processus qui tourne pendant la question : aucun, un LibreOffice de l'opérateur,
        // un soffice du programme (qui ne tient pas ce verrou), ou un LibreOffice tué.
        enum { Aucun, LibreOffice, DuProgramme, Tue } processus;
        bool question;
        QString avis; // ce que dit OccupantClasseur quand le verrou reste
    };
    const QList<Cas> cas = {
        {"arrêté", moi(), poste, Cas::Aucun, true, "aucun LibreOffice ne tourne sur ce poste"},
        {"tué", moi(), poste, Cas::Tue, true, "aucun LibreOffice ne tourne sur ce poste"},
        {"soffice du programme", moi(), poste, Cas::DuProgramme, true,
         "aucun LibreOffice ne tourne sur ce poste"},
        {"LibreOffice vivant", moi(), poste, Cas::LibreOffice, false,
         "LibreOffice tourne sur ce poste (processus "},
        {"autre poste", moi(), QStringLiteral("poste-2"), Cas::Aucun, false,
         "fermez-le dans LibreOffice sur le poste poste-2"},
        {"autre utilisateur", QStringLiteral("marie"), poste, Cas::Aucun, false,
         "l'utilisateur marie doit le fermer dans LibreOffice sur ce poste"},
    };
    for (const Cas& c : cas) {
        for (const int reponse : {Reponse::Non, Reponse::Oui}) {
            SCOPED_TRACE(std::string(c.nom) + (reponse == Reponse::Oui ? " Oui" : " Non"));
            ecrire(verrou, QStringLiteral("Jean Dupont,%1,%2,14.12.2026 08:12,"
                                          "file:///home/%1/.config/libreoffice/4;")
                               .arg(c.utilisateur, c.poste)
                               .toUtf8());
            std::unique_ptr<FauxLibreOffice> processus;
            if (c.processus == Cas::LibreOffice || c.processus == Cas::Tue)
                processus = std::make_unique<FauxLibreOffice>(
                    programmes.path(), QByteArrayList{"--calc", QFile::encodeName(classeur)});
            if (c.processus == Cas::DuProgramme)
                processus = std::make_unique<FauxLibreOffice>(
                    programmes.path(),
                    QByteArrayList{"-env:UserInstallation=file:///tmp/vivo-soffice-Ab12Cd",
                                   "--headless"});
            if (c.processus == Cas::Tue) processus->finir();

            Repondeur repondeur;
            repondeur.repondre(reponse);
            const VerrouAbandonne resultat = ProposerEffacerVerrouAbandonne(classeur);
            const bool efface = c.question && reponse == Reponse::Oui;
            if (c.question) {
                ASSERT_EQ(repondeur.messages().size(), 1);
                const MessageMontre& m = repondeur.messages()[0];
                EXPECT_EQ(m.boutons, Boutons::OuiNon | Boutons::Question);
                EXPECT_TRUE(m.texte.contains(classeur) && m.texte.contains(verrou) &&
                            m.texte.contains(moi()))
                    << m.texte.toStdString();
                EXPECT_EQ(resultat, efface ? VerrouAbandonne::Efface : VerrouAbandonne::Garde);
            } else {
                EXPECT_TRUE(repondeur.messages().isEmpty());
                EXPECT_EQ(resultat, VerrouAbandonne::Aucun);
            }
            EXPECT_EQ(QFile::exists(verrou), !efface);
            const QString occupant = OccupantClasseur(classeur);
            if (efface) {
                EXPECT_EQ(occupant, QString());
            } else {
                EXPECT_TRUE(
                    occupant.contains(QStringLiteral("(%1 sur %2)").arg(c.utilisateur, c.poste)))
                    << occupant.toStdString();
                EXPECT_TRUE(occupant.contains(c.avis)) << occupant.toStdString();
                if (c.processus == Cas::LibreOffice) {
                    EXPECT_TRUE(occupant.contains(QString::number(processus->pid())));
                }
            }
        }
    }
    QFile::remove(verrou);
}
