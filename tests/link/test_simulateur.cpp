// Le décodeur simulé : la forme exacte de ses enregistrements, et le programme lancé comme le
// mode d'emploi le décrit, chronométré de bout en bout par la liaison.
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <unistd.h>

TEST(DecodeurSimule, EnregistrementCommeUnVraiDecodeur) {
    EXPECT_EQ(Enregistrement("000255", 31957),
              QByteArray("<STA 000255 00:00'31\"957 01 01 1 1555>"));
    EXPECT_EQ(Ligne("000255", 31957).size(), 40);
    EXPECT_EQ(TempsDecodeur(25LL * 3600 * 1000 + 1), QByteArray("01:00'00\"001"));
}

TEST_F(BancLiaison, ProgrammeSimulateurChronometre) {
    QProcess simulateur;
    simulateur.start(QStringLiteral(SIMULATEUR),
                     {QStringLiteral("--lien"), lien(2), QStringLiteral("--codes"),
                      QStringLiteral("000255,000256"), QStringLiteral("--tour"),
                      QStringLiteral("20"), QStringLiteral("--ecart"), QStringLiteral("1"),
                      QStringLiteral("--acceleration"), QStringLiteral("40"),
                      QStringLiteral("--bruit"), QStringLiteral("--decoupe")});
    ASSERT_TRUE(simulateur.waitForStarted(5000));
    ASSERT_TRUE(AttendreQue(
        [&] { return simulateur.canReadLine() || simulateur.state() != QProcess::Running; }, 5000));
    EXPECT_TRUE(simulateur.readLine().startsWith("Lien : "));

    parametres().Port = QStringLiteral("Com2");
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com2 ouvert !"));
    ASSERT_EQ(DemarrerDecodeur(liaison()), QString());
    // La course part à la remise à zéro, sur l'époque qu'elle a ouverte.
    PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256")});
    // Chaque transpondeur boucle au moins deux tours.
    EXPECT_TRUE(
        AttendreQue([&] { return Tours(1, 2).toInt() >= 2 && Tours(1, 3).toInt() >= 2; }, 10000))
        << Tours(1, 2).toStdString() << " " << Tours(1, 3).toStdString();
    EXPECT_EQ(ArreterDecodeur(liaison()), QStringLiteral("Port Com2 fermer"));

    // Le décodeur lit l'arrêt à sa prochaine écoute : entre les deux moitiés d'un envoi coupé, il
    // dort 80 ms, plus que l'arrêt n'en prend quand le dernier passage était déjà au tableau.
    QString journal;
    AttendreQue(
        [&] {
            journal += QString::fromUtf8(simulateur.readAllStandardError());
            return journal.contains(QStringLiteral("hôte : arrêt"));
        },
        2000);
    simulateur.terminate();
    ASSERT_TRUE(simulateur.waitForFinished(5000));
    journal += QString::fromUtf8(simulateur.readAllStandardError());
    EXPECT_TRUE(journal.contains(QStringLiteral("hôte : horloge 00:00:00\nhôte : départ\n")))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("hôte : arrêt")));
    EXPECT_TRUE(QString::fromUtf8(simulateur.readAllStandardOutput()).contains(u"acquittements"));
    // Arrêté, il ne laisse pas un lien vers un pseudo-terminal disparu.
    EXPECT_FALSE(QFileInfo(lien(2)).isSymLink());
}

TEST_F(BancLiaison, SimulateurSansHoteContinue) {
    // Personne n'a ouvert le port : le terminal se remplit en quelques secondes ; le décodeur
    // jette ce qui n'est pas lu et continue, et l'hôte qui ouvre ensuite reçoit ses passages.
    QProcess simulateur;
    simulateur.start(QStringLiteral(SIMULATEUR),
                     {QStringLiteral("--lien"), lien(2), QStringLiteral("--sans-attendre"),
                      QStringLiteral("--concurrents"), QStringLiteral("50"),
                      QStringLiteral("--tour"), QStringLiteral("1"), QStringLiteral("--ecart"),
                      QStringLiteral("0.2"), QStringLiteral("--acceleration"),
                      QStringLiteral("20")});
    ASSERT_TRUE(simulateur.waitForStarted(5000));
    AttendreQue([&] { return simulateur.state() != QProcess::Running; }, 4000);
    ASSERT_EQ(simulateur.state(), QProcess::Running)
        << simulateur.readAllStandardError().toStdString();

    QStringList codes;
    for (int i = 1; i <= 50; ++i)
        codes.append(QStringLiteral("%1").arg(100 + i, 6, 10, QChar(u'0')));
    PreparerCourse(1, codes);
    parametres().Port = QStringLiteral("Com2");
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com2 ouvert !"));
    EXPECT_TRUE(AttendreQue([] { return !LignesEnregistrees(1).isEmpty(); }));
    FermerPort(liaison());

    simulateur.terminate();
    ASSERT_TRUE(simulateur.waitForFinished(5000));
    EXPECT_TRUE(QString::fromUtf8(simulateur.readAllStandardError())
                    .contains(QStringLiteral("hôte absent")));
}

TEST(DecodeurSimule, OptionsAbsurdesRefusees) {
    for (const QStringList& options :
         {QStringList{"--tour", "0"}, QStringList{"--tour", "abc"},
          QStringList{"--concurrents", "0"}, QStringList{"--ecart", "-1"},
          QStringList{"--intervalle", "x"}}) {
        QProcess simulateur;
        simulateur.start(QStringLiteral(SIMULATEUR), options);
        ASSERT_TRUE(simulateur.waitForFinished(5000)) << options.join(u' ').toStdString();
        EXPECT_EQ(simulateur.exitCode(), 2) << options.join(u' ').toStdString();
        const QString journal = QString::fromUtf8(simulateur.readAllStandardError());
        EXPECT_TRUE(journal.contains(QStringLiteral("refusée pour ") + options[0]))
            << journal.toStdString();
    }
}

TEST(DecodeurSimule, ComprendLesCommandesMemeCoupees) {
    SimulateurDecodeur sim;
    const int hote = ::open(QFile::encodeName(sim.chemin()).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(hote, 0);
    const QByteArray flux("\x1BH\x01\x02\x03t\r\n\x1B\x07\r\n\x1B\x11\x1B\x13\\\r\n", 18);
    QList<CommandeHote> recues;
    for (qsizetype i = 0; i < flux.size(); i += 5) {
        const QByteArray morceau = flux.mid(i, 5);
        ASSERT_EQ(::write(hote, morceau.constData(), static_cast<size_t>(morceau.size())),
                  morceau.size());
        recues += sim.commandes(1000);
    }
    ::close(hote);
    QStringList noms;
    for (const CommandeHote& c : recues)
        noms.append(NomCommande(c));
    EXPECT_EQ(noms, (QStringList{"horloge 01:02:03", "départ", "acquittement", "arrêt"}));
    EXPECT_EQ(sim.acquittements(), 1);
    EXPECT_FALSE(sim.enMarche());
    EXPECT_GE(sim.heure(), (3600 + 120 + 3) * 1000);
}
