#include "timing/Passage.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/TexteHeure.h"
#include "timing/Classement.h"
#include "timing/Nombres.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {
constexpr int PremiereLigneOfferte = 2;
constexpr int DerniereLigneOfferte = 191;
constexpr int ColonneCode = 2;
} // namespace

QString TexteTempsDeCourse(int64_t ms) {
    return TexteHeurePrecise(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                             int(ms % 1000));
}

QString EnregistrerPassage(Course& course, const QString& code, QString& minimumApplique,
                           QString& tempsPassage, int ligne) {
    GrilleConcurrents& g = course.MSFlexGrid;
    // Un code vide (concurrent retiré) ne correspond jamais.
    const QString& codeLigne = g.TextMatrix(ligne, 2);
    if (codeLigne.isEmpty() || code != codeLigne) return TexteNon;

    // Déjà arrivé : le passage est gardé (l'annulation du drapeau le rendrait au comptage) mais
    // ne compte pas.
    if (course.arrive(ligne)) {
        const int64_t ms = MillisecondesDe(tempsPassage);
        if (ms > MillisecondesDe(g.TextMatrix(ligne, 6))) {
            course.Arrivee.garder(code, ms);
            course.signalerChangement();
        }
        return TexteOui;
    }

    // Tous les tours faits : le passage est ignoré.
    if (!(LectureSouple(course.L_NbrTours.Caption) > LectureSouple(g.TextMatrix(ligne, 5))))
        return TexteOui;

    const double toursFaits = LectureSouple(g.TextMatrix(ligne, 5));
    // Le tour compté devient un numéro de colonne : hors des limites, sa conversion serait
    // indéfinie.
    if (!(toursFaits >= 0 && toursFaits < ToursMaximum))
        throw Erreur(QStringLiteral("Le nombre de tours faits « %1 » du dossard %2 doit être "
                                    "compris entre 0 et %3 : le passage n'est pas compté")
                         .arg(g.TextMatrix(ligne, 5), g.TextMatrix(ligne, 3))
                         .arg(ToursMaximum - 1));
    if (g.TextMatrix(ligne, 6).isEmpty()) g.setTextMatrix(ligne, 6, QStringLiteral("00:00:00"));
    minimumApplique = LectureStricte(course.L_NbrTourCircuitA.Caption) < toursFaits + 1
                          ? course.L_MinimumB.Caption
                          : course.L_MinimumA.Caption;
    // Le temps de course ne boucle pas : au-delà de 24 h, "24:02:00,000".
    const int64_t precedentMs = MillisecondesDe(g.TextMatrix(ligne, 6));
    const int64_t passageMs = MillisecondesDe(tempsPassage);
    // Un passage plus ancien que le dernier compté (renvoyé par un décodeur qui n'a pas eu son
    // acquittement, arrivé en désordre) ferait un tour négatif ; le même instant renvoyé fait un
    // tour nul, que le tour minimum écarte.
    if (passageMs < precedentMs) return TexteOui;
    const QString tempsTour = TexteTempsDeCourse(passageMs - precedentMs);
    // Double lecture ou passage trop proche : rien ne change, le tour suivant part du dernier
    // compté.
    if (!(tempsTour > minimumApplique)) return TexteOui;

    const double tours = toursFaits + 1;
    const int L = static_cast<int>(tours);
    g.setTextMatrix(ligne, 5, NombreEnTexte(tours));

    const double aFaire = LectureStricte(course.L_NbrTours.Caption);
    const bool meneur = aFaire - LectureSouple(course.L_Toursfait.Caption) < tours;
    if (meneur) {
        // Premier à boucler ce tour : champs du meneur.
        course.L_Toursfait.Caption = NombreEnTexte(aFaire - LectureStricte(g.TextMatrix(ligne, 5)));
        course.L_HeureDebutTour.Caption = HeureDuJour();
        const QString& longueur = tours <= LectureSouple(course.L_NbrTourCircuitA.Caption)
                                      ? course.L_TailleCircuitA.Caption
                                      : course.L_TailleCircuitB.Caption;
        const QString distance =
            NombreEnTexte(LectureDecimale(g.TextMatrix(1, 6)) + LectureDecimale(longueur));
        g.setTextMatrix(1, 6, distance);
        if (course.L_NbrTourCircuitA.Caption == g.TextMatrix(ligne, 5)) {
            course.L_MinimumA.Visible = false;
            course.L_MinimumB.Left = 4500;
            course.L_MinimumB.Top = 500;
            course.L_MinimumB.Visible = true;
        }
        g.setTextMatrix(1, 5, CalculVitesse(distance, tempsPassage));
    }

    if (course.L_Meilleur.Caption > tempsTour || course.L_Meilleur.Caption == u"00:00:00")
        course.L_Meilleur.Caption = tempsTour;
    g.setTextMatrix(ligne, 2 * L + 6, tempsTour);
    if (L != 1) g.setTextMatrix(ligne, 2 * L + 5, g.TextMatrix(ligne, 0));
    g.setTextMatrix(ligne, 6, tempsPassage);
    g.setTextMatrix(ligne, 1, CleClassement(L, tempsPassage));
    if (meneur) JugerDrapeau(course, L, passageMs);
    course.signalerChangement();
    return TexteOui;
}

void JugerDrapeau(Course& course, int tours, int64_t tempsMs) {
    const RegleArrivee& regle = course.Regle;
    EtatArrivee& a = course.Arrivee;
    if (!regle.avecDrapeau() || a.drapeau) return;
    // Le tableau n'a pas de colonne au-delà de "A faire" : le meneur qui les a bouclés prend le
    // drapeau, quelle que soit la règle.
    const bool tousLesTours = tours >= LectureSouple(course.L_NbrTours.Caption);
    if (regle.genre == RegleArrivee::Temps && tempsMs >= regle.dureeMs && !a.toursAuTemps)
        a.toursAuTemps = tours;
    const bool auTemps = regle.genre == RegleArrivee::Temps && a.toursAuTemps &&
                         tours >= *a.toursAuTemps + regle.toursApres;
    if (tousLesTours || auTemps) a.drapeau = tempsMs;
}

void AnnulerDrapeau(Course& course) {
    std::vector<PassageGarde> gardes = std::move(course.Arrivee.gardes);
    course.Arrivee.gardes.clear();
    course.Arrivee.drapeau.reset();
    course.Arrivee.toursAuTemps.reset();
    ++course.Arrivee.annulations;
    std::stable_sort(
        gardes.begin(), gardes.end(),
        [](const PassageGarde& a, const PassageGarde& b) { return a.tempsMs < b.tempsMs; });
    GrilleConcurrents& g = course.MSFlexGrid;
    for (const PassageGarde& p : gardes) {
        const std::vector<int> lignes = g.LignesPortant(ColonneCode, p.code);
        for (const int ligne : lignes) {
            if (ligne < PremiereLigneOfferte || ligne > DerniereLigneOfferte) continue;
            QString minimum, temps = TexteTempsDeCourse(p.tempsMs);
            EnregistrerPassage(course, p.code, minimum, temps, ligne);
        }
    }
    course.signalerChangement();
}

int ToursDuMeneur(const Course& course) {
    const double t =
        LectureSouple(course.L_NbrTours.Caption) - LectureSouple(course.L_Toursfait.Caption);
    return t > 0 ? static_cast<int>(t) : 0;
}

int64_t DelaiCloture(const Course& course) {
    if (course.Regle.delaiClotureMs) return *course.Regle.delaiClotureMs;
    const int tours = ToursDuMeneur(course);
    const int64_t drapeau = course.Arrivee.drapeau.value_or(0);
    return tours > 0 ? 3 * drapeau / tours : 0;
}

bool ClotureDue(const Course& course, int64_t tempsDeCourseMs) {
    if (!course.Regle.avecDrapeau() || !course.Arrivee.drapeau || course.Regle.clotureOperateur)
        return false;
    if (tempsDeCourseMs >= *course.Arrivee.drapeau + DelaiCloture(course)) return true;
    const GrilleConcurrents& g = course.MSFlexGrid;
    // Encore en course : un code (ni abandon ni hors course) et au moins un tour compté.
    for (int r = PremiereLigneOfferte; r < g.Rows() && r <= DerniereLigneOfferte; ++r)
        if (!g.TextMatrix(r, ColonneCode).isEmpty() && LectureSouple(g.TextMatrix(r, 5)) > 0 &&
            !course.arrive(r))
            return false;
    return true;
}

void ActualiserAnnonce(Course& course, std::optional<int64_t> maintenantMs) {
    AnnonceArrivee a;
    const RegleArrivee& regle = course.Regle;
    const EtatArrivee& etat = course.Arrivee;
    const GrilleConcurrents& g = course.MSFlexGrid;
    a.regle = regle.texte();
    a.drapeau = etat.drapeau;
    const int aFaire = static_cast<int>(LectureSouple(course.L_NbrTours.Caption));
    const int meneur = ToursDuMeneur(course);
    // Le passage du meneur à son dernier tour : le premier à avoir bouclé autant de tours.
    std::optional<int64_t> passageMeneur;
    for (int r = PremiereLigneOfferte; r < g.Rows() && r <= DerniereLigneOfferte; ++r) {
        const QString& t = g.TextMatrix(r, 6);
        const int tours = static_cast<int>(LectureSouple(g.TextMatrix(r, 5)));
        const bool enTemps = !t.isEmpty() && t.at(0).isDigit();
        if (enTemps && tours == meneur && meneur > 0 &&
            (!passageMeneur || MillisecondesDe(t) < *passageMeneur))
            passageMeneur = MillisecondesDe(t);
        if (g.TextMatrix(r, ColonneCode).isEmpty() || tours <= 0) continue;
        if (course.arrive(r))
            ++a.arrives;
        else
            ++a.enCourse;
    }
    if (regle.genre != RegleArrivee::Temps) {
        a.toursRestants = std::max(0, aFaire - meneur);
    } else {
        if (!etat.toursAuTemps && maintenantMs)
            a.tempsRestantMs = std::max<int64_t>(0, regle.dureeMs - *maintenantMs);
        if (etat.toursAuTemps) {
            a.toursRestants = std::max(0, *etat.toursAuTemps + regle.toursApres - meneur);
        } else if (passageMeneur && *passageMeneur > 0) {
            // À son allure, le meneur passe la ligne toutes les `allure` ms : le premier de ses
            // passages une fois le temps écoulé, puis N tours.
            const int64_t allure = std::max<int64_t>(1, *passageMeneur / meneur);
            const int64_t avantLeTemps = regle.dureeMs - *passageMeneur;
            const int64_t passages =
                avantLeTemps <= 0 ? 1 : std::max<int64_t>(1, (avantLeTemps + allure - 1) / allure);
            a.toursRestants =
                static_cast<int>(std::min<int64_t>(passages + regle.toursApres, 1000000));
        }
        if (a.toursRestants) a.toursRestants = std::min(*a.toursRestants, aFaire - meneur);
    }
    a.dernierTour = !a.drapeau && meneur > 0 && a.toursRestants == 1;
    course.Annonce = a;
    course.L_Arrivee.Caption = a.texte();
}

QString StatutConcurrent(const Course& course, int ligne) {
    const GrilleConcurrents& g = course.MSFlexGrid;
    const QString& temps = g.TextMatrix(ligne, 6);
    if (temps == u"Abandon" || temps == u"Hors Course") return temps;
    const double tours = LectureSouple(g.TextMatrix(ligne, 5));
    if (course.arrive(ligne)) return TexteArrive;
    const bool passe = !temps.isEmpty() && temps.at(0).isDigit() && temps != u"00:00:00";
    if (tours <= 0 && !passe) return {};
    // Aux tours, chacun arrive quand il a fait les siens.
    if (!course.Regle.avecDrapeau() && tours >= LectureSouple(course.L_NbrTours.Caption))
        return TexteArrive;
    return course.enCours() ? TexteEnCourse : TexteNonArrive;
}

void SuiviGrille(Course& course) {
    const double reste = LectureSouple(course.L_Toursfait.Caption);
    const double aFaire = LectureSouple(course.L_NbrTours.Caption);
    if (!(reste > 0 && aFaire - reste > 1)) return;
    const double colonne = std::nearbyint(2 * (aFaire - reste) + 3);
    if (!(colonne <= std::numeric_limits<int32_t>::max()))
        throw Erreur(QStringLiteral("Dépassement de capacité"));
    course.MSFlexGrid.setLeftCol(static_cast<int32_t>(colonne));
}

void OffrirPassage(Programme& prog, const QString& code, const InstantDecodeur& instant,
                   QString& minimum) {
    // Chaque course juge le passage sur sa propre horloge : hors de ses intervalles de marche,
    // elle ne le reçoit pas (elle répond comme une course arrêtée).
    std::array<bool, 5> aOffrir{false, true, true, true, true};
    std::array<QString, 5> temps;
    for (int n = 1; n <= 4; ++n) {
        const std::optional<int64_t> t = prog.course(n).Horloge.tempsDeCourse(instant);
        aOffrir[size_t(n)] = t.has_value();
        if (t) temps[size_t(n)] = TexteTempsDeCourse(*t);
    }
    const auto offrir = [&](int n, int ligne) {
        Course& course = prog.course(n);
        if (!aOffrir[size_t(n)]) {
            SuiviGrille(course);
            return;
        }
        QString tempsPassage = temps[size_t(n)];
        const QString reponse = EnregistrerPassage(course, code, minimum, tempsPassage, ligne);
        if (reponse == TexteOui) ActualiserAnnonce(course, MillisecondesDe(temps[size_t(n)]));
        SuiviGrille(course);
        // Course arrêtée, ou plus aucune ligne après celle-ci : rien d'autre à y enregistrer.
        if (reponse.isEmpty() || ligne + 1 >= course.MSFlexGrid.Rows()) aOffrir[size_t(n)] = false;
    };
    // La première ligne est offerte à toutes : une course arrêtée répond là, et le défilement
    // suit le meneur même quand rien n'est compté.
    for (int n = 1; n <= 4; ++n)
        offrir(n, PremiereLigneOfferte);
    // Une ligne qui ne porte pas le code répond "Non" sans rien écrire et son défilement refait
    // celui d'avant : seules les lignes qui le portent sont offertes, dans le même ordre. L'index
    // est relu à chaque ligne : un passage compté n'écrit pas les codes, mais la grille le dirait.
    for (int ligne = PremiereLigneOfferte;;) {
        int prochaine = DerniereLigneOfferte + 1;
        for (int n = 1; n <= 4; ++n) {
            if (!aOffrir[size_t(n)]) continue;
            const std::vector<int>& lignes =
                prog.course(n).MSFlexGrid.LignesPortant(ColonneCode, code);
            const auto suivante = std::upper_bound(lignes.begin(), lignes.end(), ligne);
            if (suivante != lignes.end()) prochaine = std::min(prochaine, *suivante);
        }
        if (prochaine > DerniereLigneOfferte) return;
        ligne = prochaine;
        for (int n = 1; n <= 4; ++n) {
            if (!aOffrir[size_t(n)]) continue;
            const GrilleConcurrents& g = prog.course(n).MSFlexGrid;
            // Ligne au-delà de la grille : l'offre de cette course s'est arrêtée avant elle.
            if (ligne >= g.Rows())
                aOffrir[size_t(n)] = false;
            else if (g.TextMatrix(ligne, ColonneCode) == code)
                offrir(n, ligne);
        }
    }
}
