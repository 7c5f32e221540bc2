// La vie d'une journée de courses contre un modèle des coureurs : les vrais instants où chacun
// passe la ligne sont la vérité. Un générateur tire des suites d'actions de l'opérateur et
// d'incidents (départs seuls ou à plusieurs sur le décodeur, suspensions, reprises, arrêts, boîte
// laissée ouverte pendant que des passages arrivent, sauvegardes, programme fermé puis relancé,
// programme tué puis relancé avec rejeu du journal, décodeur éteint et rallumé, décodeur qui
// renvoie ce qu'il a gardé, longues pauses qui font passer minuit à l'horloge du décodeur et à
// l'heure du poste). Tout passe par le vrai contrôle des courses, la vraie liaison (port sur le
// pseudo-terminal du décodeur simulé, dont le modèle suit les commandes reçues) et les vraies
// opérations des classeurs. À la fin, chaque passage compté a le temps de course exact du
// coureur, au millième ; aucun n'est perdu ni compté deux fois ; le classeur dit ce que dit
// l'écran.
#include "base/Horloge.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/JournalRejeu.h"
#include "tests/link/Banc.h"
#include "tests/workbooks/Banc.h"
#include "timing/Classement.h"
#include "timing/Nombres.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <random>
#include <utility>

namespace {

constexpr int Inscrits = 2;
constexpr int ToursAFaire = 60;

struct Coureur {
    QString code;
    int64_t prochain = 0; // prochain passage sur la ligne (heure du banc, ms)
    int64_t periode = 0;
    std::vector<int64_t> passages;
};

// La vérité d'une course : ses intervalles de marche sur l'heure du banc, tels que les clics de
// l'opérateur les ont faits.
struct CourseModele {
    bool partie = false;
    enum Etat { Arretee, EnMarche, Suspendue } etat = Arretee;
    std::vector<std::pair<int64_t, std::optional<int64_t>>> marche;
    std::vector<Coureur> coureurs;

    std::optional<int64_t> tempsDeCourse(int64_t x) const {
        int64_t avant = 0;
        for (const auto& [debut, fin] : marche) {
            if (x >= debut && (!fin || x <= *fin)) return avant + (x - debut);
            if (fin) avant += *fin - debut;
        }
        return std::nullopt;
    }
};

class CycleDeVie : public BancLiaison {
protected:
    void SetUp() override {
        BancLiaison::SetUp();
        ValeursParDefautTemps();
        liaison().Journal.fermer();
        sources();
        InstallerHorloge([this] { return QDateTime::fromMSecsSinceEpoch(base + t).time(); });
    }
    void TearDown() override {
        repondeur.pendant = nullptr;
        InstallerServiceTableur({});
        InstallerHorloge(nullptr);
        liaison().Horloge.installerSources(nullptr, nullptr);
        if (liaison().MSComm.PortOpen()) liaison().MSComm.setPortOpen(false);
        liaison().Journal.fermer();
        BancLiaison::TearDown();
    }
    void sources() {
        liaison().Horloge.installerSources([this] { return t; }, [this] { return base + t; });
    }
    void trace(const QString& s) { journal << QStringLiteral("%1 %2").arg(t).arg(s); }

    // --- Le décodeur ---------------------------------------------------------------------------
    // Ce que l'hôte lui a envoyé : remise à zéro, séance, arrêt.
    void commandesDuDecodeur() {
        recues.append(sim->commandes(0));
        const QList<CommandeHote> aTraiter = std::exchange(recues, {});
        for (const CommandeHote& c : aTraiter) {
            if (c.genre == CommandeHote::Horloge) {
                // La remise à zéro seule : jamais une heure posée en octets binaires.
                EXPECT_EQ(c.horloge, 0);
                EXPECT_EQ(c.octets, QByteArray("\x1BH\0\0\0t", 6));
                remise = t;
                // Ce qu'il gardait datait d'une horloge qu'il n'a plus : effacé avec elle.
                gardes.clear();
                acquittes.clear();
            } else if (c.genre == CommandeHote::Depart) {
                seance = true;
                // Il renvoie ce qu'il a gardé, et parfois les derniers déjà acquittés.
                std::vector<QString> aRenvoyer(gardes.begin(), gardes.end());
                gardes.clear();
                if (tirer(0, 2) == 0)
                    aRenvoyer.insert(aRenvoyer.begin(), acquittes.begin(), acquittes.end());
                for (const QString& r : aRenvoyer)
                    transmettre(r);
                livrer();
            } else if (c.genre == CommandeHote::Arret) {
                seance = false;
            }
        }
    }
    bool ecoute() const { return vivant && seance && liaison().MSComm.PortOpen(); }
    void transmettre(const QString& enregistrement) {
        if (!ecoute()) {
            gardes.push_back(enregistrement);
            return;
        }
#ifdef VIVO_PAR_LE_TERMINAL
        // Par le pseudo-terminal : l'enregistrement arrive au port, la réception le traite.
        if (!enVol) acquitsAvant = sim->acquittements();
        sim->envoyer(enregistrement.toLatin1());
        enVol = true;
#else
        QString lot = enregistrement;
        TraiterReception(lot, liaison().MSComm, programme(), &liaison().Journal,
                         &liaison().Horloge);
#endif
        acquittes.push_back(enregistrement);
        if (acquittes.size() > 2) acquittes.pop_front();
    }
    // Un coureur passe la ligne maintenant.
    void passage(Coureur& c) {
        c.passages.push_back(t);
        transmettre(Rec(c.code.toLatin1(), (t - remise) % JourMs));
    }
    QList<CommandeHote> recues;
    bool enVol = false;

    // --- Le temps ------------------------------------------------------------------------------
    void avancer(int64_t dt) {
        const int64_t fin = t + dt;
        for (;;) {
            Coureur* suivant = nullptr;
            for (CourseModele& m : modeles)
                for (Coureur& c : m.coureurs)
                    if (c.prochain <= fin && (!suivant || c.prochain < suivant->prochain))
                        suivant = &c;
            if (!suivant) break;
            t = std::max(t, suivant->prochain);
            passage(*suivant);
            suivant->prochain = t + suivant->periode + (sansAlea ? 0 : tirer(-2000, 2000));
        }
        livrer();
        t = fin;
    }
    // Ce qui est parti sur la ligne est reçu, traité et acquitté avant que l'opérateur agisse.
    void livrer() {
        if (!std::exchange(enVol, false)) return;
        // Reçu quand le programme l'a acquitté : lu, au journal, compté.
        const auto recu = [this] {
            recues.append(sim->commandes(0));
            return sim->nonLus() == 0 && !liaison().enRassemblement() &&
                   sim->acquittements() > acquitsAvant;
        };
        ASSERT_TRUE(AttendreQue(recu, 10000));
        QCoreApplication::processEvents();
        ASSERT_TRUE(AttendreQue(recu, 10000));
    }
    int acquitsAvant = 0;
    // Les coureurs se reposent : personne ne passe pendant dt.
    void pause(int64_t dt) {
        t += dt;
        for (CourseModele& m : modeles)
            for (Coureur& c : m.coureurs)
                c.prochain = std::max(c.prochain, t + tirer(1000, 30000));
    }

    // --- Le programme --------------------------------------------------------------------------
    Course& course(int n) {
        return programme().course(n);
    }
    bool tient(int n) {
        return course(n).tientLeDecodeur();
    }

    void demarrerProgramme() {
        ReinitialiserProgramme();
        liaison().TamponReception.clear();
        liaison().setTexteBrut(false);
        liaison().Journal.fermer();
        sources(); // un programme neuf ne connaît pas l'horloge du décodeur
        debutExecution = QDateTime::fromMSecsSinceEpoch(base + t);
        vivant = true;
        for (int n = 1; n <= nbCourses; ++n)
            programme().CheminClasseur[size_t(n)] = chemins[size_t(n)];
    }
    // Le programme relancé : chaque course chargée, récupérée si elle était partie, le journal de
    // l'exécution tuée rejoué, puis les courses qui tournaient reprises.
    void relancer(const QString& journalTue, const QDateTime& depuis) {
        demarrerProgramme();
        QList<int> recuperees;
        for (int n = 1; n <= nbCourses; ++n) {
            ASSERT_TRUE(controleCourses().ImporterCourse(course(n), cadre));
            if (!modeles[size_t(n)].partie) continue;
            ASSERT_TRUE(controleCourses().RecupererCourse(course(n), cadre, QStringLiteral("Non")));
            recuperees << n;
        }
        if (!journalTue.isEmpty() && !recuperees.isEmpty()) {
            const ResultatRejeu r = RejouerJournal(programme(), journalTue, depuis, recuperees);
            ASSERT_TRUE(r.echec.isEmpty()) << r.echec.toStdString();
            // Comme l'opérateur : rejouer_journal enregistre le classeur, puis « Récupération ».
            for (int n : recuperees) {
                ASSERT_TRUE(
                    controleCourses().ExporterCourse(course(n), cadre, QStringLiteral("Non")));
                ASSERT_TRUE(
                    controleCourses().RecupererCourse(course(n), cadre, QStringLiteral("Non")));
            }
        }
        for (int n = 1; n <= nbCourses; ++n)
            if (modeles[size_t(n)].etat == CourseModele::EnMarche) reprendre(n);
    }
    void reprendre(int n) {
        trace(QStringLiteral("reprise %1").arg(n));
        CourseModele& m = modeles[size_t(n)];
        if (m.etat == CourseModele::Suspendue) m.marche.push_back({t, std::nullopt});
        m.etat = CourseModele::EnMarche;
        controleCourses().SuspendreReprendre(course(n), cadre);
        commandesDuDecodeur();
    }

    // Les actions de l'opérateur et les incidents ; une action tirée au hasard n'a lieu que si
    // l'état la permet, une action imposée (scénario nommé) a toujours lieu.
    enum Genre {
        Depart,
        Suspension,
        Reprise,
        Arret,
        Sauvegarde,
        Fermeture,
        ArretBrutal,
        DecodeurRallume,
        Pause,
        Attente,
        // Un passage parti du décodeur, pas encore lu, quand le programme se ferme.
        PassageEnVolPuisFermeture
    };
    void action() {
        static const Genre tirage[] = {Depart,          Depart,     Suspension, Reprise,
                                       Arret,           Sauvegarde, Fermeture,  ArretBrutal,
                                       DecodeurRallume, Pause,      Attente,    Attente};
        const int n = tirer(1, nbCourses);
        agir(tirage[tirer(0, 11)], n, false);
    }
    void agir(Genre genre, int n, bool impose) {
        CourseModele& m = modeles[size_t(n)];
        switch (genre) {
        case Depart:
            if (!vivant || m.partie) return;
            trace(QStringLiteral("départ %1").arg(n));
            m.partie = true;
            m.etat = CourseModele::EnMarche;
            m.marche = {{t, std::nullopt}};
            controleCourses().DepartArret(course(n), cadre);
            commandesDuDecodeur();
            return;
        case Suspension:
            if (!vivant || m.etat != CourseModele::EnMarche || !tient(n)) return;
            trace(QStringLiteral("suspension %1").arg(n));
            m.etat = CourseModele::Suspendue;
            m.marche.back().second = t;
            controleCourses().SuspendreReprendre(course(n), cadre);
            commandesDuDecodeur();
            return;
        case Reprise:
            if (!vivant || m.etat != CourseModele::Suspendue || !course(n).suspendue()) return;
            reprendre(n);
            return;
        case Arret: // la boîte de confirmation laissée ouverte
            if (!vivant || m.etat != CourseModele::EnMarche || !tient(n)) return;
            if (!impose && tirer(0, 2) != 0) return; // les courses durent
            trace(QStringLiteral("arrêt %1").arg(n));
            controleCourses().DepartArret(course(n), cadre);
            m.etat = CourseModele::Arretee;
            m.marche.back().second = t; // à la confirmation
            commandesDuDecodeur();
            return;
        case Sauvegarde: // sauvegarde du cycle
            if (!vivant || !course(n).enCours()) return;
            trace(QStringLiteral("sauvegarde %1").arg(n));
            ASSERT_TRUE(controleCourses().ExporterCourse(course(n), cadre, QStringLiteral("Non")));
            return;
        case PassageEnVolPuisFermeture:
        case Fermeture: // programme fermé puis relancé
            if (!vivant || (!impose && tirer(0, 2) != 0)) return;
            if (genre == PassageEnVolPuisFermeture) passageSuivantSansAttendre();
            trace(QStringLiteral("fermeture"));
            controleCourses().SauverEtFermer(cadre);
            enVol = false;
            commandesDuDecodeur();
            vivant = false;
            avancer(tirer(1000, 600000));
            trace(QStringLiteral("relance"));
            relancer({}, {});
            return;
        case ArretBrutal: { // programme tué puis relancé, journal rejoué
            if (!vivant || (!impose && tirer(0, 2) != 0)) return;
            trace(QStringLiteral("tué"));
            livrer();
            const QString journalTue = liaison().Journal.chemin();
            const QDateTime depuis = debutExecution;
            liaison().MSComm.setPortOpen(false); // sans commande d'arrêt
            vivant = false;
            avancer(tirer(1000, 600000));
            trace(QStringLiteral("relance après arrêt brutal"));
            relancer(journalTue, depuis);
            return;
        }
        case DecodeurRallume: // remis à zéro aussitôt par l'opérateur
            if (!vivant || programme().NbCoursesEnCours() == 0 || !liaison().MSComm.PortOpen())
                return;
            trace(QStringLiteral("décodeur rallumé"));
            remise = t;
            gardes.clear();
            ASSERT_EQ(controleCourses().RemettreHorlogeDecodeur(), QString());
            commandesDuDecodeur();
            return;
        case Pause: // longue pause : minuit passe
            if (!impose && tirer(0, 5) != 0) return;
            trace(QStringLiteral("pause"));
            pause(tirer(1, 13) * 3600000LL);
            return;
        case Attente:
            avancer(tirer(1000, 90000));
            return;
        }
    }
    // Jusqu'au prochain passage d'un coureur, envoyé sans attendre qu'il soit reçu.
    void passageSuivantSansAttendre() {
        Coureur* suivant = nullptr;
        for (CourseModele& m : modeles)
            for (Coureur& c : m.coureurs)
                if (!suivant || c.prochain < suivant->prochain) suivant = &c;
        if (!suivant) return;
        t = std::max(t, suivant->prochain);
        passage(*suivant);
        suivant->prochain = t + suivant->periode;
    }

    // Ce que le tableau d'une course doit tenir d'après la vérité : pour chaque coureur, les
    // temps de course des passages comptés.
    void verifier(int n, const QString& graine) {
        const CourseModele& m = modeles[size_t(n)];
        const GrilleConcurrents& g = course(n).MSFlexGrid;
        const int64_t minimum = MillisecondesDe(course(n).L_MinimumA.Caption);
        for (const Coureur& c : m.coureurs) {
            std::vector<int64_t> comptes;
            for (int64_t x : c.passages) {
                const std::optional<int64_t> tc = m.tempsDeCourse(x);
                const int64_t dernier = comptes.empty() ? 0 : comptes.back();
                if (tc && *tc - dernier >= minimum && int(comptes.size()) < toursAFaire)
                    comptes.push_back(*tc);
            }
            int ligne = -1;
            for (int r = 2; r < g.Rows(); ++r)
                if (g.TextMatrix(r, 2) == c.code) ligne = r;
            ASSERT_GE(ligne, 2) << graine.toStdString();
            QStringList attendu{QString::number(comptes.size()),
                                comptes.empty() ? QString() : TexteTempsDeCourse(comptes.back())};
            QStringList obtenu{g.TextMatrix(ligne, 5), g.TextMatrix(ligne, 6)};
            for (size_t k = 0; k < comptes.size(); ++k) {
                attendu << TexteTempsDeCourse(comptes[k] - (k == 0 ? 0 : comptes[k - 1]));
                obtenu << g.TextMatrix(ligne, 2 * int(k + 1) + 6);
            }
            if (obtenu[1] == u"00:00:00" && comptes.empty()) obtenu[1].clear();
            QString marche, vus;
            for (int64_t x : c.passages)
                vus += QStringLiteral("%1 ").arg(x);
            for (const auto& [debut, fin] : m.marche)
                marche += QStringLiteral("[%1-%2] ")
                              .arg(debut)
                              .arg(fin ? QString::number(*fin) : QString());
            if (obtenu != attendu && qEnvironmentVariableIsSet("VIVO_JOURNAUX"))
                for (const QString& f : QDir(dossier()).entryList({QStringLiteral("journal-*")})) {
                    QFile j(QDir(dossier()).filePath(f));
                    j.open(QIODevice::ReadOnly);
                    std::printf("== %s\n%s\n", qUtf8Printable(f), j.readAll().constData());
                }
            ASSERT_EQ(obtenu, attendu)
                << "course " << n << " code " << c.code.toStdString() << "\nhorloge "
                << course(n).Horloge.texte().toStdString() << " base " << base << "\nvérité "
                << marche.toStdString() << "\npassages " << vus.toStdString() << "\n"
                << graine.toStdString() << "\n"
                << journal.join(u'\n').toStdString();
        }
        // Le classeur dit ce que dit l'écran.
        ASSERT_TRUE(controleCourses().ExporterCourse(course(n), cadre, QStringLiteral("Non")));
        const BlocCellules feuille =
            banc->lire(chemins[size_t(n)], QStringLiteral("Classement_Transpondeur"), 4, 2,
                       g.Rows() + 1, g.Cols() - 1);
        for (int r = 2; r < g.Rows(); ++r) {
            if (g.TextMatrix(r, 6).isEmpty()) continue;
            for (int col = 2; col < g.Cols(); ++col)
                ASSERT_EQ(TexteDe(feuille[size_t(r - 2)][size_t(col - 2)]), g.TextMatrix(r, col))
                    << "course " << n << " ligne " << r << " colonne " << col << "\n"
                    << graine.toStdString();
        }
    }

    void preparer(uint32_t graine, int courses) {
        alea.seed(graine);
        journal.clear();
        t = 0;
        remise = 0;
        seance = false;
        gardes.clear();
        acquittes.clear();
        // Le poste démarre à 23:50 : l'heure du jour passe minuit pendant la journée.
        base = QDateTime(QDate(2026, 12, 14), QTime(23, 50)).toMSecsSinceEpoch() +
               tirer(0, 3600) * 1000LL;
        nbCourses = courses;
        banc = CreerBanc();
        for (int n = 1; n <= nbCourses; ++n) {
            ModeleClasseur modele;
            modele.inscrits = inscrits;
            modele.premierCode = n * 100 + 1;
            modele.toursA = toursAFaire;
            modele.regle = arrivee.regle;
            modele.duree = arrivee.duree;
            modele.toursApres = arrivee.toursApres;
            modele.delai = arrivee.delai;
            modele.cloture = arrivee.cloture;
            modele.toursB = 0;
            modele.longueurA = modele.longueurB = 0.05;
            chemins[size_t(n)] = banc->fabriquer(
                modele, QDir(dossier()).filePath(QStringLiteral("course%1.xls").arg(n)));
            CourseModele m;
            for (int i = 1; i <= inscrits; ++i) {
                Coureur c;
                c.code = QStringLiteral("%1").arg(CodeExemple(modele, i), 6, 10, QChar(u'0'));
                c.periode = tirer(20000, 70000);
                c.prochain = tirer(1000, c.periode);
                m.coureurs.push_back(c);
            }
            modeles[size_t(n)] = m;
        }
        InstallerServiceTableur({[this](const OperationTableur& op) {
                                     const bool r = op(banc->tableur());
                                     banc->finAction();
                                     return r;
                                 },
                                 [](const QString&) { return false; }});
        // Une boîte laissée ouverte : le temps passe, des passages arrivent.
        repondeur.pendant = [this](const MessageMontre& message) {
            if (message.titre != u"Sortie du sytème" && message.titre != u"Décodeur") return;
            commandesDuDecodeur();
            avancer(tirer(0, 10000));
        };
        demarrerProgramme();
        for (int n = 1; n <= nbCourses; ++n)
            ASSERT_TRUE(controleCourses().ImporterCourse(course(n), cadre));
    }
    // Fin de journée : tout ce que le décodeur a gardé est livré, puis chaque course partie est
    // comparée à la vérité.
    void finir(const QString& nom) {
        avancer(tirer(0, 60000));
        for (int n = 1; n <= nbCourses; ++n)
            if (modeles[size_t(n)].etat == CourseModele::EnMarche && !tient(n)) reprendre(n);
        for (int n = 1; n <= nbCourses && !HasFatalFailure(); ++n)
            if (modeles[size_t(n)].partie) verifier(n, nom);
        // Le port du banc suivant part fermé.
        if (liaison().MSComm.PortOpen()) liaison().MSComm.setPortOpen(false);
        sim->commandes(0);
        liaison().Journal.fermer();
    }
    void jouer(uint32_t graine) {
        alea.seed(graine);
        preparer(graine, std::uniform_int_distribution<int>(1, 4)(alea));
        if (HasFatalFailure()) return;
        const int actions = tirer(10, 40);
        for (int i = 0; i < actions && !HasFatalFailure(); ++i)
            action();
        if (!HasFatalFailure()) finir(QStringLiteral("graine %1").arg(graine));
    }

    int tirer(int de, int jusqua) {
        return std::uniform_int_distribution<int>(de, jusqua)(alea);
    }

    std::mt19937 alea;
    int64_t t = 0, base = 0;
    int64_t remise = 0;
    bool seance = false, vivant = false;
    std::deque<QString> gardes, acquittes;
    int nbCourses = 1;
    std::array<CourseModele, 5> modeles;
    std::array<QString, 5> chemins;
    std::unique_ptr<Banc> banc;
    CadreProgressionMemoire cadre;
    QDateTime debutExecution;
    QStringList journal;
    // Les courses préparées : inscrits, tours à faire et règle d'arrivée de leurs classeurs.
    int inscrits = Inscrits, toursAFaire = ToursAFaire;
    ModeleClasseur arrivee;
    // Les coureurs tournent à leur période exacte.
    bool sansAlea = false;
};

} // namespace

TEST_F(CycleDeVie, ChaquePassageCompteASonTempsDeCourseExact) {
    const int suites = qEnvironmentVariableIntValue("VIVO_SUITES") > 0
                           ? qEnvironmentVariableIntValue("VIVO_SUITES")
                           : VIVO_SUITES_PAR_DEFAUT;
    const int premiere = qEnvironmentVariableIntValue("VIVO_PREMIERE_SUITE");
    int jouees = 0;
    for (int s = premiere; s < premiere + suites && !HasFatalFailure(); ++s, ++jouees)
        jouer(uint32_t(s));
    std::printf("%d suites jouées\n", jouees);
}

// Les chemins de vie qui ont perdu ou faussé des temps, nommés, chacun joué pour plusieurs
// tirages des coureurs et des durées.
TEST_F(CycleDeVie, CheminsNommes) {
    struct Pas {
        Genre genre;
        int course;
        int64_t ensuite; // attente après l'action, ms
    };
    struct Scenario {
        const char* nom;
        int courses;
        std::vector<Pas> pas;
    };
    const std::vector<Scenario> scenarios = {
        {"suspendue à l'enregistrement, fermée, relancée, reprise",
         1,
         {{Depart, 1, 53864}, {Suspension, 1, 0}, {Fermeture, 1, 145000}, {Reprise, 1, 120000}}},
        {"en marche à la fermeture : passages gardés par le décodeur, renvoyés pendant la boîte",
         3,
         {{Depart, 1, 60000},
          {Depart, 2, 120000},
          {Depart, 3, 180000},
          {Fermeture, 1, 0},
          {Attente, 1, 60000}}},
        {"récupérée après une suspension antérieure, une autre course sur le décodeur",
         2,
         {{Depart, 1, 120000},
          {Suspension, 1, 300000},
          {Reprise, 1, 60000},
          {Depart, 2, 120000},
          {Sauvegarde, 1, 60000},
          {ArretBrutal, 1, 120000},
          {Fermeture, 1, 90000}}},
        {"partie pendant qu'une autre tenait le décodeur, au-delà de 24 h",
         2,
         {{Depart, 1, 90000},
          {Depart, 2, 60000},
          {Pause, 1, 0},
          {Pause, 1, 0},
          {Pause, 1, 0},
          {Attente, 1, 600000}}},
        {"décodeur éteint et rallumé pendant deux courses",
         2,
         {{Depart, 1, 60000},
          {Depart, 2, 90000},
          {DecodeurRallume, 1, 120000},
          {Suspension, 2, 30000},
          {DecodeurRallume, 1, 60000},
          {Reprise, 2, 90000}}},
        {"fermeture confirmée pendant que des passages arrivent",
         2,
         {{Depart, 1, 90000}, {Depart, 2, 90000}, {PassageEnVolPuisFermeture, 1, 60000}}},
    };
    for (const Scenario& sc : scenarios)
        for (uint32_t tirage = 1; tirage <= 5 && !HasFatalFailure(); ++tirage) {
            preparer(tirage, sc.courses);
            for (const Pas& p : sc.pas) {
                if (HasFatalFailure()) break;
                agir(p.genre, p.course, true);
                if (p.ensuite > 0) avancer(p.ensuite);
            }
            if (!HasFatalFailure())
                finir(QStringLiteral("%1 (tirage %2)").arg(QString::fromUtf8(sc.nom)).arg(tirage));
        }
}

namespace {

// Les règles d'arrivée telles que le modèle les comprend, écrites d'après leur énoncé et non
// d'après le code : la vérité est l'ordre des passages réels des coureurs sur la ligne.
struct RegleModele {
    enum Genre { Tours, Drapeau, Temps } genre = Tours;
    int64_t duree = 0; // temps de course, ms
    int apres = 0;     // tours du meneur après son premier passage une fois le temps écoulé
};

// Ce que l'opérateur fait pendant l'arrivée, à l'heure du banc.
struct GesteModele {
    int64_t t = 0;
    enum Genre { Annulation, Abandon, TourRetire } genre = Annulation;
    size_t coureur = 0;
};

struct ArriveeModele {
    std::vector<std::vector<int64_t>> comptes; // temps de course des passages comptés
    std::vector<int> retires;                  // tours retirés par correction
    std::vector<bool> abandon;
    std::optional<int64_t> drapeau;
    std::optional<int> auTemps;
    int plusDeTours = 0;
    std::vector<std::pair<int64_t, size_t>> gardes;

    int tours(size_t i) const { return int(comptes[i].size()) - retires[i]; }
    bool arrive(size_t i) const {
        return drapeau && !abandon[i] && !comptes[i].empty() && comptes[i].back() >= *drapeau;
    }
};

// Rejoue la vérité jusqu'à l'heure donnée : chaque passage dans l'ordre où il a eu lieu, chaque
// geste après les passages de son instant.
ArriveeModele JouerModele(const CourseModele& m, const RegleModele& r, int aFaire, int64_t minimum,
                          const std::vector<GesteModele>& gestes, int64_t jusqua) {
    ArriveeModele a;
    const size_t n = m.coureurs.size();
    a.comptes.resize(n);
    a.retires.assign(n, 0);
    a.abandon.assign(n, false);
    const auto passer = [&](size_t i, int64_t tc) {
        if (a.abandon[i]) return;
        const int64_t dernier = a.comptes[i].empty() ? 0 : a.comptes[i].back();
        if (a.arrive(i)) {
            if (tc > dernier) a.gardes.push_back({tc, i});
            return;
        }
        if (a.tours(i) >= aFaire || tc <= dernier || tc - dernier < minimum) return;
        a.comptes[i].push_back(tc);
        const int tours = a.tours(i);
        if (tours <= a.plusDeTours) return; // pas le premier à boucler ce tour
        a.plusDeTours = tours;
        if (r.genre == RegleModele::Tours || a.drapeau) return;
        if (r.genre == RegleModele::Temps && tc >= r.duree && !a.auTemps) a.auTemps = tours;
        if (tours >= aFaire || (a.auTemps && tours >= *a.auTemps + r.apres)) a.drapeau = tc;
    };
    std::vector<std::pair<int64_t, size_t>> passages;
    for (size_t i = 0; i < n; ++i)
        for (int64_t x : m.coureurs[i].passages)
            if (x <= jusqua) passages.push_back({x, i});
    std::stable_sort(passages.begin(), passages.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
    size_t g = 0;
    const auto gestesJusqua = [&](int64_t x) {
        for (; g < gestes.size() && gestes[g].t < x; ++g) {
            const GesteModele& e = gestes[g];
            if (e.genre == GesteModele::Abandon) a.abandon[e.coureur] = true;
            if (e.genre == GesteModele::TourRetire) ++a.retires[e.coureur];
            if (e.genre == GesteModele::Annulation) {
                auto gardes = std::exchange(a.gardes, {});
                a.drapeau.reset();
                a.auTemps.reset();
                std::stable_sort(gardes.begin(), gardes.end(),
                                 [](const auto& p, const auto& q) { return p.first < q.first; });
                for (const auto& [tc, i] : gardes)
                    passer(i, tc);
            }
        }
    };
    for (const auto& [x, i] : passages) {
        gestesJusqua(x);
        if (const std::optional<int64_t> tc = m.tempsDeCourse(x)) passer(i, *tc);
    }
    gestesJusqua(std::numeric_limits<int64_t>::max());
    return a;
}

class ReglesArrivee : public CycleDeVie {
protected:
    enum Etape {
        Partir,
        Avancer,        // ms
        JusquAuDrapeau, // puis ms
        Suspendre,
        Reprendre,
        Fermer,
        Sauver,
        Tuer,
        Annuler,
        Abandonner,    // coureur
        RetirerUnTour, // coureur
        NePlusPasser   // coureur
    };
    struct Pas {
        Etape etape;
        int64_t valeur = 0;
    };

    RegleModele regle;
    std::vector<GesteModele> gestes;
    // "Dernier tour" annoncé ou non à chaque pas (temps depuis le départ).
    std::vector<std::pair<int64_t, bool>> annonces;
    int64_t depart = 0;

    ArriveeModele modele(int64_t jusqua) const {
        return JouerModele(modeles[1], regle, toursAFaire,
                           MillisecondesDe(programme().course(1).L_MinimumA.Caption), gestes,
                           jusqua);
    }
    // La clôture d'elle-même, jugée par le modèle : chacun encore en course arrivé, ou trois tours
    // du meneur à son allure après le drapeau.
    bool clotureDueSelonModele() const {
        const ArriveeModele a = modele(t);
        if (!a.drapeau || arrivee.cloture == u"Opérateur") return false;
        const std::optional<int64_t> maintenant = modeles[1].tempsDeCourse(t);
        if (!maintenant) return false;
        if (*maintenant >= *a.drapeau + 3 * *a.drapeau / a.plusDeTours) return true;
        for (size_t i = 0; i < a.comptes.size(); ++i)
            if (!a.comptes[i].empty() && !a.abandon[i] && !a.arrive(i)) return false;
        return true;
    }
    // Le temps passe par pas de 5 s ; après chaque pas, la clôture est jugée comme au cycle.
    void avancerEnJugeant(int64_t dt) {
        const int64_t fin = t + dt;
        while (t < fin && !HasFatalFailure()) {
            avancer(std::min<int64_t>(5000, fin - t));
            jugerCloture();
        }
    }
    void jugerCloture() {
        if (!vivant || !tient(1)) return;
        annonces.push_back({t - depart, course(1).Annonce.dernierTour});
        const bool due = clotureDueSelonModele();
        const int closes = controleCourses().CloturesAutomatiques(cadre);
        ASSERT_EQ(closes, due ? 1 : 0) << "à " << t - depart << " ms de course";
        if (closes == 1) {
            modeles[1].etat = CourseModele::Arretee;
            modeles[1].marche.back().second = t;
            commandesDuDecodeur();
        }
    }
    int ligneDe(size_t i) {
        const GrilleConcurrents& g = course(1).MSFlexGrid;
        for (int r = 2; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 3) == QString::number(DossardExemple(int(i) + 1))) return r;
        return -1;
    }

    void jouer(const std::vector<Pas>& pas) {
        for (const Pas& p : pas) {
            if (HasFatalFailure()) return;
            switch (p.etape) {
            case Partir:
                depart = t;
                agir(Depart, 1, true);
                break;
            case Avancer:
                avancerEnJugeant(p.valeur);
                break;
            case JusquAuDrapeau:
                for (int k = 0; k < 400 && !course(1).Arrivee.drapeau && !HasFatalFailure(); ++k)
                    avancerEnJugeant(5000);
                ASSERT_TRUE(course(1).Arrivee.drapeau.has_value());
                avancerEnJugeant(p.valeur);
                break;
            case Suspendre:
                agir(Suspension, 1, true);
                break;
            case Reprendre:
                agir(Reprise, 1, true);
                break;
            case Fermer:
                agir(Fermeture, 1, true);
                break;
            case Sauver:
                agir(Sauvegarde, 1, true);
                break;
            case Tuer:
                agir(ArretBrutal, 1, true);
                break;
            case Annuler:
                gestes.push_back({t, GesteModele::Annulation, 0});
                ASSERT_TRUE(controleCourses().AnnulerDrapeau(course(1), cadre));
                break;
            case Abandonner:
            case RetirerUnTour: {
                const size_t i = size_t(p.valeur);
                const int r = ligneDe(i);
                ASSERT_GE(r, 2);
                GrilleConcurrents& g = course(1).MSFlexGrid;
                if (p.etape == Abandonner) {
                    gestes.push_back({t, GesteModele::Abandon, i});
                    AppliquerCorrection(g, r, QStringLiteral("Abandon"));
                } else {
                    gestes.push_back({t, GesteModele::TourRetire, i});
                    AppliquerCorrection(g, r,
                                        QString::number(LectureSouple(g.TextMatrix(r, 5)) - 1));
                }
                break;
            }
            case NePlusPasser:
                modeles[1].coureurs[size_t(p.valeur)].prochain =
                    std::numeric_limits<int64_t>::max() / 2;
                break;
            }
        }
    }

    // Le tableau, le drapeau et les statuts d'après le modèle ; puis le classeur.
    void verifierArrivee(const QString& nom) {
        Course& c = course(1);
        const GrilleConcurrents& g = c.MSFlexGrid;
        const ArriveeModele a = modele(t);
        const std::string quoi = nom.toStdString() + "\n" + journal.join(u'\n').toStdString();
        ASSERT_EQ(c.Arrivee.drapeau, a.drapeau) << quoi;
        std::vector<std::pair<QString, size_t>> arrives; // clé de classement, coureur
        for (size_t i = 0; i < a.comptes.size(); ++i) {
            const int r = ligneDe(i);
            ASSERT_GE(r, 2) << quoi;
            QStringList attendu{QString::number(a.tours(i)),
                                a.abandon[i]           ? QStringLiteral("Abandon")
                                : a.comptes[i].empty() ? QString()
                                                       : TexteTempsDeCourse(a.comptes[i].back())};
            QStringList obtenu{g.TextMatrix(r, 5), g.TextMatrix(r, 6)};
            if (obtenu[1] == u"00:00:00" && a.comptes[i].empty()) obtenu[1].clear();
            for (size_t k = 0; k < a.comptes[i].size(); ++k) {
                attendu << TexteTempsDeCourse(a.comptes[i][k] - (k == 0 ? 0 : a.comptes[i][k - 1]));
                obtenu << g.TextMatrix(r, 2 * int(k + 1) + 6);
            }
            ASSERT_EQ(obtenu, attendu) << "coureur " << i << "\n" << quoi;
            ASSERT_EQ(c.arrive(r), a.arrive(i)) << "coureur " << i << "\n" << quoi;
            if (a.arrive(i)) arrives.push_back({g.TextMatrix(r, 1), i});
        }
        // L'ordre d'arrivée : plus de tours d'abord, puis le passage le plus tôt.
        std::vector<size_t> ordreAttendu, ordreObtenu;
        for (size_t i = 0; i < a.comptes.size(); ++i)
            if (a.arrive(i)) ordreAttendu.push_back(i);
        std::stable_sort(ordreAttendu.begin(), ordreAttendu.end(), [&](size_t x, size_t y) {
            return a.tours(x) != a.tours(y) ? a.tours(x) > a.tours(y)
                                            : a.comptes[x].back() < a.comptes[y].back();
        });
        std::sort(arrives.begin(), arrives.end());
        for (const auto& [cle, i] : arrives)
            ordreObtenu.push_back(i);
        ASSERT_EQ(ordreObtenu, ordreAttendu) << quoi;
        // Le classeur tient la même arrivée (règle, drapeau, passages gardés).
        ASSERT_TRUE(controleCourses().ExporterCourse(c, cadre, QStringLiteral("Non")));
        ASSERT_EQ(TexteDe(banc->valeur(chemins[1], QStringLiteral("Horloge_Course"), 5, 1)),
                  EtatArrivee::texte(c.Regle, c.Arrivee))
            << quoi;
    }
};

} // namespace

// Chaque règle d'arrivée contre chaque situation de l'arrivée, par le vrai contrôle des courses,
// la vraie liaison et les classeurs : tours, temps, statuts et ordre d'arrivée comme le modèle.
TEST_F(ReglesArrivee, ChaqueRegleDansChaqueSituation) {
    struct Regle {
        const char* nom;
        RegleModele modele;
        const char* texte; // cellule C21
        const char* duree;
        int apres;
        int toursAFaire;
    };
    const std::vector<Regle> regles = {
        {"Drapeau", {RegleModele::Drapeau, 0, 0}, "Drapeau", "", 0, 8},
        {"Temps", {RegleModele::Temps, 240000, 0}, "Temps", "00:04:00", 0, 40},
        {"Temps + 1 tour", {RegleModele::Temps, 240000, 1}, "Temps", "00:04:00", 1, 40},
        {"Temps + 2 tours", {RegleModele::Temps, 240000, 2}, "Temps", "00:04:00", 2, 40},
    };
    struct Situation {
        const char* nom;
        bool temps;       // seulement pour les règles au temps
        int64_t decalage; // premier passage du meneur : 30 s + décalage après le départ
        const char* cloture;
        std::vector<Pas> pas;
    };
    const std::vector<Situation> situations = {
        {"coureurs doublés", false, 0, "Opérateur", {{Partir}, {JusquAuDrapeau, 200000}}},
        {"meneur sur la ligne 1 ms avant le temps",
         true,
         -1,
         "Opérateur",
         {{Partir}, {JusquAuDrapeau, 150000}}},
        {"meneur sur la ligne 1 ms après le temps",
         true,
         1,
         "Opérateur",
         {{Partir}, {JusquAuDrapeau, 150000}}},
        {"suspension à travers le temps",
         true,
         0,
         "Opérateur",
         {{Partir},
          {Avancer, 215000},
          {Suspendre},
          {Avancer, 95000},
          {Reprendre},
          {JusquAuDrapeau, 150000}}},
        {"corrections après le drapeau",
         false,
         0,
         "Opérateur",
         {{Partir},
          {JusquAuDrapeau, 1000},
          {Abandonner, 2},
          {RetirerUnTour, 0},
          {Avancer, 150000}}},
        {"un coureur qui ne repasse plus : clôture après le délai",
         false,
         0,
         "",
         {{Partir}, {Avancer, 100000}, {NePlusPasser, 2}, {JusquAuDrapeau, 0}, {Avancer, 400000}}},
        {"tous arrivés : clôture d'elle-même",
         false,
         0,
         "",
         {{Partir}, {JusquAuDrapeau, 0}, {Avancer, 400000}}},
        {"programme tué après le drapeau, journal rejoué",
         false,
         0,
         "Opérateur",
         {{Partir}, {JusquAuDrapeau, 40000}, {Tuer}, {Avancer, 120000}}},
        {"enregistrée après le drapeau, tuée, journal rejoué",
         false,
         0,
         "Opérateur",
         {{Partir}, {JusquAuDrapeau, 40000}, {Sauver}, {Avancer, 30000}, {Tuer}, {Avancer, 90000}}},
        {"drapeau annulé, puis programme tué et journal rejoué",
         false,
         0,
         "Opérateur",
         {{Partir},
          {JusquAuDrapeau, 70000},
          {Sauver},
          {Annuler},
          {Avancer, 30000},
          {Tuer},
          {Avancer, 60000}}},
        {"programme fermé après le drapeau, récupéré",
         false,
         0,
         "Opérateur",
         {{Partir}, {JusquAuDrapeau, 40000}, {Fermer}, {Avancer, 120000}}},
        {"drapeau annulé",
         false,
         0,
         "Opérateur",
         {{Partir}, {JusquAuDrapeau, 100000}, {Annuler}, {Avancer, 100000}}},
    };
    int jouees = 0;
    for (const Regle& rg : regles)
        for (const Situation& si : situations) {
            if (si.temps && rg.modele.genre != RegleModele::Temps) continue;
            if (HasFatalFailure()) return;
            const QString nom =
                QStringLiteral("%1, %2").arg(QString::fromUtf8(rg.nom), QString::fromUtf8(si.nom));
            SCOPED_TRACE(nom.toStdString());
            regle = rg.modele;
            gestes.clear();
            inscrits = 3;
            toursAFaire = rg.toursAFaire;
            arrivee = {};
            arrivee.regle = QString::fromUtf8(rg.texte);
            arrivee.duree = QString::fromUtf8(rg.duree);
            arrivee.toursApres = rg.apres;
            arrivee.cloture = QString::fromUtf8(si.cloture);
            sansAlea = true;
            preparer(uint32_t(jouees + 1), 1);
            if (HasFatalFailure()) return;
            ASSERT_EQ(course(1).Regle.genre, rg.modele.genre == RegleModele::Drapeau
                                                 ? RegleArrivee::Drapeau
                                                 : RegleArrivee::Temps);
            // Le meneur tourne en 30 s, les autres en 47 s et 71 s : le dernier est doublé.
            const int64_t periodes[] = {30000, 47000, 71000};
            for (size_t i = 0; i < 3; ++i) {
                Coureur& co = modeles[1].coureurs[i];
                co.periode = periodes[i];
                co.prochain = t + periodes[i] + (i == 0 ? si.decalage : 0);
            }
            annonces.clear();
            jouer(si.pas);
            if (HasFatalFailure()) return;
            verifierArrivee(nom);
            // Sans suspension ni coupure, le meneur tourne à allure constante : "Dernier tour" est
            // annoncé exactement pendant le tour qui finit au drapeau.
            if (si.pas.size() == 2 && course(1).Arrivee.drapeau)
                for (const auto& [quand, dernier] : annonces) {
                    const int64_t drapeau = *course(1).Arrivee.drapeau;
                    ASSERT_EQ(dernier, quand >= drapeau - 30000 && quand < drapeau)
                        << "à " << quand << " ms, drapeau à " << drapeau;
                }
            // Le port du banc suivant part fermé.
            if (liaison().MSComm.PortOpen()) liaison().MSComm.setPortOpen(false);
            sim->commandes(0);
            liaison().Journal.fermer();
            ++jouees;
        }
    std::printf("%d cas d'arrivée joués\n", jouees);
}
