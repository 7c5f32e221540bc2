// La ligne du décodeur à plein débit : le décodeur simulé écrit N enregistrements (10 000 par
// défaut) au rythme réel de 57 600 bauds (40 octets par enregistrement, 10 bits par octet, soit
// 6,94 ms chacun) sur le pseudo-terminal du port Com1, pendant que quatre courses de 190
// concurrents, chargées de vrais classeurs .xls par LibreOffice, tournent dans la fenêtre de
// chronométrage (offscreen) avec le cycle de la seconde, ses classements et ses sauvegardes.
//
// Chaque concurrent passe toutes les 760 lignes (ordre fixe, les quatre courses mêlées) : un tour
// de 5,28 s, au-dessus du minimum de 3 s des classeurs (50 m à 55 km/h), et le premier passage
// vient après un tour de lancement de 5 s. Aucun passage ne doit donc être refusé par les règles :
// chaque enregistrement envoyé doit devenir un tour dans le tableau de sa course.
//
// Mesures : envoyés, reçus (lignes du journal des passages), enregistrés (tours comptés dans les
// tableaux) et perdus ; la latence de chaque passage, de l'écriture par le décodeur au changement
// de sa ligne dans le modèle du tableau (dataChanged) ; la plus longue attente de la boucle
// d'événements, vue par une sonde de 2 ms qui mesure son propre retard, et le nombre d'attentes
// de plus de 20, 50 et 100 ms, comparés aux objectifs.
//
// Course longue (--longue) : 4 courses de 20 concurrents et 300 tours (24 000 enregistrements,
// près de trois minutes au débit de la ligne) ; l'heure du décodeur va 530 fois plus vite, les
// passages s'étalent sur 24 h 32 de course (un tour de 4 min 54 s) : l'horloge du décodeur boucle
// à minuit de la course, les temps de course passent 24 h. Les sauvegardes du cycle
// écrivent les feuilles de suite ; à la fin, chaque course est enregistrée, puis relue de son
// classeur dans une course neuve et comparée cellule par cellule à son tableau.
//
//   bench_debit [ENREGISTREMENTS]
//   bench_debit --longue
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/Cycle.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/MesurePolice.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "timing/Programme.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include "workbooks/Classeurs.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int Courses = 4;
int Inscrits = 190;
int Concurrents = Courses * Inscrits;
// Millisecondes du décodeur par milliseconde de la ligne.
int64_t AccelerationDecodeur = 1;
constexpr int Bauds = 57600;
constexpr int OctetsParEnregistrement = 40; // 38 caractères, CR, LF
constexpr int64_t LancementMs = 5000;
// L'heure du jour va six fois plus vite : la période de sauvegarde la plus courte que le cycle
// accepte (2 min) tombe toutes les 20 s de la mesure.
constexpr int Acceleration = 6;

int64_t maintenantNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Temps processeur du fil appelant (utilisateur + système).
int64_t processeurDuFilNs() {
    rusage r{};
    ::getrusage(RUSAGE_THREAD, &r);
    return (int64_t(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec +
            r.ru_stime.tv_usec) *
           1000;
}

double ms(int64_t ns) {
    return double(ns) / 1e6;
}

// Quantile d'un échantillon trié (rang le plus proche).
double quantile(const std::vector<int64_t>& trie, double q) {
    if (trie.empty()) return 0;
    const size_t i = std::min(trie.size() - 1, size_t(q * double(trie.size())));
    return ms(trie[i]);
}

// Ce que le décodeur simulé doit envoyer, et ce que son fil a vu en l'envoyant.
struct Emission {
    std::vector<QByteArray> lignes;
    int64_t origineNs = 0;                    // heure de l'échéance 0
    std::vector<int64_t> echeancesNs;         // depuis l'origine
    std::vector<std::atomic<int64_t>> ecrits; // heure d'écriture de chaque enregistrement, 0 avant
    std::atomic<int> envoyes{0};
    std::atomic<bool> fini{false};
    int64_t retardMaxNs = 0; // de l'écrivain sur son échéance
    int64_t debutNs = 0, finNs = 0;
    int acquittements = 0;
    QString panne;

    explicit Emission(size_t n) : ecrits(n) {}
};

// Le fil du décodeur : chaque enregistrement part quand son dernier octet serait arrivé sur une
// vraie ligne ; les acquittements de l'hôte sont lus au fil de l'eau.
void Emettre(SimulateurDecodeur& sim, Emission& e) {
    const std::chrono::steady_clock::time_point origine{std::chrono::nanoseconds(e.origineNs)};
    try {
        for (size_t i = 0; i < e.lignes.size(); ++i) {
            std::this_thread::sleep_until(origine + std::chrono::nanoseconds(e.echeancesNs[i]));
            const int64_t t = maintenantNs();
            if (i == 0) e.debutNs = t;
            e.retardMaxNs = std::max(e.retardMaxNs, t - e.origineNs - e.echeancesNs[i]);
            e.ecrits[i].store(t, std::memory_order_release);
            sim.envoyer(e.lignes[i]);
            e.envoyes.store(int(i + 1), std::memory_order_release);
            for (const CommandeHote& c : sim.commandes())
                if (c.genre == CommandeHote::Acquit) ++e.acquittements;
        }
    } catch (const std::exception& x) {
        e.panne = QString::fromLocal8Bit(x.what());
    }
    e.finNs = maintenantNs();
    e.fini.store(true, std::memory_order_release);
}

// Un concurrent : sa place dans l'ordre de passage, les tours déjà vus dans son tableau et son
// premier passage (numéro de tour de l'ordre) qui n'a pas encore donné de tour.
struct Suivi {
    int rang = 0;
    int vus = 0;
    int prochain = 0;
};

// Le tableur de l'action, avec la durée de chaque action sur un classeur (les sauvegardes du cycle
// pendant la mesure).
struct Actions {
    int enCours = 0;
    int faites = 0;
    int64_t plusLongueNs = 0;
};
Actions actions;

void FabriquerClasseurs(const QString& dossier, int tours) {
    auto tableur = CreerTableur();
    for (int n = 1; n <= Courses; ++n) {
        const QString chemin = QDir(dossier).filePath(QStringLiteral("course%1.xls").arg(n));
        ModeleClasseur m;
        m.inscrits = Inscrits;
        m.toursA = 30;
        m.toursB = tours - 30;
        // 50 m à 55 km/h : 3 s de minimum par tour.
        m.longueurA = 0.05;
        m.longueurB = 0.05;
        // Chaque course a ses propres transpondeurs.
        if (n > 1) m.premierCode = n * 10000 + 1;
        FabriquerClasseur(*tableur, chemin, m);
        programme().CheminClasseur[size_t(n)] = chemin;
        programme().NomCourse[size_t(n)] = QStringLiteral("Course %1").arg(n);
    }
    tableur->Quitter();
}

// Lignes justes du journal des passages.
int LignesDuJournal(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    int n = 0;
    QTextStream flux(&f);
    while (!flux.atEnd())
        if (const auto l = LireLigneJournal(flux.readLine()); l && !l->endommage) ++n;
    return n;
}

// Les coutures posées par la mesure sont rendues à la sortie, même en cas d'échec.
struct Coutures {
    ~Coutures() {
        InstallerHorloge(nullptr);
        InstallerServiceTableur({});
        InstallerAfficheur(nullptr);
        DefinirDossierProgramme(QString());
    }
};

void DireMessages(const QList<QString>& messages) {
    for (const QString& m : messages)
        std::fprintf(stderr, "  %s\n", qPrintable(m));
}

int Mesurer(int nombre) {
    const Coutures coutures;
    QTemporaryDir dossier;
    QDir(dossier.path()).mkdir(QStringLiteral("ports"));
    DefinirDossierProgramme(dossier.path());

    // Les réglages de Setup.ini.
    Parametres& reglages = parametres();
    ValeursParDefautSerie();
    ValeursParDefautTemps();
    reglages.Port = QStringLiteral("Com1");
    reglages.Vitesse = QString::number(Bauds);
    reglages.MMLecture = QStringLiteral("01");
    reglages.SSLecture = QStringLiteral("00");
    reglages.MMClasseur = QStringLiteral("00");
    reglages.SSClasseur = QStringLiteral("30");
    reglages.MMEnregt = QStringLiteral("02");
    reglages.SSEnregt = QStringLiteral("00");

    QList<QString> messages;
    InstallerAfficheur([&](const QString& titre, const QString& texte, int) {
        messages.append(titre + QStringLiteral(" : ") + QString(texte).simplified());
        return Reponse::Ok;
    });
    InstallerServiceTableur({[](const OperationTableur& operation) {
                                 ++actions.enCours;
                                 const int64_t debut = maintenantNs();
                                 const bool ok = AvecTableur(operation);
                                 actions.plusLongueNs =
                                     std::max(actions.plusLongueNs, maintenantNs() - debut);
                                 ++actions.faites;
                                 --actions.enCours;
                                 return ok;
                             },
                             ClasseurEnTraitement});
    const QTime heureReelle = QTime::currentTime();
    const int64_t origineHeure = maintenantNs();
    InstallerHorloge([heureReelle, origineHeure] {
        return heureReelle.addMSecs(int((maintenantNs() - origineHeure) / 1000000 * Acceleration));
    });

    const int tours = std::max(50, nombre / Concurrents + 2);
    std::printf("préparation : soffice, 4 classeurs de %d inscrits (%d tours)...\n", Inscrits,
                tours);
    std::fflush(stdout);
    PrechaufferTableur();
    FabriquerClasseurs(dossier.path(), tours);

    SimulateurDecodeur sim;
    sim.lier(dossier.filePath(QStringLiteral("ports/com1")));

    Frm_Chronometrage fenetre;
    fenetre.resize(1280, 900);
    fenetre.show();
    QCoreApplication::processEvents();
    for (int n = 1; n <= Courses; ++n)
        CliquerControle(fenetre.bouton(n, QStringLiteral("Bt_Importation")));
    for (int n = 1; n <= Courses; ++n)
        if (programme().course(n).MSFlexGrid.Rows() != Inscrits + 2) {
            std::fprintf(stderr, "course %d : importation manquée\n", n);
            DireMessages(messages);
            return 1;
        }

    // L'ordre de passage : les 760 concurrents mêlés, le même à chaque tour.
    std::vector<QByteArray> ordre;
    for (int n = 1; n <= Courses; ++n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        for (int r = 2; r < g.Rows(); ++r)
            ordre.push_back(g.TextMatrix(r, 2).toLatin1());
    }
    std::mt19937 alea(1);
    std::shuffle(ordre.begin(), ordre.end(), alea);
    QHash<QString, Suivi> suivis;
    for (int i = 0; i < Concurrents; ++i)
        suivis[QString::fromLatin1(ordre[size_t(i)])].rang = i;

    for (int n = 1; n <= Courses; ++n)
        CliquerControle(fenetre.bouton(n, QStringLiteral("Bt_Depart_Arret")));
    if (programme().NbCoursesEnCours() != Courses || !liaison().MSComm.PortOpen()) {
        std::fprintf(stderr, "les courses ne sont pas parties\n");
        DireMessages(messages);
        return 1;
    }
    const int64_t departNs = maintenantNs();
    sim.commandes(); // horloge et départ du décodeur
    const QString minimum = programme().course(1).L_MinimumA.Caption;

    // Chaque enregistrement porte l'heure du décodeur à laquelle il part ; le premier passage
    // vient après le tour de lancement.
    Emission emission{static_cast<size_t>(nombre)};
    emission.origineNs = departNs + LancementMs * 1000000;
    const double nsParEnregistrement = 1e9 * OctetsParEnregistrement * 10 / Bauds;
    for (int i = 0; i < nombre; ++i) {
        const auto echeance = int64_t(nsParEnregistrement * i);
        emission.echeancesNs.push_back(echeance);
        emission.lignes.push_back(Ligne(ordre[size_t(i % Concurrents)],
                                        LancementMs + echeance * AccelerationDecodeur / 1000000));
    }

    // Latences : quand la colonne des tours d'une ligne change, le tour nouveau vient du dernier
    // passage écrit de ce concurrent (le suivant est 5 s plus loin) ; ses passages d'avant qui
    // n'ont pas donné de tour ont été refusés et ne comptent pas dans les latences.
    std::vector<int64_t> latences, latencesSauvegarde;
    latences.reserve(size_t(nombre));
    int enregistres = 0, inattendus = 0;
    const auto ecritA = [&](const Suivi& s, int tour) -> int64_t {
        const size_t k = size_t(s.rang) + size_t(Concurrents) * size_t(tour);
        return k < emission.ecrits.size() ? emission.ecrits[k].load(std::memory_order_acquire) : 0;
    };
    const auto surTours = [&](const GrilleConcurrents& g, const QModelIndex& hg,
                              const QModelIndex& bd) {
        if (hg.column() > 5 || bd.column() < 5) return;
        const int64_t t = maintenantNs();
        for (int r = std::max(2, hg.row()); r <= bd.row(); ++r) {
            const auto it = suivis.find(g.TextMatrix(r, 2));
            if (it == suivis.end()) continue;
            const int tours = g.TextMatrix(r, 5).toInt();
            if (tours <= it->vus) continue;
            int dernier = it->prochain - 1;
            while (ecritA(*it, dernier + 1) != 0)
                ++dernier;
            for (int j = dernier - (tours - it->vus) + 1; j <= dernier; ++j) {
                if (j < it->prochain) {
                    ++inattendus;
                    continue;
                }
                ++enregistres;
                latences.push_back(t - ecritA(*it, j));
                if (actions.enCours > 0) latencesSauvegarde.push_back(t - ecritA(*it, j));
            }
            it->vus = tours;
            it->prochain = std::max(it->prochain, dernier + 1);
        }
    };
    for (int n = 1; n <= Courses; ++n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        QObject::connect(
            &g, &QAbstractItemModel::dataChanged, &fenetre,
            [&surTours, &g](const QModelIndex& hg, const QModelIndex& bd) { surTours(g, hg, bd); });
    }

    // La sonde : son retard sur 2 ms est le temps pendant lequel la boucle n'a rien servi.
    int64_t dernierTic = maintenantNs(), pireAttente = 0, pireA = 0;
    bool pirePendantSauvegarde = false;
    // Attentes de plus d'une image (20 ms), de plus de 50 ms et de plus de 100 ms.
    int attentes20 = 0, attentes50 = 0, attentesLongues = 0;
    QTimer sonde;
    sonde.setTimerType(Qt::PreciseTimer);
    sonde.setInterval(2);
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        const int64_t t = maintenantNs();
        const int64_t attente = t - dernierTic - 2000000;
        if (attente > 20000000) ++attentes20;
        if (attente > 50000000) ++attentes50;
        if (attente > 100000000) ++attentesLongues;
        if (attente > pireAttente) {
            pireAttente = attente;
            pireA = t;
            pirePendantSauvegarde = actions.enCours > 0;
        }
        dernierTic = t;
    });

    messages.clear();
    const int actionsAvant = actions.faites;
    actions.plusLongueNs = 0;
    std::printf("mesure : %d enregistrements, %.1f s au débit de la ligne...\n", nombre,
                nsParEnregistrement * nombre / 1e9);
    std::fflush(stdout);
    dernierTic = maintenantNs();
    sonde.start();
    const int64_t processeurAvant = processeurDuFilNs(), murAvant = maintenantNs();
    std::thread ecrivain(Emettre, std::ref(sim), std::ref(emission));

    // Fin : tout envoyé, puis tout enregistré ou plus rien pendant 5 s.
    QEventLoop boucle;
    QTimer fin;
    int dejaVus = -1;
    int64_t depuis = 0;
    QObject::connect(&fin, &QTimer::timeout, [&] {
        if (!emission.fini.load(std::memory_order_acquire)) return;
        if (enregistres + inattendus >= emission.envoyes.load()) boucle.quit();
        if (enregistres != dejaVus) {
            dejaVus = enregistres;
            depuis = maintenantNs();
        } else if (maintenantNs() - depuis > 5000000000) {
            boucle.quit();
        }
    });
    fin.start(50);
    boucle.exec();
    ecrivain.join();
    sonde.stop();
    const int64_t processeur = processeurDuFilNs() - processeurAvant;
    const int64_t mur = maintenantNs() - murAvant;
    fenetre.cycle().Timer1.stop();
    const int64_t pireDepuisDebut = pireA - emission.debutNs;

    int toursDesTableaux = 0;
    int parCourse[Courses + 1] = {};
    for (int n = 1; n <= Courses; ++n) {
        const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
        for (int r = 2; r < g.Rows(); ++r)
            parCourse[n] += g.TextMatrix(r, 5).toInt();
        toursDesTableaux += parCourse[n];
    }
    const int envoyes = emission.envoyes.load();
    const int recus = LignesDuJournal(liaison().Journal.chemin());
    FermerPort(liaison());

    std::sort(latences.begin(), latences.end());
    std::sort(latencesSauvegarde.begin(), latencesSauvegarde.end());
    const double duree = double(emission.finNs - emission.debutNs) / 1e9;
    std::printf("\nDébit de la ligne : %d enregistrements à %d bauds, 4 courses de %d "
                "concurrents\n",
                nombre, Bauds, Inscrits);
    std::printf("  attendu                : chaque enregistrement compté (tour de %.2f s, minimum "
                "%s, %d tours au plus)\n",
                nsParEnregistrement * Concurrents * double(AccelerationDecodeur) / 1e9,
                qPrintable(minimum), tours);
    if (AccelerationDecodeur > 1) {
        const int64_t dernier =
            LancementMs + int64_t(nsParEnregistrement * (nombre - 1) / 1e6) * AccelerationDecodeur;
        QString tempsMax;
        for (int n = 1; n <= Courses; ++n) {
            const GrilleConcurrents& g = programme().course(n).MSFlexGrid;
            for (int r = 2; r < g.Rows(); ++r)
                tempsMax = std::max(tempsMax, g.TextMatrix(r, 6));
        }
        std::printf("  heure du décodeur      : x%lld, dernier passage à %lld h %02lld de course ; "
                    "plus grand temps des tableaux %s\n",
                    static_cast<long long>(AccelerationDecodeur),
                    static_cast<long long>(dernier / 3600000),
                    static_cast<long long>(dernier / 60000 % 60), qPrintable(tempsMax));
    }
    std::printf("  émission               : %.1f s (prévue %.1f s), %.0f bauds, retard max de "
                "l'écrivain %.1f ms, %d acquittements\n",
                duree, nsParEnregistrement * (nombre - 1) / 1e9,
                (envoyes - 1) * OctetsParEnregistrement * 10 / std::max(duree, 1e-9),
                ms(emission.retardMaxNs), emission.acquittements);
    if (!emission.panne.isEmpty())
        std::printf("  panne du décodeur      : %s\n", qPrintable(emission.panne));
    std::printf("  envoyés                : %d\n", envoyes);
    std::printf("  reçus (journal)        : %d\n", recus);
    std::printf("  enregistrés (tableaux) : %d (courses : %d, %d, %d, %d)\n", toursDesTableaux,
                parCourse[1], parCourse[2], parCourse[3], parCourse[4]);
    std::printf("  perdus                 : %d\n", envoyes - toursDesTableaux);
    if (inattendus > 0) std::printf("  tours sans envoi       : %d\n", inattendus);
    std::printf("  latence passage -> tableau : médiane %.1f ms, p99 %.1f ms, max %.1f ms (%zu "
                "passages)\n",
                quantile(latences, 0.5), quantile(latences, 0.99),
                latences.empty() ? 0.0 : ms(latences.back()), latences.size());
    if (!latencesSauvegarde.empty())
        std::printf("    pendant une sauvegarde : médiane %.1f ms, p99 %.1f ms, max %.1f ms (%zu "
                    "passages)\n",
                    quantile(latencesSauvegarde, 0.5), quantile(latencesSauvegarde, 0.99),
                    ms(latencesSauvegarde.back()), latencesSauvegarde.size());
    std::printf("  plus longue attente de la boucle : %.1f ms (à %.1f s du premier envoi%s) ; plus "
                "de 20 ms : %d, plus de 50 ms : %d, plus de 100 ms : %d\n",
                ms(pireAttente), double(pireDepuisDebut) / 1e9,
                pirePendantSauvegarde ? ", pendant une sauvegarde" : "", attentes20, attentes50,
                attentesLongues);
    std::printf("  actions sur les classeurs pendant la mesure : %d (la plus longue %.1f s) ; "
                "heure du jour x%d\n",
                actions.faites - actionsAvant, double(actions.plusLongueNs) / 1e9, Acceleration);
    std::printf("  processeur du fil de l'interface : %.1f s sur %.1f s (%.0f %%)\n",
                double(processeur) / 1e9, double(mur) / 1e9,
                100.0 * double(processeur) / double(mur));
    std::printf("  messages à l'opérateur : %lld\n", static_cast<long long>(messages.size()));
    for (const QString& m : messages)
        std::printf("    %s\n", qPrintable(m));
    const bool atteint =
        envoyes == nombre && toursDesTableaux == envoyes && quantile(latences, 0.99) < 100;
    std::printf("  objectif (0 perdu, p99 < 100 ms) : %s\n", atteint ? "atteint" : "manqué");
    // Une image dure 20 ms : une attente plus longue de la boucle se voit à l'écran.
    const bool sansGel = pireAttente < 20000000 && attentes50 == 0;
    std::printf(
        "  objectif boucle (plus longue < 20 ms, aucune > 50 ms) : %s (%.1f ms, %d > 50 ms)\n",
        sansGel ? "atteint" : "manqué", ms(pireAttente), attentes50);
    const bool proche = quantile(latences, 0.99) < 30;
    std::printf("  objectif latence (p99 < 30 ms) : %s (p99 %.1f ms ; une ligne de 40 octets "
                "met %.2f ms sur le fil)\n",
                proche ? "atteint" : "manqué", quantile(latences, 0.99), nsParEnregistrement / 1e6);
    int differences = 0;
    if (AccelerationDecodeur > 1) {
        // Chaque course enregistrée, puis relue de son classeur dans une course neuve.
        for (int n = 1; n <= Courses; ++n) {
            Course& c = programme().course(n);
            const QString chemin = programme().CheminClasseur[size_t(n)];
            ProgressionMemoire barre;
            const int64_t debut = maintenantNs();
            AvecTableur([&](Tableur& t) { return EnregistrerClassement(c, barre, chemin, t); });
            const int64_t enregistre = maintenantNs();
            Course relue(n);
            AvecTableur([&](Tableur& t) { return ChargerCourse(relue, barre, chemin, t); });
            AvecTableur([&](Tableur& t) { return RestaurerClassement(relue, barre, chemin, t); });
            const GrilleConcurrents &g = c.MSFlexGrid, &h = relue.MSFlexGrid;
            int cellules = 0, ecarts = 0;
            for (int r = 2; r < g.Rows(); ++r)
                for (int col = 2; col < g.Cols(); ++col, ++cellules)
                    if (r >= h.Rows() || col >= h.Cols() ||
                        g.TextMatrix(r, col) != h.TextMatrix(r, col))
                        ++ecarts;
            differences += ecarts;
            std::printf(
                "  course %d : enregistrée en %.0f ms (%d feuilles), relue : %d cellules, %d "
                "différentes\n",
                n, ms(enregistre - debut), FeuillesClassement(g.Cols()), cellules, ecarts);
        }
        std::printf("  objectif course longue (chaque sauvegarde réussie, 0 perdu, relue à "
                    "l'identique) : %s\n",
                    messages.isEmpty() && toursDesTableaux == envoyes && differences == 0
                        ? "atteint"
                        : "manqué");
    }
    fenetre.hide();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PiecesDuControle pieces;
    int nombre = argc > 1 ? atoi(argv[1]) : 10000;
    if (argc > 1 && QByteArray(argv[1]) == "--longue") {
        Inscrits = 20;
        Concurrents = Courses * Inscrits;
        nombre = 300 * Concurrents;
        // 24 h 32 de course sur les 24 000 enregistrements.
        AccelerationDecodeur = 530;
    }
    if (nombre < 1 || nombre > 100000) {
        std::fprintf(stderr, "usage : bench_debit [ENREGISTREMENTS]   (1 à 100 000, 10 000 par "
                             "défaut)\n        bench_debit --longue\n");
        return 2;
    }
    // La police du programme (8 points), ses twips et la mesure des colonnes dans elle.
    QFont police = QApplication::font();
    police.setPointSize(8);
    QApplication::setFont(police);
    InstallerTwipsEcran();
    InstallerMesurePolice(police);
    int code = 1;
    try {
        code = Mesurer(nombre);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    ArreterTableur();
    return code;
}
