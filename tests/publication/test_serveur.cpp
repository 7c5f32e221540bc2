// Le serveur des résultats devant des requêtes justes et fausses : chaque faute a un refus clair,
// aucun chemin de requête n'atteint le disque, et le chronométrage continue pendant une attaque
// (500 connexions, clients goutte à goutte) sans perdre un passage.
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/Instantane.h"
#include "tests/publication/BancPublication.h"
#include "tests/publication/Client.h"
#include "timing/Programme.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

namespace {

QByteArray Get(const QByteArray& cible) {
    return "GET " + cible + " HTTP/1.1\r\nHost: essai\r\n\r\n";
}

struct Cas {
    const char* nom;
    QByteArray requete;
    int statut;
    const char* contient; // dans la réponse entière
};

} // namespace

TEST_F(BancPublication, TableDesRequetes) {
    PreparerCourseA(3);
    // Un fichier que la traversée chercherait, dans le dossier du programme.
    QFile secret(dossier() + QStringLiteral("/Setup.ini"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-DU-POSTE\r\n");
    secret.close();

    const QByteArray longue(3000, 'a');
    const Cas cas[] = {
        {"accueil", Get("/"), 200, "Course A"},
        {"page de la course", Get("/course/1"), 200, "Coureur 2"},
        {"vue de l'annonceur", Get("/annonceur/1"), 200, "Tours restants"},
        {"données", Get("/donnees/1"), 200, "\"complet\":true"},
        {"liste des courses", Get("/courses"), 200,
         "[{\"course\":1,\"etat\":\"En marche\",\"nom\":\"Course A\""},
        {"script", Get("/resultats.js"), 200, "EventSource"},
        {"feuille de style", Get("/resultats.css?v=2"), 200, "@media print"},
        {"HTTP/1.0 sans Host", "GET / HTTP/1.0\r\n\r\n", 200, "Résultats en direct"},
        {"course sans classeur", Get("/course/2"), 404, "n'existe pas"},
        {"course hors bornes", Get("/course/5"), 404, ""},
        {"traversée", Get("/../Setup.ini"), 404, ""},
        {"traversée profonde", Get("/../../../../etc/passwd"), 404, ""},
        {"traversée encodée", Get("/%2e%2e/%2e%2e/etc/passwd"), 404, ""},
        {"traversée sous un fichier", Get("/resultats.js/../../Setup.ini"), 404, ""},
        {"double barre", Get("//etc/passwd"), 404, ""},
        {"barre inverse", Get("/..\\..\\Setup.ini"), 404, ""},
        {"forme absolue", Get("http://essai/course/1"), 200, "Coureur 2"},
        {"forme absolue, capitales", Get("HTTP://essai:8080/donnees/1?x"), 200, "\"complet\""},
        {"forme absolue sans chemin", Get("http://essai"), 200, "Résultats en direct"},
        {"forme absolue hors des pages", Get("http://essai/etc/passwd"), 404, ""},
        {"forme absolue d'un autre schéma", Get("https://essai/"), 400, ""},
        {"NUL dans un en-tête", QByteArray("GET / HTTP/1.1\r\nHost: e\r\nX-A: a\0b\r\n\r\n", 37),
         400, "contrôle"},
        {"Host en double", "GET / HTTP/1.1\r\nHost: e\r\nHost: f\r\n\r\n", 400, "double"},
        {"POST", "POST / HTTP/1.1\r\nHost: e\r\nContent-Length: 0\r\n\r\n", 405,
         "Allow: GET, HEAD"},
        {"DELETE", "DELETE /course/1 HTTP/1.1\r\nHost: e\r\n\r\n", 405, ""},
        {"méthode inconnue", "BREW /cafe HTTP/1.1\r\nHost: e\r\n\r\n", 501, ""},
        {"méthode illisible", "G(T / HTTP/1.1\r\nHost: e\r\n\r\n", 400, ""},
        {"HTTP/2", "GET / HTTP/2.0\r\nHost: e\r\n\r\n", 505, ""},
        {"sans version", "GET /\r\nHost: e\r\n\r\n", 400, ""},
        {"sans Host", "GET / HTTP/1.1\r\n\r\n", 400, "Host"},
        {"en-tête sans nom", "GET / HTTP/1.1\r\nHost: e\r\n: x\r\n\r\n", 400, ""},
        {"ligne repliée", "GET / HTTP/1.1\r\nHost: e\r\n x\r\n\r\n", 400, ""},
        {"fins de ligne sans CR", "GET / HTTP/1.1\nHost: e\n\n", 400, ""},
        {"corps", "GET / HTTP/1.1\r\nHost: e\r\nContent-Length: 5\r\n\r\nabcde", 413, ""},
        {"corps découpé", "GET / HTTP/1.1\r\nHost: e\r\nTransfer-Encoding: chunked\r\n\r\n", 413,
         ""},
        {"première ligne trop longue", Get("/" + longue), 414, ""},
        {"en-têtes trop longs",
         "GET / HTTP/1.1\r\nHost: e\r\n" + QByteArray(9000, 'x').prepend("X-Long: ") + "\r\n\r\n",
         431, ""},
        {"en-têtes sans fin", "GET / HTTP/1.1\r\n" + QByteArray(20000, 'x'), 431, ""},
        {"beaucoup d'en-têtes",
         "GET / HTTP/1.1\r\nHost: e\r\n" + QByteArray("X-A: 1\r\n").repeated(1200) + "\r\n", 431,
         ""},
    };
    for (const Cas& c : cas) {
        const ReponseBrute r = Echanger(port(), c.requete);
        EXPECT_EQ(r.statut, c.statut) << c.nom << "\n" << r.entetes.toStdString();
        EXPECT_TRUE(r.ferme) << c.nom;
        const QByteArray tout = r.entetes + "\r\n\r\n" + r.corps;
        EXPECT_TRUE(tout.contains(c.contient)) << c.nom << "\n" << tout.left(400).toStdString();
        EXPECT_FALSE(tout.contains("SECRET-DU-POSTE") || tout.contains("root:")) << c.nom;
        if (c.statut != 200) {
            EXPECT_TRUE(tout.contains("Connection: close")) << c.nom;
        }
    }

    // HEAD : les en-têtes de GET, sans corps.
    const ReponseBrute tete = Echanger(port(), "HEAD /course/1 HTTP/1.1\r\nHost: e\r\n\r\n");
    EXPECT_EQ(tete.statut, 200);
    EXPECT_TRUE(tete.entetes.contains("Content-Length: "));
    EXPECT_TRUE(tete.corps.isEmpty());

    // Le nom d'un coureur ne devient jamais du HTML.
    programme().course(1).MSFlexGrid.setTextMatrix(2, 4, QStringLiteral("<script>x()</script>"));
    m_publication->diffusion().publierMaintenant();
    const ReponseBrute page = Echanger(port(), Get("/course/1"));
    EXPECT_FALSE(page.corps.contains("<script>x()"));
    EXPECT_TRUE(page.corps.contains("&lt;script&gt;x()"));
    EXPECT_GT(serveur().compteurs().erreurs, 20);
}

// Des requêtes envoyées à la suite sur une connexion : la première reçoit sa réponse entière, qui
// dit « Connection: close », puis la connexion se ferme proprement (sans remise à zéro qui
// effacerait la réponse) ; ce qui suit, même illisible, ne change pas la première réponse.
TEST_F(BancPublication, RequetesALaSuite) {
    PreparerCourseA(3);
    const QByteArray suites[] = {Get("/donnees/1"), "GET /x HTTP/1.1\nHost: e\n\n",
                                 QByteArray(9000, 'x')};
    for (const QByteArray& suite : suites) {
        const ReponseBrute r = Echanger(port(), Get("/course/1") + suite);
        EXPECT_EQ(r.statut, 200);
        EXPECT_TRUE(r.ferme);
        EXPECT_TRUE(r.entetes.contains("Connection: close"));
        EXPECT_TRUE(r.entetes.contains("Content-Length: " + QByteArray::number(r.corps.size())));
        EXPECT_TRUE(r.corps.endsWith("</html>\n"));
        EXPECT_FALSE(r.corps.contains("HTTP/1.1"));
    }
}

TEST_F(BancPublication, ClientsLentsCoupesAuDelai) {
    PreparerCourseA(3);
    // Rien envoyé : fermée sans réponse au bout du court délai d'inactivité. Goutte à goutte (un
    // octet toutes les 100 ms, jamais la fin des en-têtes) : 408 au bout du délai de la requête
    // entière, pas du silence.
    reglages.delaiInactifMs = 300;
    m_publication = std::make_unique<Publication>(programme(), reglages);
    ASSERT_EQ(m_publication->demarrer(), QString());
    auto muet = Connecter(port());
    auto goutte = Connecter(port());
    QElapsedTimer t;
    t.start();
    QByteArray recuMuet, recuGoutte;
    const QByteArray requete = "GET / HTTP/1.1\r\nHost: e\r\nX-Lent: ";
    int envoyes = 0;
    qint64 muetFerme = -1;
    ASSERT_TRUE(AttendreQue(
        [&] {
            if (muetFerme < 0 && muet->state() == QAbstractSocket::UnconnectedState)
                muetFerme = t.elapsed();
            if (goutte->state() == QAbstractSocket::ConnectedState && t.elapsed() > envoyes * 100)
                goutte->write(requete.mid(envoyes++ % requete.size(), 1));
            recuMuet += muet->readAll();
            recuGoutte += goutte->readAll();
            return muet->state() == QAbstractSocket::UnconnectedState &&
                   goutte->state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    EXPECT_GE(t.elapsed(), reglages.delaiRequeteMs - 100);
    EXPECT_GE(muetFerme, reglages.delaiInactifMs - 50);
    EXPECT_LT(muetFerme, reglages.delaiRequeteMs - 200);
    EXPECT_TRUE(recuMuet.isEmpty());
    EXPECT_EQ(Decouper(recuGoutte).statut, 408);
    EXPECT_GE(envoyes, 8);
    EXPECT_EQ(serveur().compteurs().delais, 1);
    EXPECT_EQ(serveur().compteurs().muettes, 1);
    EXPECT_TRUE(AttendreQue([&] { return serveur().connexions() == 0; }));
}

// Le flux d'une course : la course entière à l'arrivée, puis seulement ce qui change, au plus une
// annonce par période quel que soit le nombre de changements.
TEST_F(BancPublication, FluxDesChangements) {
    PreparerCourseA(5);
    auto lecteur = Connecter(port());
    ASSERT_TRUE(AttendreQue([&] { return lecteur->state() == QAbstractSocket::ConnectedState; }));
    lecteur->write(Get("/flux/1"));
    QByteArray recu;
    const auto evenements = [&] {
        recu += lecteur->readAll();
        QList<QJsonObject> e;
        for (const QByteArray& bloc : recu.split('\n'))
            if (bloc.startsWith("data: ")) e << QJsonDocument::fromJson(bloc.mid(6)).object();
        return e;
    };
    ASSERT_TRUE(AttendreQue([&] { return evenements().size() == 1; }));
    EXPECT_TRUE(recu.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream"));
    EXPECT_TRUE(recu.contains("event: complet\n"));
    EXPECT_EQ(evenements()[0].value("lignes").toArray().size(), 5);
    EXPECT_EQ(serveur().lecteursFlux(), 1);

    // Trente passages par le décodeur en un instant : quelques annonces, pas trente.
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));
    const int annoncesAvant = m_publication->diffusion().annonces();
    QElapsedTimer t;
    t.start();
    for (int tour = 1; tour <= 6; ++tour)
        for (int i = 0; i < 5; ++i)
            sim->envoyer(Passage(i, tour) + "\r\n");
    ASSERT_TRUE(AttendreQue([] { return Tours(1, 6) == u"6"; }));
    // Le tableau du lecteur, refait de ses seuls événements.
    const auto tableau = [&] {
        std::vector<QStringList> t;
        for (const QJsonObject& o : evenements()) {
            if (o.value("complet").toBool()) {
                t.clear();
                for (const QJsonValue& l : o.value("lignes").toArray())
                    t.push_back(l.toVariant().toStringList());
            }
            const QJsonObject lignes = o.value("lignes").toObject();
            for (auto it = lignes.begin(); it != lignes.end(); ++it)
                t[size_t(it.key().toInt())] = it.value().toVariant().toStringList();
        }
        return t;
    };
    ASSERT_TRUE(AttendreQue([&] { return tableau() == Photographier(programme(), 1).lignes; }));
    EXPECT_EQ(tableau()[4][3], QStringLiteral("6"));
    const int annonces = m_publication->diffusion().annonces() - annoncesAvant;
    EXPECT_LE(annonces, int(t.elapsed() / reglages.periodeMs) + 2);
    // Les annonces suivantes ne redisent pas la course entière ni ce qui n'a pas changé.
    const QList<QJsonObject> e = evenements();
    ASSERT_GE(e.size(), 2);
    for (int k = 1; k < e.size(); ++k) {
        EXPECT_FALSE(e[k].contains("complet")) << k;
        EXPECT_FALSE(e[k].contains("entetes")) << k;
    }
    lecteur->disconnectFromHost();
    ASSERT_TRUE(AttendreQue([&] { return serveur().lecteursFlux() == 0; }));
}

// 500 connexions à la fois, des clients goutte à goutte et des requêtes démesurées pendant que le
// décodeur envoie les passages de 40 concurrents : chaque connexion au-delà de la borne reçoit un
// 503, le programme chronomètre tout, puis sert de nouveau normalement.
TEST_F(BancPublication, AttaquePendantLeChronometrage) {
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < 2048) {
        r.rlim_cur = std::min<rlim_t>(r.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
    constexpr int Inscrits = 40, ToursEnvoyes = 4, Connexions = 500;
    PreparerCourseA(Inscrits);
    ASSERT_EQ(OuvrirPort(liaison()), QStringLiteral("Port Com1 ouvert !"));

    std::vector<std::unique_ptr<QTcpSocket>> foule;
    std::vector<QByteArray> recus(Connexions);
    for (int k = 0; k < Connexions; ++k)
        foule.push_back(Connecter(port()));
    int envoyes = 0;
    QElapsedTimer t;
    t.start();
    // Les passages partent par lots pendant que la foule attend ses réponses.
    ASSERT_TRUE(AttendreQue(
        [&] {
            if (envoyes < Inscrits * ToursEnvoyes && t.elapsed() > envoyes * 5) {
                const int tour = envoyes / Inscrits + 1, i = envoyes % Inscrits;
                sim->envoyer(Passage(i, tour) + "\r\n");
                ++envoyes;
            }
            int fermees = 0;
            for (int k = 0; k < Connexions; ++k) {
                if (foule[size_t(k)]->isOpen()) recus[size_t(k)] += foule[size_t(k)]->readAll();
                // Une connexion acceptée sur trois envoie des en-têtes sans fin.
                if (k % 3 == 0 && foule[size_t(k)]->state() == QAbstractSocket::ConnectedState &&
                    foule[size_t(k)]->bytesToWrite() == 0 && recus[size_t(k)].isEmpty())
                    foule[size_t(k)]->write(QByteArray(512, 'x'));
                fermees += foule[size_t(k)]->state() == QAbstractSocket::UnconnectedState;
            }
            return fermees == Connexions && envoyes == Inscrits * ToursEnvoyes;
        },
        30000))
        << envoyes << " passages envoyés";

    int refus = 0, autres = 0;
    for (const QByteArray& recu : recus) {
        const ReponseBrute rep = Decouper(recu);
        if (rep.statut == 503) {
            ++refus;
            EXPECT_TRUE(rep.entetes.contains("Retry-After: 5"));
            EXPECT_TRUE(rep.corps.contains("Trop de lecteurs"));
        } else {
            // Acceptées puis refusées : en-têtes sans fin (414), ou rien envoyé et fermées sans
            // réponse.
            EXPECT_TRUE(rep.statut == 414 || (rep.statut == 0 && recu.isEmpty())) << rep.statut;
            ++autres;
        }
    }
    EXPECT_EQ(refus + autres, Connexions);
    // Toutes viennent de la même adresse : elle n'a que sa part du budget des requêtes.
    EXPECT_GE(refus, Connexions - reglages.parAdresse);
    EXPECT_EQ(serveur().compteurs().refusPlein, refus);

    // Aucun passage perdu : chaque concurrent a ses tours.
    ASSERT_TRUE(AttendreQue([] { return !liaison().enRassemblement(); }));
    for (int i = 0; i < Inscrits; ++i)
        EXPECT_EQ(Tours(1, i + 2), QString::number(ToursEnvoyes)) << "concurrent " << i;
    // Le serveur a lâché chaque connexion (à la fermeture par le client, qu'il voit après lui)
    // et sert de nouveau.
    EXPECT_TRUE(AttendreQue([&] { return serveur().connexions() == 0; }));
    EXPECT_EQ(Echanger(port(), Get("/course/1")).statut, 200);
}

// Un lecteur du flux qui ne lit plus ne retient ni le programme ni les autres lecteurs : ce qui
// l'attend s'accumule jusqu'à la borne, puis il est coupé ; l'autre lecteur reçoit tout.
TEST_F(BancPublication, LecteurQuiNeLitPasCoupe) {
    PreparerCourseA(190);
    const auto ouvrir = [&](QTcpSocket& s) {
        s.connectToHost(QHostAddress::LocalHost, port());
        ASSERT_TRUE(AttendreQue([&] { return s.state() == QAbstractSocket::ConnectedState; }));
        s.write(Get("/flux/1"));
    };
    QTcpSocket muet, lecteur;
    // Le muet ne lit jamais : le système cesse de lui livrer dès que ce petit tampon est plein.
    muet.setReadBufferSize(1024);
    ouvrir(muet);
    ouvrir(lecteur);
    ASSERT_TRUE(AttendreQue([&] { return serveur().lecteursFlux() == 2; }));
    QByteArray recu;
    GrilleConcurrents& g = programme().course(1).MSFlexGrid;
    // Une ligne de plus ou de moins à chaque annonce : la course entière à chaque fois.
    int annonces = 0;
    QElapsedTimer t;
    t.start();
    while (serveur().compteurs().lecteursCoupes == 0 && t.elapsed() < 60000) {
        g.setRows(g.Rows() + (annonces % 2 ? -1 : 1));
        g.setTextMatrix(g.Rows() - 1, 3, QStringLiteral("999"));
        m_publication->diffusion().publierMaintenant();
        ++annonces;
        QCoreApplication::processEvents();
        recu += lecteur.readAll();
    }
    EXPECT_EQ(serveur().compteurs().lecteursCoupes, 1);
    // Le serveur ne le tient plus (lui ne le voit pas : il ne lit pas).
    ASSERT_TRUE(AttendreQue([&] { return serveur().connexions() == 1; }));
    // L'autre lecteur a tout reçu, jusqu'à la dernière annonce.
    ASSERT_TRUE(AttendreQue([&] {
        recu += lecteur.readAll();
        return recu.count("event: complet\n") == annonces + 1;
    }));
    EXPECT_EQ(serveur().lecteursFlux(), 1);
    EXPECT_GT(recu.size(), ServeurResultats::RetardFluxMax);
}

namespace {

// Une connexion depuis une autre adresse de la boucle locale (127.0.0.x) : une autre machine pour
// le serveur.
std::unique_ptr<QTcpSocket> ConnecterDepuis(quint16 port, int x) {
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(x)));
    s->connectToHost(QHostAddress::LocalHost, port);
    return s;
}

// Une page demandée depuis 127.0.0.x : son statut et le temps de la réponse.
std::pair<int, qint64> PageDepuis(quint16 port, int x, const QByteArray& cible) {
    QElapsedTimer t;
    t.start();
    auto s = ConnecterDepuis(port, x);
    QByteArray recu;
    AttendreQue([&] { return s->state() == QAbstractSocket::ConnectedState; });
    s->write("GET " + cible + " HTTP/1.1\r\nHost: e\r\n\r\n");
    AttendreQue([&] {
        recu += s->readAll();
        return s->state() == QAbstractSocket::UnconnectedState;
    });
    return {Decouper(recu + s->readAll()).statut, t.elapsed()};
}

} // namespace

// Une machine qui tient 300 connexions muettes, dix machines qui tiennent tous les lecteurs du
// flux : les pages et les données restent servies aux autres, tout de suite ; une machine
// nouvelle obtient son flux en prenant la place d'une machine qui en tient beaucoup ; les
// connexions muettes sont fermées au bout du délai d'inactivité.
TEST_F(BancPublication, UneMachineNeBloquePasLesAutres) {
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < 2048) {
        r.rlim_cur = std::min<rlim_t>(r.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
    reglages.delaiInactifMs = 1500;
    PreparerCourseA(5);
    std::vector<std::unique_ptr<QTcpSocket>> muettes, lecteurs;
    // Les lecteurs arrivent machine par machine (ensemble, ils dépasseraient le budget des
    // requêtes, le temps de lire la leur).
    for (int x = 10; x < 20; ++x) {
        for (int k = 0; k < reglages.connexionsMax / 10; ++k) {
            lecteurs.push_back(ConnecterDepuis(port(), x));
            QTcpSocket* l = lecteurs.back().get();
            QObject::connect(l, &QTcpSocket::connected, l, [l] { l->write(Get("/flux/1")); });
        }
        ASSERT_TRUE(AttendreQue([&] { return serveur().lecteursFlux() == int(lecteurs.size()); }));
    }
    for (int k = 0; k < 300; ++k)
        muettes.push_back(ConnecterDepuis(port(), 2));
    ASSERT_TRUE(AttendreQue([&] {
        return serveur().compteurs().refusPlein == 300 - reglages.parAdresse;
    })) << serveur().compteurs().refusPlein;
    EXPECT_EQ(serveur().requetesEnCours(), reglages.parAdresse);
    // Quatre autres machines remplissent le reste du budget des requêtes.
    const int parMachine = (reglages.requetesMax - reglages.parAdresse) / 4;
    for (int x = 3; x <= 6; ++x)
        for (int k = 0; k < parMachine; ++k)
            muettes.push_back(ConnecterDepuis(port(), x));
    ASSERT_TRUE(AttendreQue(
        [&] { return serveur().requetesEnCours() == reglages.parAdresse + 4 * parMachine; }));

    // Les autres machines sont servies pendant ce temps, sans attendre.
    for (const QByteArray& cible : {QByteArray("/"), QByteArray("/course/1"),
                                    QByteArray("/donnees/1"), QByteArray("/resultats.css")}) {
        const auto [statut, ms] = PageDepuis(port(), 50, cible);
        std::printf("  %s servie en %lld ms pendant la foule\n", cible.constData(),
                    static_cast<long long>(ms));
        EXPECT_EQ(statut, 200) << cible.toStdString();
        EXPECT_LT(ms, 1000) << cible.toStdString();
    }
    // Un lecteur de plus d'une machine qui en tient déjà : refusé (503, nouvel essai plus
    // tard). Celui d'une machine nouvelle : servi, une machine chargée lui cède sa place.
    const auto [refuse, ms] = PageDepuis(port(), 10, "/flux/1");
    EXPECT_EQ(refuse, 503);
    auto nouveau = ConnecterDepuis(port(), 60);
    QByteArray recu;
    QObject::connect(nouveau.get(), &QTcpSocket::connected, nouveau.get(),
                     [&] { nouveau->write(Get("/flux/1")); });
    ASSERT_TRUE(AttendreQue([&] {
        recu += nouveau->readAll();
        return recu.contains("event: complet");
    }));
    // Une place cédée pour la première page (elle reste libre ensuite), une pour le lecteur
    // nouveau.
    EXPECT_EQ(serveur().compteurs().cedees, 2);
    EXPECT_EQ(serveur().lecteursFlux(), reglages.connexionsMax);

    // Les connexions muettes retenues sont fermées au délai d'inactivité : la machine qui les
    // tenait ne tient plus rien.
    ASSERT_TRUE(AttendreQue([&] { return serveur().requetesEnCours() == 0; }, 5000));
    EXPECT_EQ(serveur().compteurs().muettes, reglages.parAdresse + 4 * parMachine - 1);
}
