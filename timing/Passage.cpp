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
constexpr int64_t Jour = 24LL * 3600 * 1000;

// Un temps de course en millisecondes, au millième ; les heures peuvent passer 23.
QString texteTemps(int64_t ms) {
    return TexteHeurePrecise(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                             int(ms % 1000));
}
} // namespace

QString EnregistrerPassage(Course& course, const QString& code, QString& minimumApplique,
                           QString& tempsPassage, int ligne) {
    // Une course suspendue ne compte rien : ses temps reprendront avec elle.
    if (!course.tientLeDecodeur()) return {};
    GrilleConcurrents& g = course.MSFlexGrid;
    // Un code vide (concurrent retiré) ne correspond jamais.
    const QString& codeLigne = g.TextMatrix(ligne, 2);
    if (codeLigne.isEmpty() || code != codeLigne) return TexteNon;

    const QString& decalage = course.S_Duree.Caption;
    if (decalage != SansDecalage) {
        if (decalage.startsWith(u'-')) {
            QString d = decalage.mid(1);
            // Passé avant le départ de la course (l'horloge du décodeur tournait pour une autre) :
            // ce n'est pas un tour, il ferait un tour de près de 24 h.
            if (MillisecondesDe(tempsPassage) < MillisecondesDe(d)) return TexteOui;
            tempsPassage = SoustraireTemps(tempsPassage, d);
        } else {
            QString d = decalage;
            tempsPassage = AjouterTemps(tempsPassage, d);
        }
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
    // L'horloge du décodeur boucle à 24 h, pas le temps de course : le passage est jugé sur
    // l'heure du décodeur (le dernier temps compté ramené à moins de 24 h), et au-delà de 24 h
    // de course son temps est le dernier compté plus le tour ("24:02:00,000"), pour que la
    // course de 24 h classe ses arrivées après minuit derrière celles d'avant, à tours égaux.
    const int64_t precedentMs = MillisecondesDe(g.TextMatrix(ligne, 6));
    QString precedent =
        precedentMs < Jour ? g.TextMatrix(ligne, 6) : texteTemps(precedentMs % Jour);
    // Un passage plus ancien que le dernier compté (renvoyé par un décodeur qui n'a pas eu son
    // acquittement, arrivé en désordre) ferait un tour de près de 24 h. Plus de 12 h en arrière,
    // c'est le passage de minuit d'une course de 24 h : il compte.
    const int64_t enArriere = MillisecondesDe(precedent) - MillisecondesDe(tempsPassage);
    if (enArriere > 0 && enArriere < 12 * 3600 * 1000) return TexteOui;
    const QString tempsTour = EcartTemps(precedent, tempsPassage);
    // Double lecture ou passage trop proche : rien ne change, le tour suivant part du dernier
    // compté.
    if (!(tempsTour > minimumApplique)) return TexteOui;
    if (const int64_t tempsCourse = precedentMs + MillisecondesDe(tempsTour); tempsCourse >= Jour)
        tempsPassage = texteTemps(tempsCourse);

    const double tours = toursFaits + 1;
    const int L = static_cast<int>(tours);
    g.setTextMatrix(ligne, 5, NombreEnTexte(tours));

    const double aFaire = LectureStricte(course.L_NbrTours.Caption);
    if (aFaire - LectureSouple(course.L_Toursfait.Caption) < tours) {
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
    course.signalerChangement();
    return TexteOui;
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

void OffrirPassage(Programme& prog, const QString& code, const QString& temps, QString& minimum) {
    std::array<bool, 5> aOffrir{false, true, true, true, true};
    const auto offrir = [&](int n, int ligne) {
        Course& course = prog.course(n);
        QString tempsPassage = temps;
        const QString reponse = EnregistrerPassage(course, code, minimum, tempsPassage, ligne);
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
