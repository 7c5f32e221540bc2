#include "racecontrol/Operations.h"
#include "base/Horloge.h"
#include "base/Message.h"
#include "link/Commandes.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/HorlogeDecodeur.h"
#include "timing/Classement.h"
#include "timing/Nombres.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include "workbooks/Classeurs.h"
#include <QDateTime>

namespace {

const QString Erreur_ = QStringLiteral("Erreur");

// L'instant d'un clic de départ ou de reprise : l'heure du jour et celle du décodeur sont prises
// avant toute boîte de message. Laissée ouverte, la boîte retarderait d'autant chaque temps de
// la course.
struct InstantClic {
    QTime heure = HeureSysteme();
    int64_t decodeurMs = HeureDecodeurMs();
    QString texte() const { return heure.toString(QStringLiteral("HH:mm:ss")); }
};

// Ouvre le décodeur ; remiseAZero dit si son horloge vient d'être remise à 00:00:00. garderHorloge
// : la séance est relancée sans toucher à l'horloge (course récupérée qui reprend).
QString ouvrirDecodeur(const QString& demande, bool& remiseAZero, bool garderHorloge = false) {
    PortSerie& port = liaison().MSComm;
    remiseAZero = false;
    QString r;
    // Les courses qui tiennent déjà le décodeur comptent leurs temps sur son horloge : elle n'est
    // remise à zéro que quand aucune autre ne le tient (port rouvert après un décodeur débranché
    // pendant qu'elles tournaient compris).
    const bool autres = programme().NbCoursesEnCours() > 0;
    const bool regler = !autres && !garderHorloge;
    if (!port.PortOpen() && demande == u"Oui") {
        r = OuvrirPort(liaison());
        if (r != Erreur_) {
            r = DemarrerDecodeur(liaison(), regler);
            remiseAZero = r.isEmpty() && regler;
        }
    } else {
        AfficherMessage(QStringLiteral("Décodeur"), Boutons::Information,
                        QStringLiteral("Le port de comminication est déjà ouvert !"));
        r = DemarrerDecodeur(liaison(), regler);
        remiseAZero = r.isEmpty() && regler;
    }
    if (remiseAZero) HorlogeDecodeurReglee();
    return r;
}

// Une course qui part ou reprend pendant que l'horloge du décodeur tourne déjà : ses passages
// comptent depuis le clic, pas depuis la remise à zéro faite pour une autre course.
void decalerSurHorlogeEnMarche(Course& course, int64_t decodeurAuClic) {
    course.S_Duree.Caption = TexteDecalage(DecalageMs(course.S_Duree.Caption) - decodeurAuClic);
}

// Temps de course d'une course récupérée au clic de sa reprise, comme si le programme ne s'était
// jamais arrêté : le temps écoulé depuis son départ.
int64_t tempsDeCourseEstime(const Course& course, const QTime& clic) {
    const int64_t jour = 24LL * 3600 * 1000;
    const int64_t ecart =
        clic.msecsSinceStartOfDay() - MillisecondesDe(course.L_HeureDebut.Caption);
    return ((ecart % jour) + jour) % jour;
}

// Reprise d'une course récupérée. Seule sur le décodeur, elle garde l'horloge qu'il a reçue de
// l'exécution qui l'a enregistrée (le décodeur n'a pas été remis à zéro par la coupure) : son
// décalage enregistré reste juste, et les passages que le décodeur renvoie gardent leur temps.
// L'heure de cette horloge est seulement estimée, pour les courses qui partiraient ensuite.
// Après une autre course qui a remis l'horloge à zéro, son temps de course au clic est estimé
// depuis son heure de départ.
void reprendreRecuperee(Course& course, const InstantClic& clic, bool autres) {
    const int64_t estime = tempsDeCourseEstime(course, clic.heure);
    if (!autres)
        HorlogeDecodeurHeritee(estime - DecalageMs(course.S_Duree.Caption));
    else if (!HorlogeHeritee())
        course.S_Duree.Caption = TexteDecalage(estime - clic.decodeurMs);
}

// Au journal des passages : le rejeu compte ensuite les passages de la course comme elle.
void noterAuJournal(const Course& course, const QString& genre) {
    liaison().Journal.ecrire(programme(), {QDateTime::currentDateTime(), genre, course.numero(),
                                           course.S_Duree.Caption});
}

// Une action sur le classeur de la course : vérifie qu'il y en a un, montre le cadre, prend le
// tableur, le rend, cache le cadre.
bool actionClasseur(Course& course, CadreProgression& cadre, const QString& legende,
                    const QString& fin,
                    const std::function<bool(Tableur&, const QString&)>& travail) {
    const QString chemin = programme().CheminClasseur[static_cast<size_t>(course.numero())];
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

void arreterSiPlusPersonne() {
    if (programme().NbCoursesEnCours() == 0) ArreterDecodeur(liaison());
}

} // namespace

bool TientDesPassages(const Course& course) {
    const GrilleConcurrents& g = course.MSFlexGrid;
    for (int r = 2; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 6).isEmpty()) return true;
    return false;
}

void DepartArret(Course& course, CadreProgression& cadre) {
    Programme& p = programme();
    if (!course.enCours()) {
        const InstantClic clic;
        bool remiseAZero = false;
        const QString r = ouvrirDecodeur(QStringLiteral("Oui"), remiseAZero);
        liaison().recevoir();
        const bool part = r != Erreur_;
        // Le port n'a pas pu s'ouvrir : la course reste arrêtée, elle ne tient pas le décodeur.
        if (part) {
            course.L_HeureDebut.Caption = clic.texte();
            course.setEtat(EtatCourse::EnMarche);
        }
        course.L_HeureDebutDecodeur.Caption = p.HeureReferenceDecodeur;
        course.S_Duree.Caption = p.HeureReferenceDecodeur;
        if (part && !remiseAZero && liaison().MSComm.PortOpen())
            decalerSurHorlogeEnMarche(course, clic.decodeurMs);
        if (part) {
            course.Recuperee = false;
            noterAuJournal(course, QStringLiteral("départ"));
        }
        course.signalerChangement();
        return;
    }
    if (AfficherMessage(QStringLiteral("Sortie du sytème"), Boutons::OkAnnuler,
                        QStringLiteral("Etes-vous sur de vouloir Arrêter la course ?")) !=
        Reponse::Ok)
        return;
    course.setEtat(EtatCourse::Arretee);
    QString debut = course.L_HeureDebut.Caption;
    QString fin = HeureDuJour();
    course.L_Duree.Caption = EcartTemps(debut, fin);
    // Le classement final : les passages comptés depuis le dernier classement du cycle (jusqu'à
    // 30 s, et 5 min pour les places à chaque tour) sont classés avant d'être enregistrés.
    ClassementPassage(course);
    ClassementProvisoire(course.MSFlexGrid);
    course.signalerChangement();
    arreterSiPlusPersonne();
    ExporterCourse(course, cadre, QString());
}

void SuspendreReprendre(Course& course, CadreProgression& cadre) {
    Programme& p = programme();
    if (!course.suspendue()) {
        const InstantClic clic;
        course.setEtat(EtatCourse::Suspendue);
        // Le temps de course écoulé au clic devient le décalage d'après la reprise. Sur l'horloge
        // du décodeur il est exact ; la durée affichée, à la seconde et mise à jour à chaque tic,
        // décalerait tous les temps suivants d'une seconde au plus, et compterait aussi les
        // suspensions précédentes.
        if (HorlogeDecodeurConnue() && liaison().MSComm.PortOpen())
            course.S_Duree.Caption =
                TexteDecalage(clic.decodeurMs + DecalageMs(course.S_Duree.Caption));
        else
            course.S_Duree.Caption = course.L_Duree.Caption;
        course.signalerChangement();
        noterAuJournal(course, QStringLiteral("suspension"));
        arreterSiPlusPersonne();
        ExporterCourse(course, cadre, QString());
        return;
    }
    const InstantClic clic;
    const bool recuperee = course.Recuperee;
    const bool autres = p.NbCoursesEnCours() > 0;
    bool remiseAZero = false;
    ouvrirDecodeur(QStringLiteral("Oui"), remiseAZero, recuperee);
    liaison().recevoir();
    if (course.L_HeureDebutDecodeur.Caption != p.HeureReferenceDecodeur) {
        QString debut = course.L_HeureDebutDecodeur.Caption;
        QString d = EcartTemps(debut, p.HeureReferenceDecodeur);
        course.L_HeureDebutDecodeur.Caption = p.HeureReferenceDecodeur;
        QString decalage = course.S_Duree.Caption;
        if (decalage.startsWith(u'-')) {
            QString sansSigne = decalage.mid(1);
            course.S_Duree.Caption = SoustraireTemps(d, sansSigne);
        } else {
            course.S_Duree.Caption = AjouterTemps(decalage, d);
        }
    }
    if (recuperee)
        reprendreRecuperee(course, clic, autres);
    else if (!remiseAZero && liaison().MSComm.PortOpen())
        decalerSurHorlogeEnMarche(course, clic.decodeurMs);
    course.Recuperee = false;
    course.setEtat(EtatCourse::EnMarche);
    course.signalerChangement();
    noterAuJournal(course, QStringLiteral("reprise"));
}

void RemiseAZero(Course& course) {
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
    course.L_MinimumB.Visible = false;
    course.L_MinimumA.Visible = true;
    course.L_Toursfait.Caption = course.L_NbrTours.Caption;
    const QString zero = QStringLiteral("00:00:00");
    course.L_HeureDebut.Caption = zero;
    course.L_Duree.Caption = zero;
    course.L_Meilleur.Caption = zero;
    course.signalerChangement();
}

bool ImporterCourse(Course& course, CadreProgression& cadre) {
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
    if (ok && !actualiser) {
        course.L_Toursfait.Caption = course.L_NbrTours.Caption;
        course.signalerChangement();
    }
    return ok;
}

bool ExporterCourse(Course& course, CadreProgression& cadre, const QString& fin) {
    return actionClasseur(course, cadre, QStringLiteral("Progression de l'exportation"), fin,
                          [&](Tableur& t, const QString& chemin) {
                              return EnregistrerClassement(course, cadre, chemin, t);
                          });
}

bool RecupererCourse(Course& course, CadreProgression& cadre, const QString& fin) {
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
    if (ok) {
        course.Recuperee = true;
        course.signalerChangement();
    }
    return ok;
}

void Actualisation() {
    Programme& p = programme();
    for (int n = 1; n <= 4; ++n) {
        Course& c = p.course(n);
        if (!c.enCours()) continue;
        if (n == 1) ClassementPassage(c);
        ClassementProvisoire(c.MSFlexGrid);
        c.signalerChangement();
    }
    GrilleConcurrents& g = p.course(1).MSFlexGrid;
    g.setLeftCol(g.LeftCol() + 2);
}

QString RemettreHorlogeDecodeur() {
    Programme& p = programme();
    PortSerie& port = liaison().MSComm;
    if (p.NbCoursesEnCours() == 0 || !port.PortOpen() || !HorlogeDecodeurConnue())
        return QStringLiteral("Erreur");
    const int64_t heure = HeureDecodeurMs();
    const int64_t seconde = heure - heure % 1000;
    const QString r = DemarrerDecodeurA(liaison(), seconde);
    if (!r.isEmpty()) return r;
    HorlogeDecodeurPosee(seconde);
    for (int n = 1; n <= 4; ++n) {
        Course& c = p.course(n);
        if (!c.tientLeDecodeur()) continue;
        c.S_Duree.Caption = TexteDecalage(DecalageMs(c.S_Duree.Caption) + heure - seconde);
        c.signalerChangement();
        // Le rejeu suit le nouveau décalage comme celui d'une reprise.
        noterAuJournal(c, QStringLiteral("reprise"));
    }
    liaison().recevoir();
    return r;
}

void SauverEtFermer(CadreProgression& cadre) {
    Programme& p = programme();
    for (int n = 1; n <= 4; ++n) {
        Course& c = p.course(n);
        if (!c.enCours() || p.CheminClasseur[static_cast<size_t>(n)].trimmed().size() < 2) continue;
        // Le classement final, comme à l'arrêt d'une course.
        ClassementPassage(c);
        ClassementProvisoire(c.MSFlexGrid);
        c.signalerChangement();
        ExporterCourse(c, cadre, QStringLiteral("Non"));
    }
    PortSerie& port = liaison().MSComm;
    if (port.PortOpen()) {
        // Sans boîte de message : personne n'est peut-être plus là pour la fermer.
        try {
            port.Output(CommandeArret);
            liaison().recevoir();
        } catch (...) {
        }
        port.setPortOpen(false);
    }
}
