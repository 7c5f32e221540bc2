// Simulateur de décodeur : ouvre un pseudo-terminal (ou un périphérique), attend la commande de
// départ de l'hôte puis envoie des passages réalistes ; voir README.md.
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <csignal>
#include <poll.h>
#include <random>
#include <thread>

namespace {

volatile std::sig_atomic_t arreter = 0;
void surSignal(int) {
    arreter = 1;
}

QTextStream& sortie() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& journal() {
    static QTextStream s(stderr);
    return s;
}

struct Options {
    bool decoupe = false;
    bool bruit = false;
    std::mt19937 alea{7};
};

// Un envoi, éventuellement coupé n'importe où en deux écritures séparées de quelques ms.
void envoyer(SimulateurDecodeur& sim, const QByteArray& octets, Options& o) {
    try {
        if (o.decoupe && octets.size() > 1) {
            const auto coupure =
                std::uniform_int_distribution<qsizetype>(1, octets.size() - 1)(o.alea);
            sim.envoyer(octets.left(coupure));
            sortie().flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            sim.envoyer(octets.mid(coupure));
        } else {
            sim.envoyer(octets);
        }
    } catch (const HoteAbsent&) {
        // Personne n'écoute (port fermé, programme arrêté) : ces passages sont perdus comme sur
        // une vraie ligne, et le décodeur continue pour l'hôte qui rouvrira le port.
        sim.oublierNonLus();
        journal() << "hôte absent : passages non lus jetés\n";
        journal().flush();
    }
}

QByteArray lot(const QList<Passage>& passages, Options& o) {
    QByteArray b;
    for (const Passage& p : passages) {
        if (o.bruit && std::uniform_int_distribution<int>(0, 3)(o.alea) == 0) b += Bruit(o.alea);
        b += Ligne(p.code, p.temps);
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("simulateur_decodeur"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Décodeur de transpondeurs simulé sur un "
                                               "pseudo-terminal."));
    p.addHelpOption();
    const QCommandLineOption lien(QStringLiteral("lien"),
                                  QStringLiteral("Crée le lien symbolique <chemin> (par exemple "
                                                 "build/bin/ports/com1) vers le pseudo-terminal."),
                                  QStringLiteral("chemin"));
    const QCommandLineOption peripherique(QStringLiteral("peripherique"),
                                          QStringLiteral("Utilise ce périphérique au lieu d'un "
                                                         "pseudo-terminal."),
                                          QStringLiteral("chemin"));
    const QCommandLineOption codes(QStringLiteral("codes"),
                                   QStringLiteral("Codes des transpondeurs, séparés par des "
                                                  "virgules (défaut 000101 à 000110)."),
                                   QStringLiteral("liste"));
    const QCommandLineOption nombre(QStringLiteral("concurrents"),
                                    QStringLiteral("Nombre de transpondeurs 000101, 000102..."),
                                    QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption tour(QStringLiteral("tour"),
                                  QStringLiteral("Temps moyen d'un tour en secondes."),
                                  QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption ecart(QStringLiteral("ecart"),
                                   QStringLiteral("Écart type du temps d'un tour en secondes."),
                                   QStringLiteral("s"), QStringLiteral("3"));
    const QCommandLineOption acceleration(QStringLiteral("acceleration"),
                                          QStringLiteral("L'horloge du décodeur va x fois plus "
                                                         "vite."),
                                          QStringLiteral("x"), QStringLiteral("1"));
    const QCommandLineOption rafale(QStringLiteral("rafale"),
                                    QStringLiteral("Arrivée groupée toutes les <s> secondes : "
                                                   "tous les transpondeurs d'un coup."),
                                    QStringLiteral("s"));
    const QCommandLineOption decoupe(QStringLiteral("decoupe"),
                                     QStringLiteral("Coupe chaque envoi en deux écritures."));
    const QCommandLineOption bruit(
        QStringLiteral("bruit"), QStringLiteral("Intercale lignes d'état, NUL et fins de ligne."));
    const QCommandLineOption rejouer(QStringLiteral("rejouer"),
                                     QStringLiteral("Envoie les lignes d'un fichier "
                                                    "d'enregistrements, une par intervalle."),
                                     QStringLiteral("fichier"));
    const QCommandLineOption intervalle(QStringLiteral("intervalle"),
                                        QStringLiteral("Intervalle du rejeu en ms."),
                                        QStringLiteral("ms"), QStringLiteral("500"));
    const QCommandLineOption sansAttendre(QStringLiteral("sans-attendre"),
                                          QStringLiteral("Envoie sans attendre la commande de "
                                                         "départ de l'hôte."));
    p.addOptions({lien, peripherique, codes, nombre, tour, ecart, acceleration, rafale, decoupe,
                  bruit, rejouer, intervalle, sansAttendre});
    p.process(app);

    // Une valeur absurde inonderait l'hôte (tour nul) ou n'enverrait rien sans rien dire.
    const auto valide = [&](const QCommandLineOption& o, double minimum, bool strict, bool entier) {
        if (!p.isSet(o) && o.defaultValues().isEmpty()) return true;
        bool ok = false;
        const double v = entier ? p.value(o).toInt(&ok) : p.value(o).toDouble(&ok);
        if (ok && (strict ? v > minimum : v >= minimum)) return true;
        journal() << "Simulateur : valeur « " << p.value(o) << " » refusée pour --"
                  << o.names().constFirst() << " : il faut un nombre" << (entier ? " entier" : "")
                  << (strict ? " supérieur à " : " d'au moins ") << minimum << "\n";
        journal().flush();
        return false;
    };
    if (!(p.isSet(codes) || valide(nombre, 1, false, true)) || !valide(tour, 0, true, false) ||
        !valide(ecart, 0, false, false) || !valide(acceleration, 0, true, false) ||
        !valide(rafale, 0, true, false) || !valide(intervalle, 0, false, true))
        return 2;

    std::signal(SIGINT, surSignal);
    std::signal(SIGTERM, surSignal);

    QList<QByteArray> listeCodes;
    if (p.isSet(codes)) {
        for (const QString& c : p.value(codes).split(u',', Qt::SkipEmptyParts))
            listeCodes.append(c.toLatin1());
    } else {
        for (int i = 1; i <= p.value(nombre).toInt(); ++i)
            listeCodes.append(QByteArray::number(100 + i).rightJustified(6, '0'));
    }
    QList<QByteArray> lignesRejeu;
    if (p.isSet(rejouer)) {
        QFile f(p.value(rejouer));
        if (!f.open(QIODevice::ReadOnly)) {
            journal() << "Impossible de lire " << f.fileName() << " : " << f.errorString() << "\n";
            return 1;
        }
        for (QByteArray l : f.readAll().split('\n')) {
            l = l.trimmed();
            if (!l.isEmpty()) lignesRejeu.append(l + "\r\n");
        }
    }

    try {
        SimulateurDecodeur sim = p.isSet(peripherique)
                                     ? SimulateurDecodeur(p.value(peripherique), 19200)
                                     : SimulateurDecodeur();
        sim.setAcceleration(std::max(0.001, p.value(acceleration).toDouble()));
        if (p.isSet(lien)) {
            sim.lier(p.value(lien));
            sortie() << "Lien : " << p.value(lien) << " -> " << sim.chemin() << "\n";
        }
        sortie() << "Décodeur simulé sur " << sim.chemin() << "\n";
        sortie().flush();

        Options o;
        o.decoupe = p.isSet(decoupe);
        o.bruit = p.isSet(bruit);
        GenerateurCourse course(listeCodes, static_cast<int64_t>(p.value(tour).toDouble() * 1000),
                                static_cast<int64_t>(p.value(ecart).toDouble() * 1000));
        const int64_t periodeRafale = static_cast<int64_t>(p.value(rafale).toDouble() * 1000);
        int64_t prochaineRafale = periodeRafale;
        qsizetype rejeu = 0;
        auto prochainRejeu = std::chrono::steady_clock::now();
        bool enMarche = p.isSet(sansAttendre);
        int envoyes = 0;
        QByteArray dernierEnvoi; // renvoyé quand l'hôte demande de répéter

        while (!arreter) {
            for (const CommandeHote& c : sim.commandes(20)) {
                if (c.genre != CommandeHote::Acquit)
                    journal() << "hôte : " << NomCommande(c) << "\n";
                if (c.genre == CommandeHote::Depart || c.genre == CommandeHote::Horloge)
                    enMarche = true;
                if (c.genre == CommandeHote::Depart) {
                    // Nouvelle session : les tours repartent de l'horloge posée.
                    course = GenerateurCourse(
                        listeCodes, static_cast<int64_t>(p.value(tour).toDouble() * 1000),
                        static_cast<int64_t>(p.value(ecart).toDouble() * 1000));
                    prochaineRafale = periodeRafale;
                }
                if (c.genre == CommandeHote::Arret) enMarche = false;
                if (c.genre == CommandeHote::Repeter && !dernierEnvoi.isEmpty())
                    sim.envoyer(dernierEnvoi);
                if (c.genre == CommandeHote::Etat) sim.envoyer("[0001 ETAT 12.6V 21C]\r\n");
            }
            journal().flush();
            if (!enMarche) continue;
            if (!lignesRejeu.isEmpty()) {
                if (rejeu < lignesRejeu.size() &&
                    std::chrono::steady_clock::now() >= prochainRejeu) {
                    dernierEnvoi = lignesRejeu[rejeu++];
                    envoyer(sim, dernierEnvoi, o);
                    ++envoyes;
                    prochainRejeu = std::chrono::steady_clock::now() +
                                    std::chrono::milliseconds(p.value(intervalle).toInt());
                }
                continue;
            }
            const int64_t maintenant = sim.heure();
            QList<Passage> passages;
            if (periodeRafale > 0 && maintenant >= prochaineRafale) {
                passages = course.arriveeGroupee(maintenant);
                prochaineRafale += periodeRafale;
            } else {
                passages = course.passagesJusqua(maintenant);
            }
            if (!passages.isEmpty()) {
                dernierEnvoi = lot(passages, o);
                envoyer(sim, dernierEnvoi, o);
                envoyes += static_cast<int>(passages.size());
            }
        }
        sortie() << envoyes << " enregistrements envoyés, " << sim.acquittements()
                 << " acquittements reçus\n";
    } catch (const std::exception& e) {
        journal() << "Simulateur : " << e.what() << "\n";
        return 1;
    }
    return 0;
}
