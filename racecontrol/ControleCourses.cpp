#include "racecontrol/ControleCourses.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Message.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "racecontrol/ActionTableur.h"
#include "timing/Classement.h"
#include "timing/Nombres.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include "workbooks/Classeurs.h"
#include <QDateTime>
#include <QPointer>

namespace {

const QString Erreur_ = QStringLiteral("Erreur");

// Temps de course estimé d'une course récupérée d'un classeur qui ne portait pas son horloge : le
// temps écoulé depuis son heure de départ.
int64_t tempsDeCourseEstime(const Course& course, const QTime& maintenant) {
    const int64_t ecart =
        maintenant.msecsSinceStartOfDay() - MillisecondesDe(course.L_HeureDebut.Caption);
    return ((ecart % JourMs) + JourMs) % JourMs;
}

} // namespace

ControleCourses::ControleCourses(Programme& courses, Liaison& liaison, const Parametres& reglages,
                                 QObject* parent)
    : QObject(parent), m_courses(courses), m_liaison(liaison), m_reglages(reglages) {
    connect(&m_liaison.Horloge, &HorlogeDecodeur::remiseAZeroFaite, this,
            &ControleCourses::surRemiseAZero);
}

bool ControleCourses::TientDesPassages(const Course& course) {
    const GrilleConcurrents& g = course.MSFlexGrid;
    for (int r = 2; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 6).isEmpty()) return true;
    return false;
}

bool ControleCourses::horlogeTenue() {
    bool tenue = false;
    for (int n = 1; n <= 4; ++n) {
        const HorlogeCourse& h = m_courses.course(n).Horloge;
        if (!h.enMarche()) continue;
        // Une course qui n'a jamais cessé de compter (récupérée en marche, rejouée) tient
        // l'horloge que le décodeur a gardée : le programme en hérite s'il n'en connaît pas
        // d'autre.
        m_liaison.Horloge.heriter(h.intervalles().back().epoque);
        tenue = true;
    }
    return tenue && m_liaison.Horloge.connue();
}

void ControleCourses::surRemiseAZero(const InstantDecodeur& avant, const InstantDecodeur& apres) {
    // Chaque course en marche passe à la nouvelle horloge à l'instant de la remise : son temps de
    // course continue sans saut. Une horloge d'époque inconnue ne se place pas sur la nouvelle.
    for (int n = 1; n <= 4; ++n) {
        Course& c = m_courses.course(n);
        if (!c.Horloge.enMarche()) continue;
        if (avant.epoque == 0 && c.Horloge.intervalles().back().epoque != 0) continue;
        c.Horloge.changerEpoque(avant, apres);
        noterHorloge(c, QStringLiteral("remise à l'heure"));
    }
}

EvenementJournal ControleCourses::evenement(const Course& course, const QString& genre) const {
    return EvenementJournal{QDateTime::fromMSecsSinceEpoch(m_liaison.Horloge.murale()),
                            genre,
                            course.numero(),
                            course.S_Duree.Caption,
                            course.Horloge.texte(),
                            EtatArrivee::texte(course.Regle, course.Arrivee)};
}

std::optional<int64_t> ControleCourses::tempsDeCourse(const Course& course) const {
    if (course.Horloge.vide()) return std::nullopt;
    return course.Horloge.ecoule(m_liaison.Horloge.maintenant());
}

void ControleCourses::annoncer(Course& course) const {
    ActualiserAnnonce(course, tempsDeCourse(course));
    course.signalerChangement();
}

void ControleCourses::noterHorloge(Course& course, const QString& genre) {
    if (!course.Horloge.vide()) course.S_Duree.Caption = course.Horloge.texteDecalage();
    ActualiserAnnonce(course, tempsDeCourse(course));
    m_liaison.Journal.ecrire(m_courses, evenement(course, genre));
    course.signalerChangement();
}

QString ControleCourses::ouvrirDecodeur(bool& remiseAZero) {
    PortSerie& port = m_liaison.MSComm;
    // Les courses en marche comptent leurs temps sur l'horloge du décodeur : elle n'est remise à
    // zéro que quand aucune ne la tient (port rouvert après un décodeur débranché pendant
    // qu'elles tournaient compris).
    const bool regler = !horlogeTenue();
    const int64_t epoqueAvant = m_liaison.Horloge.epoque();
    QString r;
    if (!port.PortOpen()) {
        r = OuvrirPort(m_liaison);
        if (r != Erreur_) r = DemarrerDecodeur(m_liaison, regler);
    } else {
        AfficherMessage(QStringLiteral("Décodeur"), Boutons::Information,
                        QStringLiteral("Le port de comminication est déjà ouvert !"));
        r = DemarrerDecodeur(m_liaison, regler);
    }
    remiseAZero = m_liaison.Horloge.epoque() != epoqueAvant;
    return r;
}

void ControleCourses::arreterSiPlusPersonne() {
    if (m_courses.NbCoursesEnCours() == 0)
        ArreterDecodeur(m_liaison);
    else
        // Le décodeur continue pour les autres : ce qu'il a déjà envoyé est compté maintenant.
        m_liaison.recevoir();
}

void ControleCourses::classementFinal(Course& course) {
    // Les passages comptés depuis le dernier classement du cycle (jusqu'à 30 s, et 5 min pour les
    // places à chaque tour) sont classés avant d'être enregistrés.
    ClassementPassage(course);
    ClassementProvisoire(course.MSFlexGrid);
    course.signalerChangement();
}

void ControleCourses::DepartArret(Course& course, CadreProgression& cadre) {
    if (!course.enCours()) {
        // L'instant du clic, pris avant toute boîte : laissée ouverte, elle retarderait d'autant
        // chaque temps de la course.
        const QTime heure = HeureSysteme();
        const InstantDecodeur clic = m_liaison.Horloge.maintenant();
        // Sur une horloge qui tourne déjà pour d'autres courses, la course part au clic et compte
        // les passages qui arrivent pendant la boîte ; sinon elle part à la remise à zéro.
        const bool surHorlogeEnMarche = horlogeTenue();
        // Au journal dès maintenant : le rejeu compte comme la course ce qui arrive pendant la
        // boîte.
        if (surHorlogeEnMarche) {
            course.Horloge.partir(clic);
            noterHorloge(course, QStringLiteral("départ"));
        }
        bool remiseAZero = false;
        const QString r = ouvrirDecodeur(remiseAZero);
        m_liaison.recevoir();
        // Le port n'a pas pu s'ouvrir : la course reste arrêtée, elle ne tient pas le décodeur.
        if (r == Erreur_) {
            if (!course.Horloge.vide()) {
                course.Horloge.effacer();
                noterHorloge(course, QStringLiteral("arrêt"));
            }
            course.L_HeureDebutDecodeur.Caption = m_courses.HeureReferenceDecodeur;
            course.S_Duree.Caption = m_courses.HeureReferenceDecodeur;
            course.signalerChangement();
            return;
        }
        if (!surHorlogeEnMarche)
            course.Horloge.partir(remiseAZero ? InstantDecodeur{m_liaison.Horloge.epoque(), 0}
                                              : m_liaison.Horloge.maintenant());
        course.L_HeureDebut.Caption = heure.toString(QStringLiteral("HH:mm:ss"));
        course.setEtat(EtatCourse::EnMarche);
        course.L_HeureDebutDecodeur.Caption = m_courses.HeureReferenceDecodeur;
        noterHorloge(course, QStringLiteral("départ"));
        return;
    }
    if (AfficherMessage(QStringLiteral("Sortie du sytème"), Boutons::OkAnnuler,
                        QStringLiteral("Etes-vous sur de vouloir Arrêter la course ?")) !=
        Reponse::Ok)
        return;
    // La course finit à la confirmation : les passages reçus pendant la boîte comptent.
    arreter(course, cadre, QStringLiteral("arrêt"), QString());
}

void ControleCourses::arreter(Course& course, CadreProgression& cadre, const QString& genre,
                              const QString& fin) {
    course.Horloge.fermer(m_liaison.Horloge.maintenant());
    course.setEtat(EtatCourse::Arretee);
    QString debut = course.L_HeureDebut.Caption;
    QString heureFin = HeureDuJour();
    course.L_Duree.Caption = EcartTemps(debut, heureFin);
    m_liaison.Journal.ecrire(m_courses, evenement(course, genre));
    // Le décodeur vidé d'abord : ses derniers passages d'avant l'arrêt sont au classement final.
    arreterSiPlusPersonne();
    classementFinal(course);
    annoncer(course);
    ExporterCourse(course, cadre, fin);
}

bool ControleCourses::AnnulerDrapeau(Course& course, CadreProgression& cadre) {
    if (!course.Arrivee.drapeau) return false;
    if (AfficherMessage(QStringLiteral("Drapeau"), Boutons::OkAnnuler,
                        QStringLiteral("Annuler le drapeau de la course %1 ? Les %2 passage(s) "
                                       "gardé(s) après l'arrivée seront comptés de nouveau.")
                            .arg(course.numero())
                            .arg(course.Arrivee.gardes.size())) != Reponse::Ok)
        return false;
    ::AnnulerDrapeau(course);
    ClassementProvisoire(course.MSFlexGrid);
    ActualiserAnnonce(course, tempsDeCourse(course));
    m_liaison.Journal.ecrire(m_courses, evenement(course, QStringLiteral("drapeau annulé")));
    course.signalerChangement();
    if (m_courses.CheminClasseur[static_cast<size_t>(course.numero())].trimmed().size() >= 2)
        ExporterCourse(course, cadre, QStringLiteral("Non"));
    return true;
}

int ControleCourses::CloturesAutomatiques(CadreProgression& cadre) {
    int closes = 0;
    for (int n = 1; n <= 4; ++n) {
        Course& c = m_courses.course(n);
        // Une course suspendue attend l'opérateur : sa reprise la rend à la clôture.
        if (!c.tientLeDecodeur() || !c.Arrivee.drapeau) continue;
        // Ce que le décodeur a déjà envoyé compte avant de juger.
        m_liaison.recevoir();
        if (!ClotureDue(c, c.Horloge.ecoule(m_liaison.Horloge.maintenant()))) continue;
        arreter(c, cadre, QStringLiteral("clôture"), QStringLiteral("Non"));
        ++closes;
    }
    return closes;
}

bool ControleCourses::ChangerRegle(Course& course, const RegleArrivee& regle) {
    if (!course.regleModifiable()) return false;
    course.Regle = regle;
    course.Arrivee = {};
    annoncer(course);
    return true;
}

void ControleCourses::SuspendreReprendre(Course& course, CadreProgression& cadre) {
    if (!course.suspendue()) {
        course.Horloge.fermer(m_liaison.Horloge.maintenant());
        course.setEtat(EtatCourse::Suspendue);
        // Le temps de course écoulé devient le décalage de la reprise (S_Duree).
        noterHorloge(course, QStringLiteral("suspension"));
        arreterSiPlusPersonne();
        ExporterCourse(course, cadre, QString());
        return;
    }
    const QTime heure = HeureSysteme();
    const InstantDecodeur clic = m_liaison.Horloge.maintenant();
    const bool surHorlogeEnMarche = horlogeTenue();
    // Une course récupérée en marche (son classeur a été enregistré pendant qu'elle tournait) n'a
    // jamais cessé de compter : sa reprise la remet seulement au décodeur.
    const bool dejaEnMarche = course.Horloge.enMarche();
    if (!dejaEnMarche && surHorlogeEnMarche && !course.Horloge.vide()) {
        course.Horloge.reprendre(clic);
        noterHorloge(course, QStringLiteral("reprise"));
    }
    bool remiseAZero = false;
    ouvrirDecodeur(remiseAZero);
    m_liaison.recevoir();
    if (course.Horloge.vide()) {
        // Classeur d'une version qui n'enregistrait pas l'horloge de la course : son temps de
        // course est estimé depuis son heure de départ.
        const InstantDecodeur maintenant = m_liaison.Horloge.maintenant();
        course.Horloge.partir(
            {maintenant.epoque, maintenant.ms - tempsDeCourseEstime(course, heure)});
    } else if (!dejaEnMarche && !surHorlogeEnMarche) {
        course.Horloge.reprendre(remiseAZero ? InstantDecodeur{m_liaison.Horloge.epoque(), 0}
                                             : m_liaison.Horloge.maintenant());
    }
    course.L_HeureDebutDecodeur.Caption = m_courses.HeureReferenceDecodeur;
    course.setEtat(EtatCourse::EnMarche);
    noterHorloge(course, QStringLiteral("reprise"));
}

void ControleCourses::RemiseAZero(Course& course) {
    // Une course en marche ou suspendue garde ses tours : la prochaine sauvegarde écrirait le
    // tableau vide sur son classeur.
    if (course.enCours()) {
        AfficherMessage(QStringLiteral("RAZ"), Boutons::Information,
                        QStringLiteral("La course %1 est en cours : arrêtez-la avant de la "
                                       "remettre à zéro !")
                            .arg(course.numero()));
        return;
    }
    GrilleConcurrents& g = course.MSFlexGrid;
    {
        // Toute la table change : un seul avis à la vue.
        const GrilleConcurrents::Lot lot(g);
        for (int r = 1; r < g.Rows(); ++r) {
            if (r > 1) g.setTextMatrix(r, 1, CleDossard(LectureSouple(g.TextMatrix(r, 3)) + 1000));
            for (int c = 5; c < g.Cols(); ++c)
                g.setTextMatrix(r, c, QString());
        }
    }
    // Une course remise à zéro ne compte plus rien, pas même un passage d'avant son arrêt.
    course.Horloge.effacer();
    course.Arrivee = {};
    course.L_MinimumB.Visible = false;
    course.L_MinimumA.Visible = true;
    course.L_Toursfait.Caption = course.L_NbrTours.Caption;
    const QString zero = QStringLiteral("00:00:00");
    course.L_HeureDebut.Caption = zero;
    course.L_Duree.Caption = zero;
    course.L_Meilleur.Caption = zero;
    annoncer(course);
}

bool ControleCourses::actionClasseur(Course& course, CadreProgression& cadre,
                                     const QString& legende, const QString& fin,
                                     const std::function<bool(Tableur&, const QString&)>& travail) {
    const QString chemin = m_courses.CheminClasseur[static_cast<size_t>(course.numero())];
    if (chemin.trimmed().isEmpty()) {
        AfficherMessage(QStringLiteral("Classeur de la course"), Boutons::Information,
                        QStringLiteral("La course %1 n'a pas de classeur : choisissez-le dans "
                                       "« Choix des épreuves » !")
                            .arg(course.numero()));
        return false;
    }
    cadre.afficherCadre(legende);
    const bool ok = ActionTableur([&](Tableur& t) { return travail(t, chemin); });
    cadre.masquerCadre();
    course.signalerChangement();
    // Le message de fin ne suit qu'une mise à jour faite : une panne a déjà été dite.
    if (ok && fin.isEmpty())
        AfficherMessage(QStringLiteral("Fin de mise à jour"), Boutons::Exclamation,
                        QStringLiteral("La mise à jour des données est terminée !\r"));
    return ok;
}

bool ControleCourses::ImporterCourse(Course& course, CadreProgression& cadre) {
    // Une course en marche ou qui tient des passages est actualisée, jamais rechargée : le
    // chargement effacerait ses passages, ses tours et ses places.
    const bool actualiser =
        course.enCours() || TientDesPassages(course) || course.MSFlexGrid.Row() >= 10;
    const bool ok = actionClasseur(course, cadre, QStringLiteral("Progression de l'importation"),
                                   QString(), [&](Tableur& t, const QString& chemin) {
                                       return actualiser
                                                  ? ActualiserConcurrents(course, cadre, chemin, t)
                                                  : ChargerCourse(course, cadre, chemin, t);
                                   });
    // Les tours restants du meneur repartent du total seulement pour une course neuve.
    if (ok && !actualiser) course.L_Toursfait.Caption = course.L_NbrTours.Caption;
    if (ok) annoncer(course);
    return ok;
}

bool ControleCourses::ExporterCourse(Course& course, CadreProgression& cadre, const QString& fin) {
    return actionClasseur(course, cadre, QStringLiteral("Progression de l'exportation"), fin,
                          [&](Tableur& t, const QString& chemin) {
                              return EnregistrerClassement(course, cadre, chemin, t);
                          });
}

bool ControleCourses::RecupererCourse(Course& course, CadreProgression& cadre, const QString& fin) {
    // La récupération met la course en suspension : une course qui tient le décodeur le
    // garderait pour toujours (son compte ne serait jamais rendu).
    if (course.tientLeDecodeur()) {
        AfficherMessage(QStringLiteral("Récupération"), Boutons::Information,
                        QStringLiteral("La course %1 est en cours : suspendez-la ou arrêtez-la "
                                       "avant de la récupérer !")
                            .arg(course.numero()));
        return false;
    }
    const bool ok = actionClasseur(course, cadre, QStringLiteral("Progression de l'exportation"),
                                   fin, [&](Tableur& t, const QString& chemin) {
                                       return RestaurerClassement(course, cadre, chemin, t);
                                   });
    if (!ok) return false;
    // Une course enregistrée en marche compte sur l'horloge que le décodeur a gardée depuis : le
    // programme en hérite à l'ouverture du décodeur (après un rejeu du journal, qui peut encore
    // la faire avancer), et les passages qu'il renvoie comptent alors à leur instant.
    noterHorloge(course, QStringLiteral("récupération"));
    return true;
}

void ControleCourses::Actualisation() {
    for (int n = 1; n <= 4; ++n) {
        Course& c = m_courses.course(n);
        if (!c.enCours()) continue;
        if (n == 1) ClassementPassage(c);
        ClassementProvisoire(c.MSFlexGrid);
        c.signalerChangement();
    }
    GrilleConcurrents& g = m_courses.course(1).MSFlexGrid;
    g.setLeftCol(g.LeftCol() + 2);
}

QString ControleCourses::RemettreHorlogeDecodeur() {
    if (m_courses.NbCoursesEnCours() == 0 || !m_liaison.MSComm.PortOpen()) return Erreur_;
    horlogeTenue();
    // La remise à zéro ouvre une nouvelle époque ; chaque course en marche y passe
    // (surRemiseAZero).
    const QString r = DemarrerDecodeur(m_liaison, true);
    m_liaison.recevoir();
    return r;
}

void ControleCourses::DemarrageEssai() {
    // Des courses tiennent le décodeur : un essai n'a rien à faire sous elles. Seule la remise à
    // zéro d'un décodeur éteint puis rallumé est offerte.
    if (m_courses.NbCoursesEnCours() > 0) {
        const int reponse = AfficherMessage(
            QStringLiteral("Décodeur"), Boutons::OuiNon | Boutons::Question,
            QStringLiteral(
                "Des courses sont en cours : le démarrage d'essai remettrait l'horloge "
                "du décodeur à 00:00:00 et fausserait tous leurs temps, il n'est pas "
                "fait.\rLe décodeur a-t-il été éteint puis rallumé ? Oui remet son horloge à "
                "l'heure des courses et relance l'envoi des passages."));
        if (reponse != Reponse::Oui) return;
        if (RemettreHorlogeDecodeur() == Erreur_)
            AfficherMessage(QStringLiteral("Décodeur"), Boutons::Information,
                            QStringLiteral("Le port du décodeur n'est pas ouvert : rétablissez la "
                                           "connexion (« Connexion ») puis recommencez !"));
        return;
    }
    // Une course récupérée en marche passe à la nouvelle horloge depuis celle qu'elle tenait.
    horlogeTenue();
    DemarrerDecodeur(m_liaison);
    m_liaison.recevoir();
}

void ControleCourses::ArretEssai() {
    if (m_courses.NbCoursesEnCours() > 0) {
        AfficherMessage(QStringLiteral("Décodeur"), Boutons::Information,
                        QStringLiteral("Des courses sont en cours : l'arrêt d'essai couperait "
                                       "l'envoi de leurs passages, il n'est pas fait. Arrêtez ou "
                                       "suspendez les courses dans la fenêtre de chronométrage !"));
        return;
    }
    ArreterDecodeur(m_liaison);
}

void ControleCourses::FermetureConfiguration() {
    // Le fermer sous des courses perdrait sans bruit chacun de leurs passages suivants.
    if (m_courses.NbCoursesEnCours() == 0 && m_liaison.MSComm.PortOpen()) {
        ArreterDecodeur(m_liaison);
        try {
            m_liaison.MSComm.setPortOpen(false);
        } catch (const Erreur& e) {
            AfficherMessage(QStringLiteral("Arrêt du port"), Boutons::Information,
                            e.description() + QStringLiteral(" !"));
        }
    }
    m_liaison.setTexteBrut(false);
}

void ControleCourses::SauverEtFermer(CadreProgression& cadre) {
    PortSerie& port = m_liaison.MSComm;
    if (port.PortOpen()) {
        // Sans boîte de message : personne n'est peut-être plus là pour la fermer. Le décodeur
        // arrêté est vidé d'abord : ses derniers passages entrent au classement enregistré.
        try {
            port.Output(CommandeArret);
            m_liaison.recevoir();
        } catch (...) {
        }
        port.setPortOpen(false);
    }
    for (int n = 1; n <= 4; ++n) {
        Course& c = m_courses.course(n);
        if (!c.enCours() || m_courses.CheminClasseur[static_cast<size_t>(n)].trimmed().size() < 2)
            continue;
        classementFinal(c);
        ExporterCourse(c, cadre, QStringLiteral("Non"));
    }
}

namespace {
QPointer<ControleCourses>& installe() {
    static QPointer<ControleCourses> c;
    return c;
}
} // namespace

ControleCourses& controleCourses() {
    if (!installe())
        qFatal("Le contrôle des courses n'est pas installé (InstallerControleCourses)");
    return *installe();
}

ControleCourses* InstallerControleCourses(ControleCourses* c) {
    ControleCourses* avant = installe();
    installe() = c;
    return avant;
}
