#include "racecontrol/Cycle.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "timing/Classement.h"
#include "timing/Nombres.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include "workbooks/Verrou.h"
#include <QCoreApplication>
#include <exception>

namespace {

int64_t secondesDe(const QString& t) {
    return MillisecondesDe(t) / 1000;
}

} // namespace

bool EcheancePassee(const QString& maintenant, const QString& echeance) {
    if (echeance.trimmed().isEmpty() || echeance == u"00:00:00") return true;
    const int64_t ecart = ((secondesDe(maintenant) - secondesDe(echeance)) % 86400 + 86400) % 86400;
    return ecart > 0 && ecart < 43200;
}

Cycle::Cycle(ControleCourses& controle, CadreProgression& cadre, QObject* parent)
    : QObject(parent), Timer1(this), m_controle(controle), m_cadre(cadre) {
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &Cycle::Timer1_Timer);
}

void Cycle::Timer1_Timer() {
    if (m_dansTic) return;
    m_dansTic = true;
    // Point d'entrée d'un événement : ce qui reste est dit à l'opérateur, le cycle continue.
    QString description;
    try {
        tic();
    } catch (const Erreur& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    m_dansTic = false;
    if (!description.isEmpty())
        AfficherMessage(QStringLiteral("Chronométrage"), Boutons::Information,
                        description + QStringLiteral(" !"));
}

void Cycle::tic() {
    Programme& p = m_controle.courses();
    L_HeureFin = HeureDuJour();
    emit heureFinChangee(L_HeureFin);
    for (int n = 1; n <= 4; ++n) {
        Course& c = p.course(n);
        if (!c.enCours()) continue;
        // Copies : les opérations de temps normalisent leurs arguments sur place.
        QString debut = c.L_HeureDebut.Caption, fin = L_HeureFin;
        c.L_Duree.Caption = EcartTemps(debut, fin).left(8);
        // Avant le premier tour bouclé (après un départ, une récupération), le tour en cours a
        // commencé au départ : sans cela, l'écart partirait de minuit et montrerait l'heure.
        QString debutTour = c.L_HeureDebutTour.Caption;
        if (debutTour.trimmed().isEmpty() || debutTour == u"00:00:00")
            debutTour = c.L_HeureDebut.Caption;
        fin = L_HeureFin;
        c.L_Ecart.Caption = EcartTemps(debutTour, fin).left(8);
        // Le temps qui reste, les tours du meneur, "Dernier tour" : au temps de course d'après
        // l'horloge de la course.
        m_controle.annoncer(c);
    }
    QCoreApplication::processEvents();
    // Une arrivée finie (chacun arrivé, ou le délai après le drapeau passé) clôt sa course.
    m_controle.CloturesAutomatiques(m_cadre);

    const Parametres& reglages = m_controle.reglages();
    const QString maintenant = HeureDuJour().trimmed();
    bool placesFaites = false;
    if (EcheancePassee(maintenant, p.ProchainClassementPassage)) {
        p.ProchainClassementPassage =
            ProchaineEcheance(HeureDuJour(), reglages.MMLecture, reglages.SSLecture);
        for (int n = 1; n <= 4; ++n) {
            Course& c = p.course(n);
            if (!c.enCours()) continue;
            ClassementPassage(c);
            c.signalerChangement();
        }
        placesFaites = true;
    }
    if (placesFaites || EcheancePassee(maintenant, p.ProchainClassementProvisoire)) {
        p.ProchainClassementProvisoire =
            ProchaineEcheance(HeureDuJour(), reglages.MMClasseur, reglages.SSClasseur);
        for (int n = 1; n <= 4; ++n) {
            Course& c = p.course(n);
            if (!c.enCours()) continue;
            ClassementProvisoire(c.MSFlexGrid);
            c.signalerChangement();
        }
    }
    // Une période de sauvegarde de moins de 2 minutes coupe la sauvegarde périodique.
    if (EcheancePassee(maintenant, p.ProchainEnregistrement) &&
        LectureSouple(reglages.MMEnregt) > 1) {
        p.ProchainEnregistrement =
            ProchaineEcheance(HeureDuJour(), reglages.MMEnregt, reglages.SSEnregt);
        sauvegardes();
    }
}

void Cycle::sauvegardes() {
    Programme& p = m_controle.courses();
    for (int n = 1; n <= 4; ++n) {
        // Une panne sur une course ne prive pas les suivantes de leur sauvegarde.
        try {
            const QString chemin = p.CheminClasseur[static_cast<size_t>(n)];
            if (chemin.size() < 2) continue;
            // Une action en cours tient déjà ce classeur (une exportation qui a rendu la main).
            if (ClasseurEnAction(chemin)) continue;
            // L'opérateur vient de garder le verrou : pas d'avis de plus, pas de sauvegarde.
            if (ProposerEffacerVerrouAbandonne(chemin) == VerrouAbandonne::Garde) continue;
            // Qui le tient et comment le libérer suivent l'avis : sans eux, le même avis
            // reviendrait à chaque sauvegarde sans que l'opérateur sache quoi faire.
            if (const QString occupant = OccupantClasseur(chemin); !occupant.isEmpty()) {
                AfficherMessage(QStringLiteral("Information"), Boutons::Information,
                                QStringLiteral("Le classeur ") + chemin +
                                    QStringLiteral(" est ouvert !\r\n") + occupant);
                continue;
            }
            Course& c = p.course(n);
            if (!c.enCours()) continue;
            m_controle.ExporterCourse(c, m_cadre, QStringLiteral("Non"));
            m_panneSauvegarde[static_cast<size_t>(n)].clear();
        } catch (...) {
            panneSauvegarde(n, std::current_exception());
        }
    }
}

void Cycle::panneSauvegarde(int n, std::exception_ptr panne) {
    m_cadre.masquerCadre();
    QString cause = QStringLiteral("cause inconnue");
    try {
        std::rethrow_exception(panne);
    } catch (const Erreur& e) {
        cause = e.description();
    } catch (const std::exception& e) {
        cause = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    // La même panne reviendrait à chaque sauvegarde : elle n'est dite qu'une fois, jusqu'à une
    // sauvegarde de la course sans panne imprévue.
    QString& dite = m_panneSauvegarde[static_cast<size_t>(n)];
    if (dite == cause) return;
    dite = cause;
    AfficherMessage(QStringLiteral("Sauvegarde"), Boutons::Exclamation,
                    QStringLiteral("La sauvegarde périodique de la course %1 a échoué : %2.\r\n"
                                   "Le chronométrage continue.")
                        .arg(n)
                        .arg(cause));
}
