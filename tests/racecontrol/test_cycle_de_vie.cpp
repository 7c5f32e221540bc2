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
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <deque>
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
            suivant->prochain = t + suivant->periode + tirer(-2000, 2000);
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
                if (tc && *tc - dernier >= minimum && int(comptes.size()) < ToursAFaire)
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
            modele.inscrits = Inscrits;
            modele.premierCode = n * 100 + 1;
            modele.toursA = ToursAFaire;
            modele.toursB = 0;
            modele.longueurA = modele.longueurB = 0.05;
            chemins[size_t(n)] = banc->fabriquer(
                modele, QDir(dossier()).filePath(QStringLiteral("course%1.xls").arg(n)));
            CourseModele m;
            for (int i = 1; i <= Inscrits; ++i) {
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
