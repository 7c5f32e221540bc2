// Du passage au navigateur : le décodeur simulé écrit N enregistrements (4 000 par défaut) au
// rythme réel de 57 600 bauds (6,94 ms chacun) sur le pseudo-terminal du port Com1 pendant que
// quatre courses de 190 concurrents (124 tours à faire) tournent et que 500 lecteurs, sur ce poste,
// suivent le flux d'une course chacun (125 par course), comme autant de navigateurs. Les
// courses sont classées toutes les deux secondes : presque toutes leurs lignes changent de rang.
//
// Chaque concurrent passe toutes les 760 lignes (un tour de 5,28 s, au-dessus du minimum de 3 s) :
// chaque enregistrement envoyé doit devenir un tour, et chaque lecteur doit le voir.
//
// Mesures : envoyés, tours comptés, perdus ; pour chaque passage et chaque lecteur de sa course, le
// temps de l'écriture par le décodeur à la réception par le lecteur de la ligne qui porte le
// nouveau tour (médiane, p95, p99, plus long) ; tours jamais vus ; événements et octets du flux ;
// plus longue attente de la boucle d'événements (sonde de 2 ms). Objectif : p99 <= 200 ms.
// Sort en échec quand un passage est perdu ou qu'un lecteur ne voit pas un tour.
//
// Avec --navigateur, un vrai Chromium sans écran ouvre de plus la page de la course 1 : le temps
// de l'écriture par le décodeur au changement du tableau de la page (son DOM, relevé par la page
// elle-même sur la même horloge murale) est mesuré à part.
//
//   bench_publication [ENREGISTREMENTS] [LECTEURS] [PERIODE_MS] [--navigateur]
#include "base/Parametres.h"
#include "bench/CoursesPubliees.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "publication/Publication.h"
#include "racecontrol/ControleCourses.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "tools/navigateur/Navigateur.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace mesure_publication;

// Les lecteurs du flux, dans leur propre fil : sockets brutes, événements découpés et lus.
struct Lecteurs {
    struct Lecteur {
        int fd = -1;
        int course = 0;
        QByteArray tampon;
        std::vector<int> toursVus; // par concurrent de sa course
    };
    std::vector<Lecteur> lecteurs;
    const std::vector<std::atomic<int64_t>>* ecrits = nullptr;
    std::vector<int64_t> latencesNs;
    int64_t evenements = 0, octets = 0, complets = 0;
    std::atomic<bool> arret{false};

    void lire(Lecteur& l, const QByteArray& donnees, int64_t t) {
        const QJsonObject o = QJsonDocument::fromJson(donnees).object();
        ++evenements;
        const auto ligne = [&](const QJsonArray& a) {
            const int dossard = a.at(1).toString().toInt();
            const int tours = a.at(3).toString().toInt();
            if (dossard < 1 || dossard > Inscrits) return;
            int& vus = l.toursVus[size_t(dossard - 1)];
            for (int k = vus + 1; k <= tours; ++k) {
                const size_t j = size_t(k - 1) * Concurrents + size_t((l.course - 1) * Inscrits) +
                                 size_t(dossard - 1);
                if (j < ecrits->size()) {
                    const int64_t e = (*ecrits)[j].load(std::memory_order_acquire);
                    if (e > 0) latencesNs.push_back(t - e);
                }
            }
            vus = std::max(vus, tours);
        };
        if (o.value("complet").toBool()) {
            ++complets;
            for (const QJsonValue& v : o.value("lignes").toArray())
                ligne(v.toArray());
        } else {
            const QJsonObject lignes = o.value("lignes").toObject();
            for (auto it = lignes.begin(); it != lignes.end(); ++it)
                ligne(it.value().toArray());
        }
    }

    void tourner() {
        std::vector<pollfd> fds;
        for (const Lecteur& l : lecteurs)
            fds.push_back({l.fd, POLLIN, 0});
        char morceau[65536];
        while (!arret.load()) {
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            const int64_t t = maintenantNs();
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!(fds[k].revents & POLLIN)) continue;
                const ssize_t n = ::recv(fds[k].fd, morceau, sizeof morceau, 0);
                if (n <= 0) continue;
                octets += n;
                Lecteur& l = lecteurs[k];
                l.tampon.append(morceau, n);
                qsizetype fin;
                while ((fin = l.tampon.indexOf("\n\n")) >= 0) {
                    const QByteArray bloc = l.tampon.left(fin);
                    l.tampon.remove(0, fin + 2);
                    const qsizetype d = bloc.indexOf("data: ");
                    if (d >= 0) lire(l, bloc.mid(d + 6), t);
                }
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
    QStringList args = app.arguments();
    const bool avecNavigateur = args.removeAll(QStringLiteral("--navigateur")) > 0;
    // Deux descripteurs par lecteur (le sien et celui du serveur) : au-delà de la borne par
    // défaut de 1024.
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = std::min<rlim_t>(r.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &r);
    const int total = args.size() > 1 ? std::max(1, args[1].toInt()) : 4000;
    const int nbLecteurs = args.size() > 2 ? std::max(1, args[2].toInt()) : 500;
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

    ReglagesPublication reglages;
    reglages.port = 0;
    reglages.connexionsMax = nbLecteurs + 10;
    // Tous les lecteurs du banc viennent de ce poste, et se connectent ensemble.
    reglages.requetesMax = nbLecteurs + 10;
    reglages.parAdresse = nbLecteurs + 10;
    if (args.size() > 3) reglages.periodeMs = std::max(10, args[3].toInt());
    Publication publication(programme(), reglages);
    if (const QString e = publication.demarrer(); !e.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e));
        return 1;
    }
    const quint16 port = publication.serveur()->serverPort();

    // Les enregistrements, dans l'ordre fixe des concurrents des quatre courses mêlées.
    std::vector<QByteArray> lignes;
    for (int j = 0; j < total; ++j) {
        const int c = j % Concurrents, tour = j / Concurrents;
        const int64_t ms = LancementMs + (int64_t(tour) * Concurrents + c) * IntervalleNs / 1000000;
        lignes.push_back(Ligne(Code(c / Inscrits + 1, c % Inscrits), ms));
    }
    std::vector<std::atomic<int64_t>> ecrits(static_cast<size_t>(total));

    Lecteurs lecteurs;
    lecteurs.ecrits = &ecrits;
    for (int k = 0; k < nbLecteurs; ++k) {
        Lecteurs::Lecteur l;
        l.course = k % Courses + 1;
        l.toursVus.assign(Inscrits, 0);
        l.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        const QByteArray requete =
            "GET /flux/" + QByteArray::number(l.course) + " HTTP/1.1\r\nHost: banc\r\n\r\n";
        [[maybe_unused]] const ssize_t n = ::send(l.fd, requete.data(), size_t(requete.size()), 0);
        lecteurs.lecteurs.push_back(std::move(l));
    }
    std::thread filLecteurs([&] { lecteurs.tourner(); });
    // Les lecteurs ont reçu leur course entière avant le premier passage.
    while (publication.serveur()->lecteursFlux() < nbLecteurs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // Le navigateur : la page de la course 1, qui note elle-même (horloge murale) chaque tour
    // nouveau de chaque dossard dans son tableau.
    std::unique_ptr<Navigateur> chromium;
    if (avecNavigateur) {
        chromium = std::make_unique<Navigateur>();
        const QString echec = chromium->lancer(1280, 900);
        if (!echec.isEmpty() ||
            !chromium->ouvrir(publication.adresse() + QStringLiteral("course/1")) ||
            !Navigateur::Attendre(
                [&] {
                    return chromium
                               ->evaluer(QStringLiteral(
                                   "JSON.stringify({v: Number(document.body.dataset.majs||0)})"))
                               .toInt() >= 1;
                },
                60000)) {
            std::fprintf(stderr, "navigateur : %s\n", qUtf8Printable(echec));
            return 1;
        }
        chromium->evaluer(QStringLiteral(R"(JSON.stringify({v: (function () {
  const corps = document.querySelector('#tableau tbody');
  const tours = {};
  window.vus = [];
  new MutationObserver(function () {
    const t = Date.now();
    for (const r of corps.rows) {
      const d = r.cells[1].textContent, n = Number(r.cells[3].textContent);
      if (n > (tours[d] || 0)) { tours[d] = n; window.vus.push([Number(d), n, t]); }
    }
  }).observe(corps, {subtree: true, childList: true, characterData: true});
  return 1;
})()}))"));
    }
    std::vector<std::atomic<int64_t>> ecritsMur(static_cast<size_t>(total));

    // La sonde de la boucle et le classement des courses toutes les deux secondes.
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
            ecritsMur[size_t(j)].store(QDateTime::currentMSecsSinceEpoch(),
                                       std::memory_order_release);
            sim.envoyer(lignes[size_t(j)]);
            sim.commandes();
        }
        fini.store(true);
    });
    while (!fini.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    decodeur.join();
    // Le dernier lot, sa publication et sa lecture.
    const int64_t finEnvoi = maintenantNs();
    while (maintenantNs() - finEnvoi < 1500LL * 1000000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sonde.stop();
    lecteurs.arret.store(true);
    filLecteurs.join();

    int comptes = 0;
    for (int n = 1; n <= Courses; ++n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        for (int r = 2; r < g.Rows(); ++r)
            comptes += g.TextMatrix(r, 5).toInt();
    }
    int attendusParLecteurs = 0, vusParLecteurs = 0;
    for (const Lecteurs::Lecteur& l : lecteurs.lecteurs) {
        for (int i = 0; i < Inscrits; ++i) {
            const int c = (l.course - 1) * Inscrits + i;
            const int envoyes = total / Concurrents + (c < total % Concurrents ? 1 : 0);
            attendusParLecteurs += envoyes;
            vusParLecteurs += std::min(envoyes, l.toursVus[size_t(i)]);
        }
        ::close(l.fd);
    }
    std::vector<int64_t>& lat = lecteurs.latencesNs;
    const auto ms = [](int64_t ns) { return double(ns) / 1e6; };
    const int64_t p50 = Centile(lat, 0.50), p95 = Centile(lat, 0.95), p99 = Centile(lat, 0.99);
    const int64_t max = lat.empty() ? 0 : *std::max_element(lat.begin(), lat.end());
    std::printf("bench_publication : %d enregistrements à 57 600 bauds, 4 courses de %d, %d "
                "lecteurs du flux, période %d ms\n",
                total, Inscrits, nbLecteurs, reglages.periodeMs);
    std::printf("  envoyés %d, tours comptés %d, perdus %d\n", total, comptes, total - comptes);
    std::printf("  tours vus par les lecteurs %d sur %d (%d jamais vus)\n", vusParLecteurs,
                attendusParLecteurs, attendusParLecteurs - vusParLecteurs);
    std::printf("  passage -> lecteur : médiane %.1f ms, p95 %.1f ms, p99 %.1f ms, plus long %.1f "
                "ms (%zu mesures) ; objectif p99 <= 200 ms : %s\n",
                ms(p50), ms(p95), ms(p99), ms(max), lat.size(),
                p99 <= 200000000 ? "tenu" : "MANQUÉ");
    std::printf("  flux : %lld événements reçus (%lld entiers), %.1f Mo ; annonces %d\n",
                static_cast<long long>(lecteurs.evenements),
                static_cast<long long>(lecteurs.complets), double(lecteurs.octets) / 1e6,
                publication.diffusion().annonces());
    std::printf("  plus longue attente de la boucle : %.1f ms\n", ms(attenteMaxNs));
    if (chromium) {
        // Les tours nouveaux vus par la page : dossard, tours, heure murale (ms).
        std::vector<int64_t> ecran;
        int vusEcran = 0;
        for (const QJsonValue& v :
             chromium->evaluer(QStringLiteral("JSON.stringify({v: window.vus})")).toArray()) {
            const QJsonArray a = v.toArray();
            const int dossard = a.at(0).toInt(), tours = a.at(1).toInt();
            if (dossard < 1 || dossard > Inscrits || tours < 1) continue;
            const size_t j = size_t(tours - 1) * Concurrents + size_t(dossard - 1);
            if (j >= ecritsMur.size() || ecritsMur[j].load() == 0) continue;
            ++vusEcran;
            ecran.push_back((int64_t(a.at(2).toDouble()) - ecritsMur[j].load()) * 1000000);
        }
        std::printf("  passage -> tableau de la page dans Chromium (course 1) : médiane %.1f ms, "
                    "p95 %.1f ms, p99 %.1f ms (%d tours vus) ; objectif p99 <= 200 ms : %s\n",
                    ms(Centile(ecran, 0.5)), ms(Centile(ecran, 0.95)), ms(Centile(ecran, 0.99)),
                    vusEcran, Centile(ecran, 0.99) <= 200000000 ? "tenu" : "MANQUÉ");
    }
    liaison().MSComm.setPortOpen(false);
    // Le code de sortie dit les pertes ; l'objectif de temps est dit en clair ci-dessus.
    return comptes == total && vusParLecteurs == attendusParLecteurs ? 0 : 1;
}
