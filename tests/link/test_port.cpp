// Port série et commandes du décodeur, sur un vrai pseudo-terminal.
#include "base/Erreur.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "tests/link/Banc.h"
#include "timing/Programme.h"
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <atomic>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
const QString titreConnexion = QStringLiteral("Problème de connexion au périphérique");
const QString finConnexion =
    QStringLiteral(" !\rAllez dans l'option configuration pour corriger le problème.");
} // namespace

TEST(ReglagesPort, NumeroEtTexteDesReglages) {
    EXPECT_EQ(NumeroPort(QStringLiteral("Com3")), 3);
    EXPECT_EQ(NumeroPort(QStringLiteral("Com12")), 12);
    EXPECT_EQ(NumeroPort(QStringLiteral("COM3")), 0);
    EXPECT_EQ(NumeroPort(QStringLiteral("Port")), 0);

    struct Cas {
        const char* parite;
        const char* attendu;
    };
    for (const Cas& c : {Cas{"Paire", "9600,y,7,2"}, Cas{"Impaire", "9600,n,7,2"},
                         Cas{"Aucune", "9600,n,7,2"}, Cas{"paire", "9600,n,7,2"}}) {
        Parametres p;
        p.Vitesse = QStringLiteral("9600");
        p.Parite = QString::fromUtf8(c.parite);
        p.BitsDonnees = QStringLiteral("7");
        p.StopBit = QStringLiteral("2");
        EXPECT_EQ(ReglagesLigne(p), QString::fromUtf8(c.attendu)) << c.parite;
    }
    // "y" vaut parité paire ; un texte que le port ne sait pas appliquer lève une erreur.
    EXPECT_EQ(LireReglages(QStringLiteral("9600,y,7,2")).parite, QSerialPort::EvenParity);
    for (const char* faux : {"abc,n,8,1", "19200,x,8,1", "19200,n,9,1", "19200,n,8,3", "19200"}) {
        PortSerie port;
        EXPECT_THROW(port.setSettings(QString::fromUtf8(faux)), Erreur) << faux;
    }
}

TEST_F(BancLiaison, OuvrirEtFermerRendentLeursTextes) {
    PortSerie& port = liaison().MSComm;
    EXPECT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.CommPort(), 1);
    EXPECT_EQ(port.RThreshold(), 1);
    EXPECT_EQ(port.InBufferSize(), 64);
    EXPECT_EQ(port.Settings(), QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(port.Peripherique(), sim->chemin());

    // Deuxième appel : rien ne change, même si les réglages ont bougé entre-temps.
    parametres().Vitesse = QStringLiteral("9600");
    EXPECT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 déjà ouvert"));
    EXPECT_EQ(port.Settings(), QStringLiteral("19200,n,8,1"));

    EXPECT_EQ(FermerPort(liaison()), QStringLiteral("Port Com1 fermer"));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(FermerPort(liaison()), QStringLiteral("Port Com1 déjà Fermer"));
    EXPECT_TRUE(repondeur.messages().isEmpty());

    // Parité "Paire" : la lettre "y" est lue comme parité paire, qu'un pseudo-terminal ne sait
    // pas appliquer ; l'ouverture le dit au lieu de s'en passer.
    parametres().Parite = QStringLiteral("Paire");
    EXPECT_EQ(OuvrirPort(liaison()), QStringLiteral("Erreur"));
    EXPECT_FALSE(port.PortOpen());
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.startsWith(
        QStringLiteral("Le port Com1 (%1) refuse les réglages « 9600,y,8,1 »").arg(sim->chemin())));
}

TEST_F(BancLiaison, OuvertureImpossibleDitQuelPortEtPourquoi) {
    PortSerie autre;
    autre.setCommPort(1);
    autre.setSettings(QStringLiteral("19200,n,8,1"));
    autre.setPortOpen(true); // le décodeur est déjà pris par un autre programme
    QFile::link(QStringLiteral("/nonexistent/ttyUSB9"), lien(7));

    struct Cas {
        const char* port;
        const char* vitesse;
        const char* extrait;
        const char* contient;
    };
    for (const Cas& c :
         {Cas{"COM1", "19200", "Numéro de port non valide (0)", "Com1"},
          Cas{"Com7", "19200",
              "Le port Com7 est introuvable : le périphérique /nonexistent/ttyUSB9", "ports/com7"},
          Cas{"Com1", "19200", "Le port Com1 (", "est déjà utilisé par un autre programme"},
          Cas{"Com1", "vite", "Réglages du port non valides « vite,n,8,1 »", "vitesse"}}) {
        repondeur.vider();
        parametres().Port = QString::fromUtf8(c.port);
        parametres().Vitesse = QString::fromUtf8(c.vitesse);
        EXPECT_EQ(OuvrirPort(liaison()), QStringLiteral("Erreur")) << c.port;
        EXPECT_FALSE(liaison().MSComm.PortOpen());
        ASSERT_EQ(repondeur.messages().size(), 1);
        const MessageMontre& m = repondeur.messages().front();
        EXPECT_EQ(m.titre, titreConnexion);
        EXPECT_TRUE(m.texte.startsWith(QString::fromUtf8(c.extrait))) << m.texte.toStdString();
        EXPECT_TRUE(m.texte.contains(QString::fromUtf8(c.contient))) << m.texte.toStdString();
        EXPECT_TRUE(m.texte.endsWith(finConnexion));
        EXPECT_EQ(m.boutons, 64);
    }
}

TEST_F(BancLiaison, PortSansPermission) {
    // Dossier et lien lisibles par tous ; le terminal, lui, n'est accessible à personne.
    ::chmod(QFile::encodeName(dossier()).constData(), 0755);
    ::chmod(QFile::encodeName(dossier() + QStringLiteral("/ports")).constData(), 0755);
    ASSERT_EQ(::chmod(QFile::encodeName(sim->chemin()).constData(), 0), 0);

    auto essayer = [] {
        PortSerie port;
        port.setCommPort(1);
        try {
            port.setPortOpen(true);
            return QStringLiteral("ouvert");
        } catch (const Erreur& e) {
            return e.description();
        }
    };
    QString description;
    if (::geteuid() != 0) {
        description = essayer();
    } else {
        // root passe outre les droits : l'essai se fait dans un processus devenu « nobody ».
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            ::close(tube[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            const QByteArray d = essayer().toUtf8();
            const ssize_t ecrit = ::write(tube[1], d.constData(), static_cast<size_t>(d.size()));
            ::_exit(ecrit == d.size() ? 0 : 3);
        }
        ::close(tube[1]);
        QByteArray lu;
        char b[512];
        for (ssize_t n; (n = ::read(tube[0], b, sizeof b)) > 0;)
            lu.append(b, n);
        ::close(tube[0]);
        int etat = 0;
        ::waitpid(enfant, &etat, 0);
        ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << etat;
        description = QString::fromUtf8(lu);
    }
    EXPECT_TRUE(description.startsWith(QStringLiteral("Le port Com1 ne peut pas être ouvert : "
                                                      "l'utilisateur n'a pas la permission")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(sim->chemin()));
}

// Le fichier verrou du port laissé par un processus tué d'un autre utilisateur : la couche série
// ne peut pas l'effacer (dossier des verrous à sticky bit). Le message le dit, avec qui l'a posé et
// quoi faire ; pas « déjà utilisé par un autre programme ».
TEST_F(BancLiaison, VerrouDePortAbandonneParUnAutreUtilisateur) {
    if (::geteuid() != 0) GTEST_SKIP() << "il faut un autre utilisateur que celui du test";
    ::chmod(QFile::encodeName(dossier()).constData(), 0755);
    ::chmod(QFile::encodeName(dossier() + QStringLiteral("/ports")).constData(), 0755);
    ASSERT_EQ(::chmod(QFile::encodeName(sim->chemin()).constData(), 0666), 0);
    // Un processus qui a existé et ne tourne plus.
    const pid_t mort = ::fork();
    if (mort == 0) ::_exit(0);
    ::waitpid(mort, nullptr, 0);
    QString nom = sim->chemin().mid(5);
    nom.replace(u'/', u'_');
    const QString verrou = QStringLiteral("/var/lock/LCK..") + nom;
    {
        QFile f(verrou);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << verrou.toStdString();
        f.write(QByteArray::number(mort) + "\nminicom\n" + QSysInfo::machineHostName().toUtf8() +
                "\n");
    }
    struct Effacer {
        QString v;
        ~Effacer() { QFile::remove(v); }
    } effacer{verrou};

    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        ::close(tube[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        PortSerie port;
        port.setCommPort(1);
        QString d = QStringLiteral("ouvert");
        try {
            port.setPortOpen(true);
        } catch (const Erreur& e) {
            d = e.description();
        }
        const QByteArray o = d.toUtf8();
        ::_exit(::write(tube[1], o.constData(), size_t(o.size())) == o.size() ? 0 : 3);
    }
    ::close(tube[1]);
    QByteArray lu;
    char b[512];
    for (ssize_t n; (n = ::read(tube[0], b, sizeof b)) > 0;)
        lu.append(b, n);
    ::close(tube[0]);
    int etat = 0;
    ::waitpid(enfant, &etat, 0);
    ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << etat;
    const QString description = QString::fromUtf8(lu);
    EXPECT_FALSE(description.contains(QStringLiteral("déjà utilisé"))) << description.toStdString();
    EXPECT_TRUE(description.contains(
        QStringLiteral("est marqué comme utilisé par le fichier verrou %1, laissé par le processus "
                       "%2 de l'utilisateur root, qui ne tourne plus")
            .arg(verrou)
            .arg(mort)))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("de supprimer %1").arg(verrou)));
    EXPECT_TRUE(QFile::exists(verrou)); // le fichier n'est pas à lui : il est resté
}

TEST_F(BancLiaison, DemarrerEtArreterEnvoientLesOctetsExacts) {
    PortSerie& port = liaison().MSComm;
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    EXPECT_EQ(DemarrerDecodeur(liaison()), QString());
    EXPECT_EQ(sim->recevoir(1000).toHex(' '), QByteArray("1b 48 00 00 00 74 0d 0a 1b 07 0d 0a"));

    // Depuis la configuration : l'arrêt seul, rien n'est montré, le port reste ouvert.
    liaison().setTexteBrut(true);
    EXPECT_EQ(ArreterDecodeur(liaison()), QString());
    EXPECT_EQ(sim->recevoir(1000).toHex(' '), QByteArray("1b 13 5c 0d 0a"));
    EXPECT_TRUE(port.PortOpen());
    EXPECT_TRUE(repondeur.messages().isEmpty());

    // Depuis le chronométrage : l'arrêt, le dernier lot enregistré et acquitté, puis la fermeture.
    liaison().setTexteBrut(false);
    PreparerCourse(1, {QStringLiteral("000255"), QStringLiteral("000256")});
    sim->envoyer(Ligne("000255", 61000));
    // Le passage est au tableau dès son arrivée, son lot acquitté à la fin du rassemblement.
    ASSERT_TRUE(AttendreQue([] { return Tours(1, 2) == u"1" && !liaison().enRassemblement(); }));
    // Plus aucun événement de réception : seul le vidage fait par l'arrêt peut lire la suite.
    port.setRThreshold(0);
    sim->envoyer(Ligne("000256", 62000));
    EXPECT_EQ(ArreterDecodeur(liaison()), QStringLiteral("Port Com1 fermer"));
    EXPECT_EQ(Tours(1, 3), QStringLiteral("1"));
    EXPECT_EQ(DernierPassage(1, 3), QStringLiteral("00:01:02,000"));
    EXPECT_EQ(sim->recevoir(1000).toHex(' '), QByteArray("1b 11 1b 13 5c 0d 0a 1b 11"));
    EXPECT_FALSE(port.PortOpen());
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Arrêt du port"));
    EXPECT_EQ(repondeur.messages()[0].texte, QStringLiteral("Port Com1 fermer !"));
}

TEST_F(BancLiaison, CommandesSurPortFerme) {
    EXPECT_EQ(ArreterDecodeur(liaison()), QStringLiteral("Port non ouvert !"));
    EXPECT_EQ(DemarrerDecodeur(liaison()), QStringLiteral("Non"));
    ASSERT_EQ(repondeur.messages().size(), 2);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Arrêt du port"));
    EXPECT_EQ(repondeur.messages()[0].texte, QStringLiteral("Port non ouvert ! !"));
    EXPECT_EQ(repondeur.messages()[1].titre, QStringLiteral("Démarrage Impossible"));
    EXPECT_TRUE(repondeur.messages()[1].texte.endsWith(QStringLiteral(" !")));
}

TEST_F(BancLiaison, DecodeurDebrancheEnCoursDeRoute) {
    PortSerie& port = liaison().MSComm;
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    const QString chemin = sim->chemin();
    sim->debrancher();
    ASSERT_TRUE(AttendreQue([&] { return !repondeur.messages().isEmpty(); }));
    EXPECT_FALSE(port.PortOpen());
    const MessageMontre& m = repondeur.messages().front();
    EXPECT_EQ(m.titre, titreConnexion);
    EXPECT_TRUE(m.texte.startsWith(QStringLiteral("Le périphérique du port Com1 (%1) ne répond "
                                                  "plus")
                                       .arg(chemin)))
        << m.texte.toStdString();

    // Le programme continue : l'arrêt et une nouvelle ouverture répondent normalement.
    repondeur.vider();
    EXPECT_EQ(ArreterDecodeur(liaison()), QStringLiteral("Port non ouvert !"));
    EXPECT_EQ(OuvrirPort(liaison()), QStringLiteral("Erreur"));
    ASSERT_EQ(repondeur.messages().size(), 2);
    EXPECT_TRUE(repondeur.messages()[1].texte.startsWith(QStringLiteral("Le port Com1 est "
                                                                        "introuvable")));
}

TEST_F(BancLiaison, DebrancheDansLAttenteDuLotRienDeLivreNEstPerdu) {
    // Le premier enregistrement fait entrer l'hôte dans son attente de 50 ms ; une rafale suit,
    // puis le décodeur est débranché pendant cette attente. Tout ce qu'il a livré est enregistré
    // et l'opérateur ne voit qu'un message.
    QStringList codes;
    QList<QByteArray> lignes;
    for (int i = 0; i < 91; ++i) {
        const QByteArray code = QByteArray::number(3000 + i).rightJustified(6, '0');
        codes.append(QString::fromLatin1(code));
        lignes.append(Ligne(code, 60000 + i * 3));
    }
    PreparerCourse(1, codes);
    PortSerie& port = liaison().MSComm;
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));

    std::atomic<bool> premierLu{false}, rafaleLue{false};
    std::thread decodeur([&] {
        sim->envoyer(lignes[0]);
        premierLu = sim->attendreLecture(2, 2000);
        QByteArray rafale;
        for (qsizetype i = 1; i < lignes.size(); ++i)
            rafale += lignes[i];
        sim->envoyer(rafale);
        rafaleLue = sim->attendreLecture(5, 30);
        sim->debrancher();
    });
    const bool perdu = AttendreQue([&] { return !port.PortOpen(); });
    decodeur.join();
    ASSERT_TRUE(perdu);
    ASSERT_TRUE(premierLu);
    // Le temps qu'une seconde boîte aurait pour paraître.
    AttendreQue([] { return false; }, 300);
    EXPECT_TRUE(rafaleLue) << "la rafale est restée dans le terminal pendant l'attente";
    EXPECT_EQ(LignesEnregistrees(1).size(), lignes.size());
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre, titreConnexion);
}
