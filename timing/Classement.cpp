#include "timing/Classement.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "timing/Nombres.h"
#include "timing/Temps.h"
#include <algorithm>
#include <cmath>
#include <vector>

QString CleClassement(int tours, const QString& colonne6) {
    const int t = std::clamp(tours, 0, 999);
    return u'0' + QString::number(999 - t).rightJustified(3, u'0') + colonne6;
}

bool ToursDansLesLimites(const QString& tours) {
    const auto dedans = [](double v) { return v >= 0 && v <= ToursMaximum; };
    if (!dedans(LectureSouple(tours))) return false;
    try {
        return dedans(LectureStricte(tours));
    } catch (const ErreurConversion&) {
        return true;
    }
}

QString CleDossard(double valeur) {
    return NombreEnTexte(valeur) + QStringLiteral("00:00'00\"000");
}

void ClassementProvisoire(GrilleConcurrents& grille) {
    const GrilleConcurrents::Lot lot(grille);
    grille.Trier(1);
    // Les places se suivent sans trou ; une ligne libre n'est pas une place vide numérotée.
    int place = 0;
    for (int r = 2; r < grille.Rows(); ++r)
        grille.setTextMatrix(
            r, 0, grille.TextMatrix(r, 3).isEmpty() ? QString() : QString::number(++place));
}

QString MeilleurTourDuTableau(const GrilleConcurrents& g) {
    QString meilleur = QStringLiteral("00:00:00");
    for (int r = 2; r < g.Rows(); ++r)
        for (int t = 8; t <= g.Cols() - 3; t += 2) { // colonnes "Tour k", k de 1 à L_NbrTours
            const QString& tour = g.TextMatrix(r, t);
            if (tour.size() < 2) continue;
            if (meilleur == u"00:00:00" || meilleur > tour) meilleur = tour;
        }
    return meilleur;
}

QString ToursRestantsDuTableau(const Course& course) {
    const GrilleConcurrents& g = course.MSFlexGrid;
    double plus = 0;
    for (int r = 2; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 6).isEmpty()) plus = std::max(plus, LectureSouple(g.TextMatrix(r, 5)));
    return NombreEnTexte(LectureDecimale(course.L_NbrTours.Caption) - plus);
}

void ClassementPassage(GrilleConcurrents& g, const QString& toursCircuitA,
                       const QString& tailleCircuitA, const QString& /*toursCircuitB*/,
                       const QString& tailleCircuitB) {
    const GrilleConcurrents::Lot lot(g);
    const int R = g.Rows() - 1;
    const int C = g.Cols();
    const double toursA = LectureStricte(toursCircuitA);
    QString longueurA = tailleCircuitA, longueurB = tailleCircuitB;
    longueurA.replace(u',', u'.');
    longueurB.replace(u',', u'.');

    // Le tableau est parcouru ligne par ligne (ses cellules sont rangées ainsi) : à 999 tours,
    // le parcourir colonne par colonne coûterait un défaut de cache par cellule.
    // Pour chaque ligne et chaque tour k : le temps cumulé à la fin du tour (en millisecondes,
    // pas de bouclage à 24 h), s'il est à classer (un temps d'au moins deux caractères), puis sa
    // place.
    const int tours = std::max(0, (C - 9) / 2); // tours k avec 2 k + 6 <= C - 3
    const size_t lignes = static_cast<size_t>(std::max(R + 1, 0));
    std::vector<int64_t> cumuls(lignes * size_t(tours), 0);
    std::vector<int> places(lignes * size_t(tours), 0); // 0 : pas de place
    std::vector<char> classe(lignes, 0);
    const auto a = [&](int r, int k) { return size_t(r) * size_t(tours) + size_t(k - 1); };
    for (int r = 2; r <= R; ++r) {
        classe[size_t(r)] = !g.TextMatrix(r, 3).isEmpty() && !g.TextMatrix(r, 6).isEmpty();
        int64_t cumul = 0;
        for (int k = 1; k <= tours; ++k) {
            const QString& tour = g.TextMatrix(r, 2 * k + 6);
            if (!tour.isEmpty()) cumul += MillisecondesDe(tour);
            cumuls[a(r, k)] = cumul;
            places[a(r, k)] = tour.size() >= 2 ? -1 : 0;
        }
    }
    std::vector<int> ordre;
    for (int k = 1; k <= tours; ++k) {
        // La place au tour k se joue au temps de fin du tour k, entre ceux qui l'ont bouclé,
        // quel que soit leur nombre de tours aujourd'hui (abandon, doublé depuis).
        ordre.clear();
        for (int r = 2; r <= R; ++r)
            if (places[a(r, k)] != 0) ordre.push_back(r);
        std::stable_sort(ordre.begin(), ordre.end(), [&](int x, int y) {
            const bool cx = classe[size_t(x)], cy = classe[size_t(y)];
            if (cx != cy) return cx;
            return cx && cumuls[a(x, k)] < cumuls[a(y, k)];
        });
        int place = 1;
        for (int r : ordre)
            places[a(r, k)] = place++;

        const int t = 2 * k + 6;
        const QString& longueur = toursA >= k ? longueurA : longueurB;
        g.setTextMatrix(1, t - 1,
                        ordre.empty() ? QString()
                                      : CalculVitesse(longueur, g.TextMatrix(ordre[0], t)));
    }
    // Les places écrites ligne par ligne ; une place inchangée ne touche pas sa cellule.
    std::vector<QString> textes(lignes + 1);
    for (size_t i = 1; i < textes.size(); ++i)
        textes[i] = QString::number(i);
    for (int r = 2; r <= R; ++r)
        for (int k = 1; k <= tours; ++k)
            g.setTextMatrix(r, 2 * k + 5, textes[size_t(places[a(r, k)])]);

    for (int r = 2; r <= R; ++r) {
        const QString& dernier = g.TextMatrix(r, 6);
        const QString& tours = g.TextMatrix(r, 5);
        // Borné avant la conversion, comme la clé le borne : un nombre hors des limites est refusé
        // à son entrée, le classement ne doit pas en faire un comportement indéfini.
        if (!dernier.isEmpty() && !tours.isEmpty())
            g.setTextMatrix(r, 1,
                            CleClassement(static_cast<int>(std::nearbyint(std::clamp(
                                              LectureStricte(tours), 0.0, double(ToursMaximum)))),
                                          dernier));
        else
            g.setTextMatrix(r, 1, CleDerniere);
        g.setTextMatrix(r, C - 1, QString());
    }
}

void ClassementPassage(Course& c) {
    ClassementPassage(c.MSFlexGrid, c.L_NbrTourCircuitA.Caption, c.L_TailleCircuitA.Caption,
                      c.L_NbrTourCircuitB.Caption, c.L_TailleCircuitB.Caption);
    c.signalerChangement();
}

void DistanceEtVitesseDuPremier(Course& c) {
    GrilleConcurrents& g = c.MSFlexGrid;
    if (g.Rows() < 2 || g.Cols() < 7) return;
    // Un temps de passage : ni vide, ni "00:00:00", ni un statut (Abandon, Hors Course).
    const auto estUnTemps = [](const QString& t) {
        return t.size() >= 12 && t[2] == u':' && t[5] == u':';
    };
    int premier = -1;
    int tours = 0;
    for (int r = 2; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 3).isEmpty() || !estUnTemps(g.TextMatrix(r, 6))) continue;
        const int t = static_cast<int>(
            std::clamp(LectureSouple(g.TextMatrix(r, 5)), 0.0, double(ToursMaximum)));
        if (premier < 0 || t > tours ||
            (t == tours &&
             MillisecondesDe(g.TextMatrix(r, 6)) < MillisecondesDe(g.TextMatrix(premier, 6)))) {
            premier = r;
            tours = t;
        }
    }
    QString distance, vitesse;
    if (premier >= 0 && tours >= 1) {
        const double toursA = LectureSouple(c.L_NbrTourCircuitA.Caption);
        for (int k = 1; k <= tours; ++k) {
            const QString& longueur =
                k <= toursA ? c.L_TailleCircuitA.Caption : c.L_TailleCircuitB.Caption;
            distance = NombreEnTexte(LectureDecimale(distance) + LectureDecimale(longueur));
        }
        vitesse = CalculVitesse(distance, g.TextMatrix(premier, 6));
    }
    g.setTextMatrix(1, 6, distance);
    g.setTextMatrix(1, 5, vitesse);
}

void AppliquerCorrection(GrilleConcurrents& grille, int ligne, const QString& resultat) {
    if (resultat.isEmpty()) return;
    if (resultat == u"Hors Course" || resultat == u"Abandon") {
        grille.setTextMatrix(ligne, 6, resultat);
        grille.setTextMatrix(ligne, 2, QString());
    } else if (!ToursDansLesLimites(resultat)) {
        AfficherMessage(QStringLiteral("Correction"), Boutons::Ok | Boutons::Exclamation,
                        QStringLiteral("Le nombre de tours « %1 » doit être compris entre 0 et "
                                       "%2 : la correction n'est pas faite.")
                            .arg(resultat)
                            .arg(ToursMaximum));
    } else {
        grille.setTextMatrix(ligne, 5, resultat);
    }
}
