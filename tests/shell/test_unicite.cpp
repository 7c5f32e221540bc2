// Un seul exemplaire par poste : de vrais processus du programme, puis une copie de cet
// exécutable sous le nom du programme qui joue le nouvel exemplaire.
#include "base/Message.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/Processus.h"
#include "tests/common/ImpressionQt.h"
#include "tests/common/Repondeur.h"
#include "tests/shell/Dossier.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

namespace {

const char* const VariableEnfant = "VIVO_UNICITE_ENFANT";

// Le nouvel exemplaire : la séquence de démarrage avec la réponse demandée par le parent.
TEST(Unicite, Enfant) {
    const QByteArray mode = qgetenv(VariableEnfant);
    if (mode.isEmpty()) GTEST_SKIP() << "lancé par les autres tests d'unicité";
    // Écrit tout de suite : "Annuler" termine ce processus avant le retour de Form_Load.
    const int reponse = mode == "annuler" ? Reponse::Annuler : Reponse::Ok;
    InstallerAfficheur([reponse](const QString& titre, const QString& texte, int boutons) {
        std::cout << "MESSAGE|" << titre.toStdString() << "|" << boutons << "|"
                  << texte.toStdString() << "|FIN" << std::endl;
        return reponse;
    });
    Frm_Transpondeur f;
    const bool continuer = f.Form_Load();
    InstallerAfficheur(nullptr);
    EXPECT_FALSE(continuer);
}

class Exemplaires : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ProcessusNommes(NomExecutableProgramme).isEmpty())
            GTEST_SKIP() << "le programme tourne déjà pour cet utilisateur : il serait terminé";
        ASSERT_TRUE(dossier.isValid());
        copie = dossier.filePath(NomExecutableProgramme);
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copie));
    }
    void TearDown() override {
        for (auto& p : lances)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }
    QProcess* lancerProgramme() {
        lances.push_back(std::make_unique<QProcess>());
        QProcess* p = lances.back().get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(VIVO_PROGRAMME), {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // Lance la copie en nouvel exemplaire ; rend ce qu'il a montré.
    QProcess* lancerEnfant(const char* reponse) {
        lances.push_back(std::make_unique<QProcess>());
        QProcess* p = lances.back().get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VariableEnfant), QString::fromLatin1(reponse));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(copie, {QStringLiteral("--gtest_filter=Unicite.Enfant")});
        EXPECT_TRUE(p->waitForStarted(5000));
        EXPECT_TRUE(p->waitForFinished(30000));
        return p;
    }
    static QString Message(QProcess* p) {
        const QString sortie = QString::fromUtf8(p->readAll());
        const qsizetype debut = sortie.indexOf(QStringLiteral("MESSAGE|"));
        const qsizetype fin = sortie.indexOf(QStringLiteral("|FIN"));
        return debut < 0 || fin < 0 ? sortie : sortie.mid(debut + 8, fin - debut - 8);
    }

    QTemporaryDir dossier;
    QString copie;
    std::vector<std::unique_ptr<QProcess>> lances;
};

TEST_F(Exemplaires, UnSecondExemplaireEstRefuseEtLePremierContinue) {
    QProcess* premier = lancerProgramme();
    ASSERT_EQ(GererProcessus(NomExecutableProgramme, QStringLiteral("Compte")),
              QStringLiteral("1"));

    QProcess* second = lancerEnfant("ok");
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(Message(second),
              QStringLiteral("Test de l'unicité d'exécution de l'orvalise.|1|L'orvalise est déjà 1 "
                             "fois en cours d'exécution sur se poste !\rOn ne peut pas lancer "
                             "plusieurs instances sur le même poste !"));
    QThread::msleep(200);
    EXPECT_EQ(premier->state(), QProcess::Running);
}

TEST_F(Exemplaires, AvecTroisExemplairesLeQuatriemeAnnonceTroisEtAnnulerLesTermineTous) {
    for (int i = 0; i < 3; ++i)
        lancerProgramme();
    ASSERT_EQ(GererProcessus(NomExecutableProgramme, QStringLiteral("Compte")),
              QStringLiteral("3"));

    QProcess* quatrieme = lancerEnfant("annuler");
    EXPECT_TRUE(Message(quatrieme).contains(QStringLiteral("L'orvalise est déjà 3 fois")));
    // Annuler termine chaque exemplaire, celui-ci compris.
    EXPECT_EQ(quatrieme->exitStatus(), QProcess::CrashExit);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lances[size_t(i)]->waitForFinished(5000)) << i;
    EXPECT_EQ(GererProcessus(NomExecutableProgramme, QStringLiteral("Compte")), QString());
}

TEST_F(Exemplaires, SousUnAutreNomLeProgrammeDemarre) {
    lancerProgramme();
    // Ce processus ne s'appelle pas comme le programme : un seul exemplaire compté, pas de refus.
    ASSERT_EQ(GererProcessus(NomExecutableProgramme, QStringLiteral("Compte")),
              QStringLiteral("1"));
    DossierEssai dossierProgramme;
    Repondeur repondeur;
    Frm_Transpondeur f;
    EXPECT_TRUE(f.Form_Load());
    for (const MessageMontre& m : repondeur.messages())
        EXPECT_NE(m.titre, QStringLiteral("Test de l'unicité d'exécution de l'orvalise."));
}

} // namespace
