#include "timing/Temps.h"
#include "base/Erreur.h"
#include "base/TexteHeure.h"
#include "timing/Nombres.h"
#include <cmath>
#include <limits>

namespace {

struct Champs {
    int h, m, s, ms;
};

int lireChamp(QStringView t, int position, int longueur) {
    if (position > t.size()) return 0;
    const QStringView champ = t.mid(position - 1).left(longueur);
    // Le cas de chaque temps du tableau, des chiffres seuls, se lit sans la conversion générale
    // (le classement en lit un par tour et par concurrent).
    int valeur = 0;
    bool chiffres = !champ.isEmpty();
    for (QChar ch : champ) {
        if (ch < u'0' || ch > u'9') {
            chiffres = false;
            break;
        }
        valeur = valeur * 10 + (ch.unicode() - u'0');
    }
    if (chiffres) return valeur;
    return static_cast<int>(std::nearbyint(LectureSouple(champ)));
}

Champs champsDe(QStringView t) {
    return {lireChamp(t, 1, 2), lireChamp(t, 4, 2), lireChamp(t, 7, 2), lireChamp(t, 10, 3)};
}

void normaliser(QString& t) {
    if (t.size() == 9)
        t += QStringLiteral(",000");
    else
        t = (t + QStringLiteral("000")).left(12);
}

// x - y champ par champ avec retenues ; heures modulo 24.
QString difference(const Champs& x, const Champs& y) {
    int retenue = 0;
    int ms = x.ms - y.ms;
    if (ms < 0) {
        ms += 1000;
        retenue = 1;
    }
    int s = x.s - (y.s + retenue);
    retenue = 0;
    if (s < 0) {
        s += 60;
        retenue = 1;
    }
    int m = x.m - (y.m + retenue);
    retenue = 0;
    if (m < 0) {
        m += 60;
        retenue = 1;
    }
    int h = x.h - (y.h + retenue);
    if (h < 0) h += 24;
    return TexteHeurePrecise(h, m, s, ms);
}

} // namespace

QString EcartTemps(QString& a, QString& b) {
    normaliser(a);
    normaliser(b);
    return difference(champsDe(b), champsDe(a));
}

QString SoustraireTemps(QString& a, QString& b) {
    normaliser(a);
    normaliser(b);
    return difference(champsDe(a), champsDe(b));
}

QString AjouterTemps(QString& a, QString& b) {
    normaliser(a);
    normaliser(b);
    const Champs x = champsDe(a), y = champsDe(b);
    int retenue = 0;
    int ms = x.ms + y.ms;
    if (ms > 999) {
        ms -= 1000;
        retenue = 1;
    }
    int s = x.s + y.s + retenue;
    retenue = 0;
    if (s > 59) {
        s -= 60;
        retenue = 1;
    }
    int m = x.m + y.m + retenue;
    retenue = 0;
    if (m > 59) {
        m -= 60;
        retenue = 1;
    }
    int h = x.h + y.h + retenue;
    if (h > 23) h -= 24;
    return TexteHeurePrecise(h, m, s, ms);
}

namespace {

// Un délai des réglages ajouté à l'heure : au-delà d'un entier (moins la place des champs de
// l'heure et de leur écriture), sa conversion et sa somme seraient indéfinies.
int delaiEntier(const QString& texte) {
    const double v = std::nearbyint(LectureStricte(texte));
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() - 1000))
        throw Erreur(QStringLiteral("Dépassement de capacité"));
    return static_cast<int>(v);
}

} // namespace

QString ProchaineEcheance(const QString& maintenant, const QString& mm, const QString& ss) {
    const Champs n = champsDe(maintenant);
    int h = n.h, m = n.m;
    int s = delaiEntier(ss) + n.s;
    if (s > 59) {
        s -= 60;
        m += 1;
    }
    int mn = delaiEntier(mm) + m;
    if (mn > 59) {
        mn -= 60;
        h += 1;
    }
    return TexteHeure(h, mn, s);
}

QString TempsMinimumTour(const QString& longueur, int16_t vitesse) {
    // Sans vitesse il n'y a pas de minimum : chaque passage compte, le chargement se termine.
    if (vitesse == 0) return QStringLiteral("00:00:00");
    const double t = LectureDecimale(longueur) * 60 / vitesse;
    // En minutes ; au-delà d'une journée (ou négatif) l'heure n'a plus de sens et ses champs ne
    // tiennent plus dans un entier.
    if (!(t >= 0 && t < 24 * 60))
        throw Erreur(QStringLiteral("La longueur du circuit « %1 » à %2 km/h ne donne pas un temps "
                                    "minimum de tour compris entre 0 et 24 heures")
                         .arg(longueur)
                         .arg(vitesse));
    const double entier = std::trunc(t);
    const int h = static_cast<int>(std::trunc(entier / 60));
    const int m = static_cast<int>(entier - 60 * std::trunc(entier / 60));
    const int s =
        static_cast<int>(std::trunc(std::trunc((ArrondiBancaire(t, 2) - entier) * 100) * 60 / 100));
    return TexteHeure(h, m, s);
}

QString CalculVitesse(const QString& distance, const QString& temps) {
    const Champs c = champsDe(temps);
    const long secondes = 3600L * c.h + 60L * c.m + c.s;
    if (secondes <= 0) return {};
    return NombreEnTexte(ArrondiBancaire(LectureDecimale(distance) / secondes * 3600, 3));
}

int64_t MillisecondesDe(QStringView temps) {
    const Champs c = champsDe(temps);
    return ((int64_t(c.h) * 60 + c.m) * 60 + c.s) * 1000 + c.ms;
}
