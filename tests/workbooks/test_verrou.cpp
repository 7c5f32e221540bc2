// Classeur tenu par un autre programme et restes d'un soffice tué pendant un enregistrement, sur
// de vrais fichiers et de vrais processus (sans LibreOffice).
#include "workbooks/Verrou.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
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
