// L'export des résultats en site statique et son envoi par rsync sur SSH, vers un vrai sshd
// lancé sur la boucle locale : le site arrive chez l'hébergeur, l'envoi reprend de plus en plus
// espacé tant que l'hébergeur manque, et le chronométrage continue pendant ce temps.
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/ExportSite.h"
#include "tests/publication/BancPublication.h"
#include "timing/Programme.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

QByteArray Contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Un sshd sur 127.0.0.1 qui n'accepte que la clé de l'essai, dans un dossier jetable.
class Hebergeur {
public:
    QString lancer() {
        const auto executer = [](const QString& p, const QStringList& a) {
            QProcess k;
            k.start(p, a);
            return k.waitForFinished(30000) && k.exitCode() == 0;
        };
        if (!executer(QStringLiteral("ssh-keygen"),
                      {"-q", "-t", "ed25519", "-N", "", "-f", chemin("hote")}) ||
            !executer(QStringLiteral("ssh-keygen"),
                      {"-q", "-t", "ed25519", "-N", "", "-f", chemin("cle")}))
            return QStringLiteral("ssh-keygen a échoué");
        QFile::copy(chemin("cle.pub"), chemin("autorisees"));
        QTcpServer libre;
        libre.listen(QHostAddress::LocalHost, 0);
        port = libre.serverPort();
        libre.close();
        QFile config(chemin("sshd_config"));
        if (!config.open(QIODevice::WriteOnly)) return QStringLiteral("configuration de sshd");
        config.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nPidFile %3\n"
                                    "AuthorizedKeysFile %4\nPasswordAuthentication no\n"
                                    "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                    "PermitRootLogin prohibit-password\n")
                         .arg(port)
                         .arg(chemin("hote"), chemin("sshd.pid"), chemin("autorisees"))
                         .toUtf8());
        config.close();
        // Lancé par root, sshd veut son dossier de séparation des privilèges (que le service
        // du système crée à son démarrage).
        if (::geteuid() == 0) QDir().mkpath(QStringLiteral("/run/sshd"));
        return demarrer();
    }

    QString demarrer() {
        m_sshd.setProcessChannelMode(QProcess::MergedChannels);
        m_sshd.start(QStringLiteral("/usr/sbin/sshd"), {"-D", "-e", "-f", chemin("sshd_config")});
        if (!m_sshd.waitForStarted(10000)) return QStringLiteral("sshd ne démarre pas");
        // Prêt quand il accepte une connexion.
        const bool pret = AttendreQue(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(100);
            },
            10000);
        return pret ? QString() : QStringLiteral("sshd n'écoute pas : ") + m_sshd.readAll();
    }

    void arreter() {
        m_sshd.terminate();
        m_sshd.waitForFinished(10000);
    }

    ~Hebergeur() { arreter(); }

    QString chemin(const char* nom) const { return m_dossier.filePath(QString::fromUtf8(nom)); }

    quint16 port = 0;

private:
    QTemporaryDir m_dossier;
    QProcess m_sshd;
};

} // namespace

TEST_F(BancPublication, SiteExporteEtEnvoyeParRsync) {
    if (!QFile::exists(QStringLiteral("/usr/sbin/sshd")) ||
        QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty())
        GTEST_SKIP() << "sshd ou rsync absent (scripts/install-deps.sh les installe)";
    Hebergeur hebergeur;
    ASSERT_EQ(hebergeur.lancer(), QString());
    QTemporaryDir distant;
    const QString site = dossier() + QStringLiteral("/site");
    reglages.site.dossier = site;
    reglages.site.adresseSite = QStringLiteral("https://resultats.exemple.fr/");
    reglages.site.cible =
        QStringLiteral("%1@127.0.0.1:%2/")
            .arg(QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? QByteArray("root")
                                                                  : qgetenv("USER")),
                 distant.path());
    reglages.site.cle = hebergeur.chemin("cle");
    reglages.site.portSsh = hebergeur.port;
    reglages.site.hotesConnus = hebergeur.chemin("hotes_connus");
    reglages.site.periodeMs = 200;
    reglages.site.repriseMs = 200;
    constexpr int Inscrits = 5;
    PreparerCourseA(Inscrits);
    ExportSite* e = m_publication->exportSite();
    ASSERT_TRUE(e);
    ASSERT_TRUE(AttendreQue([&] { return e->etat().envois >= 1; }, 20000))
        << e->etat().erreur.toStdString();

    // Le site entier chez l'hébergeur, octet pour octet.
    for (const char* nom : {"index.html", "courses.json", "course-1.html", "annonceur-1.html",
                            "course-1.json", "course-1.pdf", "resultats.css", "resultats.js"}) {
        const QByteArray local = Contenu(site + u'/' + QString::fromUtf8(nom));
        EXPECT_FALSE(local.isEmpty()) << nom;
        EXPECT_EQ(Contenu(distant.filePath(QString::fromUtf8(nom))), local) << nom;
    }
    EXPECT_EQ(Contenu(site + QStringLiteral("/course-1.json")),
              JsonComplet(Photographier(programme(), 1)));

    // L'hébergeur disparaît pendant que le décodeur envoie trois tours : chaque passage est
    // compté, les envois échouent et sont repris, de plus en plus espacés.
    hebergeur.arreter();
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    for (int tour = 1; tour <= 3; ++tour)
        for (int i = 0; i < Inscrits; ++i)
            sim->envoyer(Passage(i, tour) + "\r\n");
    ASSERT_TRUE(AttendreQue([] { return Tours(1, Inscrits + 1) == u"3"; }));
    QElapsedTimer panne;
    panne.start();
    ASSERT_TRUE(AttendreQue([&] { return e->etat().echecs >= 3; }, 20000));
    AttendreQue([] { return false; }, 1500);
    // Des reprises doublées (0,2 s, 0,4 s, 0,8 s...) : une poignée, pas une toutes les 0,2 s.
    EXPECT_LE(e->etat().echecs, 7) << panne.elapsed() << " ms";
    EXPECT_TRUE(
        e->resume().startsWith(QStringLiteral("Envoi du site impossible, nouvel essai dans ")))
        << e->resume().toStdString();
    EXPECT_TRUE(e->etat().erreur.startsWith(QStringLiteral("Envoi vers ")))
        << e->etat().erreur.toStdString();
    for (int i = 0; i < Inscrits; ++i)
        EXPECT_EQ(Tours(1, i + 2), QStringLiteral("3"));

    // L'hébergeur revient : le site à jour y arrive seul.
    const int envois = e->etat().envois;
    ASSERT_EQ(hebergeur.demarrer(), QString());
    ASSERT_TRUE(AttendreQue([&] { return e->etat().envois > envois && !e->occupe(); }, 30000))
        << e->etat().erreur.toStdString();
    EXPECT_EQ(Contenu(distant.filePath(QStringLiteral("course-1.json"))),
              JsonComplet(Photographier(programme(), 1)));
    EXPECT_TRUE(e->etat().erreur.isEmpty());
    EXPECT_TRUE(e->resume().startsWith(QStringLiteral("Site envoyé à ")));
}

// Un dossier d'export impossible (sous un fichier) : la raison est dite, rien n'est écrit.
TEST(ExportSite, DossierImpossibleDit) {
    QTemporaryDir d;
    QFile f(d.filePath(QStringLiteral("fichier")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString dossier = d.filePath(QStringLiteral("fichier/site"));
    EXPECT_EQ(EcrireSite({}, dossier, QDateTime::currentDateTime()),
              QStringLiteral("Le dossier %1 ne peut pas être créé.").arg(dossier));
    EXPECT_EQ(QDir(d.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("fichier")});
}
