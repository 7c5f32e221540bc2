// Du passage au tableau d'affichage : le décodeur simulé écrit N enregistrements (4 000 par
// défaut) au rythme réel de 57 600 bauds (6,94 ms chacun) sur le pseudo-terminal du port Com1
// pendant que quatre courses de 190 concurrents (124 tours à faire) tournent, que T tableaux (50
// par défaut) suivent le flux RMonitor d'une course chacun (12 ou 13 par course, chacune sur son
// port) et que P lecteurs (50 par défaut) suivent le flux de la page des résultats, comme autant de
// navigateurs. Les courses sont classées toutes les deux secondes.
//
// Chaque concurrent passe toutes les 760 lignes (un tour de 5,28 s, au-dessus du minimum de 3 s) :
// chaque enregistrement envoyé doit devenir un tour, et chaque tableau doit en recevoir le $J.
//
// Mesures : envoyés, tours comptés, perdus ; $J reçus par les tableaux sur $J attendus ; pour
// chaque passage et chaque tableau de sa course, le temps de l'écriture par le décodeur à la
// réception du $J (médiane, p95, p99, plus long) ; octets ; plus longue attente de la boucle
// d'événements (sonde de 2 ms). Objectif : p99 < 100 ms. Sort en échec quand un passage est perdu
// ou qu'un tableau ne reçoit pas un $J.
//
//   bench_flux_tableau [ENREGISTREMENTS] [TABLEAUX] [LECTEURS DE LA PAGE]
#include "base/Parametres.h"
#include "bench/CoursesPubliees.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/FluxTableau.h"
#include "publication/Publication.h"
#include "racecontrol/ControleCourses.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace mesure_publication;

int Connecter(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// Les tableaux et les lecteurs de la page, dans leur propre fil : sockets brutes ; les lignes des
// tableaux sont découpées et leurs $J comptés par dossard (le k-ième $J d'un dossard est son tour
// k) ; les lecteurs de la page ne font que lire.
struct Clients {
    struct Client {
        int fd = -1;
        int course = 0; // 0 : lecteur de la page
        QByteArray tampon;
        std::vector<int> passages; // $J reçus, par dossard
        int inits = 0;
    };
    std::vector<Client> clients;
    const std::vector<std::atomic<int64_t>>* ecrits = nullptr;
    std::vector<int64_t> latencesNs;
    int64_t octetsTableaux = 0, octetsPage = 0, enregistrements = 0;
    std::atomic<bool> arret{false};

    void ligne(Client& c, const QByteArray& l, int64_t t) {
        ++enregistrements;
        if (l.startsWith("$I,")) ++c.inits;
        if (!l.startsWith("$J,\"")) return;
        const int dossard = l.mid(4, l.indexOf('"', 4) - 4).toInt();
        if (dossard < 1 || dossard > Inscrits) return;
        const int tour = ++c.passages[size_t(dossard - 1)];
        const size_t j = size_t(tour - 1) * Concurrents + size_t((c.course - 1) * Inscrits) +
                         size_t(dossard - 1);
        if (j < ecrits->size()) {
            const int64_t e = (*ecrits)[j].load(std::memory_order_acquire);
            if (e > 0) latencesNs.push_back(t - e);
        }
    }

    void tourner() {
        std::vector<pollfd> fds;
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        char morceau[65536];
        while (!arret.load()) {
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            const int64_t t = maintenantNs();
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!(fds[k].revents & POLLIN)) continue;
                const ssize_t n = ::recv(fds[k].fd, morceau, sizeof morceau, 0);
                if (n <= 0) continue;
                Client& c = clients[k];
                if (c.course == 0) {
                    octetsPage += n;
                    continue;
                }
                octetsTableaux += n;
                c.tampon.append(morceau, n);
                qsizetype debut = 0, fin;
                while ((fin = c.tampon.indexOf("\r\n", debut)) >= 0) {
                    ligne(c, c.tampon.mid(debut, fin - debut), t);
                    debut = fin + 2;
                }
                c.tampon.remove(0, debut);
            }
        }
    }
};

int64_t Centile(std::vector<int64_t>& v, double c) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(c * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;
    const int nbTableaux = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const int nbLecteurs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 50;
    QTemporaryDir dossier;
    QDir(dossier.path()).mkdir(QStringLiteral("ports"));
    DefinirDossierProgramme(dossier.path());
    PiecesDuControle pieces;
    ValeursParDefautSerie();
    ValeursParDefautTemps();
    SimulateurDecodeur sim;
    sim.lier(QDir(dossier.path()).filePath(QStringLiteral("ports/com1")));
    PreparerCourses();
    if (OuvrirPort(liaison()) != QStringLiteral("Port Com1 ouvert !")) {
        std::fprintf(stderr, "port non ouvert\n");
        return 1;
    }

    ReglagesFlux reglagesFlux;
    reglagesFlux.port = 0;
    reglagesFlux.clients = reglagesFlux.clientsParAdresse = nbTableaux;
    FluxTableau flux(programme(), reglagesFlux);
    ReglagesPublication reglagesPage;
    reglagesPage.port = 0;
    reglagesPage.connexionsMax = nbLecteurs + 10;
    // Tous les lecteurs de la page viennent de ce poste, et se connectent ensemble.
    reglagesPage.requetesMax = nbLecteurs + 10;
    reglagesPage.parAdresse = nbLecteurs + 10;
    Publication publication(programme(), reglagesPage);
    for (const QString& e : {flux.demarrer(), publication.demarrer()})
        if (!e.isEmpty()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(e));
            return 1;
        }

    // Les enregistrements, dans l'ordre fixe des concurrents des quatre courses mêlées.
    std::vector<QByteArray> lignes;
    for (int j = 0; j < total; ++j) {
        const int c = j % Concurrents, tour = j / Concurrents;
        const int64_t ms = LancementMs + (int64_t(tour) * Concurrents + c) * IntervalleNs / 1000000;
        lignes.push_back(Ligne(Code(c / Inscrits + 1, c % Inscrits), ms));
    }
    std::vector<std::atomic<int64_t>> ecrits(static_cast<size_t>(total));

    Clients clients;
    clients.ecrits = &ecrits;
    for (int k = 0; k < nbTableaux; ++k) {
        Clients::Client c;
        c.course = k % Courses + 1;
        c.passages.assign(Inscrits, 0);
        c.fd = Connecter(flux.port(c.course));
        clients.clients.push_back(std::move(c));
    }
    for (int k = 0; k < nbLecteurs; ++k) {
        Clients::Client c;
        c.fd = Connecter(publication.serveur()->serverPort());
        const QByteArray requete =
            "GET /flux/" + QByteArray::number(k % Courses + 1) + " HTTP/1.1\r\nHost: banc\r\n\r\n";
        [[maybe_unused]] const ssize_t n = ::send(c.fd, requete.data(), size_t(requete.size()), 0);
        clients.clients.push_back(std::move(c));
    }
    std::thread filClients([&] { clients.tourner(); });
    // Tous sont servis avant le premier passage.
    while (flux.tableaux() < nbTableaux || publication.serveur()->lecteursFlux() < nbLecteurs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    int64_t attenteMaxNs = 0, dernierNs = maintenantNs();
    QTimer sonde;
    sonde.setInterval(2);
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        const int64_t t = maintenantNs();
        attenteMaxNs = std::max(attenteMaxNs, t - dernierNs - 2000000);
        dernierNs = t;
    });
    sonde.start();
    QTimer classement;
    classement.setInterval(2000);
    QObject::connect(&classement, &QTimer::timeout, [] {
        for (int n = 1; n <= Courses; ++n) {
            ClassementPassage(programme().course(n));
            ClassementProvisoire(programme().course(n).MSFlexGrid);
        }
    });
    classement.start();

    std::atomic<bool> fini{false};
    std::thread decodeur([&] {
        const int64_t origine = maintenantNs();
        for (int j = 0; j < total; ++j) {
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
                std::chrono::nanoseconds(origine + int64_t(j + 1) * IntervalleNs)));
            ecrits[size_t(j)].store(maintenantNs(), std::memory_order_release);
            sim.envoyer(lignes[size_t(j)]);
            sim.commandes();
        }
        fini.store(true);
    });
    while (!fini.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    decodeur.join();
    const int64_t finEnvoi = maintenantNs();
    while (maintenantNs() - finEnvoi < 1500LL * 1000000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sonde.stop();
    clients.arret.store(true);
    filClients.join();

    int comptes = 0;
    for (int n = 1; n <= Courses; ++n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        for (int r = 2; r < g.Rows(); ++r)
            comptes += g.TextMatrix(r, 5).toInt();
    }
    int attendus = 0, recus = 0, tableauxReinitialises = 0;
    for (const Clients::Client& c : clients.clients) {
        ::close(c.fd);
        if (c.course == 0) continue;
        tableauxReinitialises += c.inits != 1;
        for (int i = 0; i < Inscrits; ++i) {
            const int k = (c.course - 1) * Inscrits + i;
            const int envoyes = total / Concurrents + (k < total % Concurrents ? 1 : 0);
            attendus += envoyes;
            recus += std::min(envoyes, c.passages[size_t(i)]);
        }
    }
    std::vector<int64_t>& lat = clients.latencesNs;
    const auto ms = [](int64_t ns) { return double(ns) / 1e6; };
    const int64_t p50 = Centile(lat, 0.50), p95 = Centile(lat, 0.95), p99 = Centile(lat, 0.99);
    const int64_t max = lat.empty() ? 0 : *std::max_element(lat.begin(), lat.end());
    std::printf("bench_flux_tableau : %d enregistrements à 57 600 bauds, 4 courses de %d, %d "
                "tableaux RMonitor et %d lecteurs de la page, période %d ms\n",
                total, Inscrits, nbTableaux, nbLecteurs, reglagesFlux.periodeMs);
    std::printf("  envoyés %d, tours comptés %d, perdus %d\n", total, comptes, total - comptes);
    std::printf("  $J reçus par les tableaux %d sur %d (%d perdus) ; tableaux remis à zéro en "
                "route %d\n",
                recus, attendus, attendus - recus, tableauxReinitialises);
    std::printf("  passage -> tableau : médiane %.1f ms, p95 %.1f ms, p99 %.1f ms, plus long %.1f "
                "ms (%zu mesures) ; objectif p99 < 100 ms : %s\n",
                ms(p50), ms(p95), ms(p99), ms(max), lat.size(),
                p99 < 100000000 ? "tenu" : "MANQUÉ");
    std::printf("  flux des tableaux : %lld enregistrements, %.1f Mo ; relevés %lld ; page : %.1f "
                "Mo\n",
                static_cast<long long>(clients.enregistrements),
                double(clients.octetsTableaux) / 1e6,
                static_cast<long long>(flux.compteurs().releves), double(clients.octetsPage) / 1e6);
    std::printf("  coupés : %lld tableaux lents ; plus longue attente de la boucle : %.1f ms\n",
                static_cast<long long>(flux.compteurs().coupesLents), ms(attenteMaxNs));
    liaison().MSComm.setPortOpen(false);
    return comptes == total && recus == attendus ? 0 : 1;
}
