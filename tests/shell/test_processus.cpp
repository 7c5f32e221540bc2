// Processus réels : des copies de sleep sous un nom à nous, comptées puis terminées par leur nom.
#include "shell/Processus.h"
#include "tests/common/ImpressionQt.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class Dormeurs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), dossier.filePath(nom)));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), dossier.filePath(nom + "2")));
    }
    void TearDown() override {
        for (auto& p : processus) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }
    QProcess* lancer(const QString& fichier) {
        processus.push_back(std::make_unique<QProcess>());
        QProcess* p = processus.back().get();
        p->start(dossier.filePath(fichier), {QStringLiteral("60")});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    QTemporaryDir dossier;
    const QString nom = QStringLiteral("vivo_dormeur");
    std::vector<std::unique_ptr<QProcess>> processus;
};

TEST_F(Dormeurs, CompteEtPresenceSelonLeNombreDExemplaires) {
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Compte")), QString());
    EXPECT_EQ(GererProcessus(nom, QString()), QString());

    lancer(nom + "2"); // un autre nom qui commence pareil ne compte pas
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Compte")), QString());

    lancer(nom);
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Compte")), QStringLiteral("1"));
    EXPECT_EQ(GererProcessus(nom, QString()), QStringLiteral("Oui"));
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("n'importe quoi")), QStringLiteral("Oui"));

    lancer(nom);
    lancer(nom);
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Compte")), QStringLiteral("3"));
    // Le nom suivi de « .exe » désigne le même programme.
    EXPECT_EQ(GererProcessus(nom + ".exe", QStringLiteral("Compte")), QStringLiteral("3"));
    // Exact, casse comprise.
    EXPECT_EQ(GererProcessus(QStringLiteral("VIVO_DORMEUR"), QStringLiteral("Compte")), QString());
}

TEST_F(Dormeurs, DetruireTermineCeuxDuNomEtSeulementEux) {
    QProcess* a = lancer(nom);
    QProcess* b = lancer(nom);
    QProcess* autre = lancer(nom + "2");

    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Détruire")), QString());
    EXPECT_TRUE(a->waitForFinished(5000));
    EXPECT_TRUE(b->waitForFinished(5000));
    EXPECT_EQ(a->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(autre->state(), QProcess::Running);
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Compte")), QString());
    EXPECT_EQ(GererProcessus(nom + "2", QStringLiteral("Compte")), QStringLiteral("1"));
}

TEST_F(Dormeurs, UnExemplaireTermineMaisPasEncoreRecueilliNeComptePas) {
    // Un zombie : fini, son parent ne l'a pas encore attendu ; il ne tourne plus.
    const QByteArray chemin = QFile::encodeName(dossier.filePath(nom));
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        execl(chemin.constData(), chemin.constData(), "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    siginfo_t etat{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(enfant), &etat, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Compte")), QString());
    EXPECT_EQ(GererProcessus(nom, QString()), QString());
    waitpid(enfant, nullptr, 0);
}

TEST_F(Dormeurs, UnProgrammeRemplaceSurLeDisqueGardeSonNom) {
    QProcess* p = lancer(nom);
    // Reconstruire le programme pendant qu'il tourne : le lien exe finit par " (deleted)".
    ASSERT_TRUE(QFile::remove(dossier.filePath(nom)));
    EXPECT_EQ(GererProcessus(nom, QStringLiteral("Compte")), QStringLiteral("1"));
    EXPECT_EQ(ProcessusNommes(nom), QList<pid_t>{static_cast<pid_t>(p->processId())});
}

} // namespace
