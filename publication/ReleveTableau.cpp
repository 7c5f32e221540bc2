#include "publication/ReleveTableau.h"
#include "timing/Nombres.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <QHash>
#include <algorithm>
#include <utility>

namespace {

const QString Zero = QStringLiteral("00:00:00");
// Le temps total d'un concurrent qui n'a encore aucun passage.
const QString SansPassage = QStringLiteral("00:59:59.999");

bool EstUnTemps(const QString& t) {
    return t.size() >= 12 && t[2] == u':' && t[5] == u':';
}

QString StatutDe(const QString& colonne6) {
    if (colonne6 == u"Abandon") return QStringLiteral("Retired");
    if (colonne6 == u"Hors Course") return QStringLiteral("Excluded");
    return {};
}

// Une chaîne du protocole : entre guillemets, sans guillemet, virgule ni fin de ligne dedans (les
// lecteurs simples coupent aux virgules).
QString Chaine(const QString& s) {
    QString t = s;
    for (QChar& c : t) {
        if (c == u'"')
            c = u'\'';
        else if (c == u',' || c.unicode() < 0x20)
            c = u' ';
    }
    return u'"' + t.simplified() + u'"';
}

QString Total(int64_t ms) {
    return ms < 0 ? SansPassage : TempsProtocole(ms);
}

QString LigneA(const ConcurrentReleve& c) {
    return QStringLiteral("$A,%1,%2,%3,\"\",%4,%5,0\r\n")
        .arg(Chaine(c.ident), Chaine(c.dossard))
        .arg(c.transpondeur)
        .arg(Chaine(c.nom), Chaine(c.statut));
}

QString LigneCOMP(const ConcurrentReleve& c) {
    return QStringLiteral("$COMP,%1,%2,0,\"\",%3,%4,\"\"\r\n")
        .arg(Chaine(c.ident), Chaine(c.dossard), Chaine(c.nom), Chaine(c.statut));
}

QString LigneG(const ConcurrentReleve& c) {
    // Sans passage ni tour : le nombre de tours reste vide.
    const QString tours = c.totalMs < 0 && c.tours == 0 ? QString() : QString::number(c.tours);
    return QStringLiteral("$G,%1,%2,%3,\"%4\"\r\n")
        .arg(c.place)
        .arg(Chaine(c.ident), tours, Total(c.totalMs));
}

QString LigneH(const ConcurrentReleve& c) {
    return QStringLiteral("$H,%1,%2,%3,\"%4\"\r\n")
        .arg(c.placeMeilleur)
        .arg(Chaine(c.ident))
        .arg(c.tourMeilleur)
        .arg(TempsProtocole(c.meilleurMs));
}

// Le meilleur tour d'une ligne, selon la comparaison de la page des résultats (textes à la même
// forme) ; le premier tour qui l'atteint.
void MeilleurTour(const GrilleConcurrents& g, int r, ConcurrentReleve& c) {
    const QString* meilleur = nullptr;
    for (int k = 1; 2 * k + 6 < g.Cols(); ++k) {
        const QString& t = g.TextMatrix(r, 2 * k + 6);
        if (!t.isEmpty() && (!meilleur || t < *meilleur)) {
            meilleur = &t;
            c.tourMeilleur = k;
        }
    }
    c.meilleurMs = meilleur ? MillisecondesDe(*meilleur) : -1;
    if (!meilleur) c.tourMeilleur = 0;
}

} // namespace

QString TempsProtocole(int64_t ms) {
    ms = std::max<int64_t>(0, ms);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QChar(u'0'))
        .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
        .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
        .arg(ms % 1000, 3, 10, QChar(u'0'));
}

ReleveCourse Relever(const Programme& prog, int n, const ReleveCourse* avant) {
    ReleveCourse r;
    r.numero = n;
    r.publiee = n >= 1 && n <= 4 && !prog.CheminClasseur[size_t(n)].isEmpty();
    if (!r.publiee) return r;
    const Course& course = prog.course(n);
    const GrilleConcurrents& g = course.MSFlexGrid;
    r.nom = prog.NomCourse[size_t(n)];
    r.longueur = QString::number(LectureDecimale(course.L_TailleCircuitA.Caption), 'f', 3);
    r.etat = course.etat();
    r.heureDebut = course.L_HeureDebut.Caption;
    r.toursRestants = std::clamp(int(LectureSouple(course.L_Toursfait.Caption)), 0, 9999);
    // Au drapeau ou au temps, les tableaux montrent ce que le panneau annonce : tours du meneur
    // (prévus à son allure au temps), temps restant, drapeau.
    if (course.Regle.avecDrapeau()) {
        const AnnonceArrivee& a = course.Annonce;
        if (a.toursRestants) r.toursRestants = std::clamp(*a.toursRestants, 0, 9999);
        if (a.tempsRestantMs) r.tempsRestant = TexteTempsDeCourse(*a.tempsRestantMs).left(8);
        r.drapeauTombe = course.Arrivee.drapeau.has_value();
        if (r.drapeauTombe) r.toursRestants = 0;
    }
    r.duree = course.L_Duree.Caption.left(8);
    if (r.duree.size() != 8) r.duree = Zero;

    QHash<QString, const ConcurrentReleve*> precedents;
    if (avant)
        for (const ConcurrentReleve& c : avant->concurrents)
            precedents.insert(c.ident, &c);

    // L'ordre du tableau tel que son tri le donnerait à cet instant (clé de la colonne 1), comme
    // la page des résultats.
    std::vector<int> ordre;
    for (int l = 2; l < g.Rows(); ++l)
        if (!g.TextMatrix(l, 3).isEmpty()) ordre.push_back(l);
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](int a, int b) { return g.TextMatrix(a, 1) < g.TextMatrix(b, 1); });
    // Un dossard répété : le second devient "12/2"... dans l'ordre des noms et des codes, qui ne
    // bouge pas avec les places.
    QHash<QString, std::vector<int>> parDossard;
    for (int l : ordre)
        parDossard[g.TextMatrix(l, 3)].push_back(l);
    QHash<int, QString> idents;
    for (auto it = parDossard.begin(); it != parDossard.end(); ++it) {
        std::vector<int>& lignes = it.value();
        if (lignes.size() < 2) continue;
        std::stable_sort(lignes.begin(), lignes.end(), [&](int a, int b) {
            return std::pair(g.TextMatrix(a, 4), g.TextMatrix(a, 2)) <
                   std::pair(g.TextMatrix(b, 4), g.TextMatrix(b, 2));
        });
        for (size_t k = 1; k < lignes.size(); ++k)
            idents.insert(lignes[k], it.key() + u'/' + QString::number(k + 1));
    }
    r.concurrents.reserve(ordre.size());
    for (int l : ordre) {
        ConcurrentReleve c;
        c.dossard = g.TextMatrix(l, 3);
        c.ident = idents.value(l, c.dossard);
        c.nom = g.TextMatrix(l, 4);
        c.transpondeur = g.TextMatrix(l, 2).toLongLong();
        c.tours = std::max(0, int(LectureSouple(g.TextMatrix(l, 5))));
        c.colonne6 = g.TextMatrix(l, 6);
        c.statut = StatutDe(c.colonne6);
        c.place = int(r.concurrents.size()) + 1;
        if (EstUnTemps(c.colonne6)) {
            c.totalMs = MillisecondesDe(c.colonne6);
        } else if (!c.statut.isEmpty()) {
            // Le statut a pris la place du dernier passage : la somme des tours le redonne.
            int64_t somme = 0;
            for (int k = 1; k <= c.tours; ++k)
                somme += MillisecondesDe(g.TextMatrix(l, 2 * k + 6));
            c.totalMs = c.tours > 0 ? somme : -1;
        }
        const ConcurrentReleve* p = precedents.value(c.ident);
        if (p && p->tours == c.tours && p->colonne6 == c.colonne6) {
            c.meilleurMs = p->meilleurMs;
            c.tourMeilleur = p->tourMeilleur;
        } else {
            MeilleurTour(g, l, c);
        }
        // Le dernier passage a changé : un passage par tour compté depuis, du plus ancien au plus
        // récent, chacun avec son temps depuis le départ ; au moins un, même quand une correction
        // des tours est tombée dans le même relevé.
        if (p && c.colonne6 != p->colonne6 && EstUnTemps(c.colonne6) && c.tours > 0) {
            int64_t total = c.totalMs;
            for (int k = c.tours; k > std::min(p->tours, c.tours - 1) && k > 0; --k) {
                const QString& t = g.TextMatrix(l, 2 * k + 6);
                // Un tour ajouté par une correction n'a pas de temps : pas un passage.
                if (t.isEmpty()) break;
                const int64_t tour = MillisecondesDe(t);
                c.passages.push_back({k, tour, total});
                total -= tour;
            }
            std::reverse(c.passages.begin(), c.passages.end());
        }
        r.concurrents.push_back(std::move(c));
    }
    // Le rang au meilleur tour : le plus court d'abord, à égalité la meilleure place.
    std::vector<ConcurrentReleve*> parMeilleur;
    for (ConcurrentReleve& c : r.concurrents)
        if (c.meilleurMs >= 0) parMeilleur.push_back(&c);
    std::stable_sort(parMeilleur.begin(), parMeilleur.end(),
                     [](const ConcurrentReleve* a, const ConcurrentReleve* b) {
                         return a->meilleurMs < b->meilleurMs;
                     });
    for (size_t k = 0; k < parMeilleur.size(); ++k)
        parMeilleur[k]->placeMeilleur = int(k) + 1;
    return r;
}

QString Drapeau(const ReleveCourse& r) {
    switch (r.etat) {
    case EtatCourse::EnMarche:
        return r.drapeauTombe ? QStringLiteral("Finish") : QStringLiteral("Green ");
    case EtatCourse::Suspendue:
        return QStringLiteral("Red   ");
    case EtatCourse::Arretee:
        break;
    }
    return r.publiee && !r.heureDebut.isEmpty() && r.heureDebut != Zero ? QStringLiteral("Finish")
                                                                        : QStringLiteral("      ");
}

QString TexteInit(const QDateTime& maintenant) {
    static const char* const Mois[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    const QTime h = maintenant.time();
    const QDate d = maintenant.date();
    return QStringLiteral("$I,\"%1\",\"%2 %3 %4\"\r\n")
        .arg(TempsProtocole(h.msecsSinceStartOfDay()))
        .arg(d.day())
        .arg(QLatin1String(Mois[d.month() - 1]))
        .arg(d.year() % 100, 2, 10, QChar(u'0'));
}

QString TexteBattement(const ReleveCourse& r, const QString& heureDuJour) {
    return QStringLiteral("$F,%1,\"%2\",\"%3\",\"%4\",\"%5\"\r\n")
        .arg(r.toursRestants)
        .arg(r.tempsRestant, heureDuJour, r.duree, Drapeau(r));
}

QString TexteComplet(const ReleveCourse& r, const QString& circuit, const QString& heureDuJour) {
    if (!r.publiee) return {};
    QString t;
    t.reserve(int(r.concurrents.size()) * 200 + 300);
    t += QStringLiteral("$B,%1,%2\r\n").arg(r.numero).arg(Chaine(r.nom));
    t += QStringLiteral("$E,\"TRACKNAME\",%1\r\n").arg(Chaine(circuit.isEmpty() ? r.nom : circuit));
    t += QStringLiteral("$E,\"TRACKLENGTH\",\"%1\"\r\n").arg(r.longueur);
    for (const ConcurrentReleve& c : r.concurrents)
        t += LigneA(c) + LigneCOMP(c);
    for (const ConcurrentReleve& c : r.concurrents)
        t += LigneG(c);
    std::vector<const ConcurrentReleve*> parMeilleur;
    for (const ConcurrentReleve& c : r.concurrents)
        if (c.placeMeilleur > 0) parMeilleur.push_back(&c);
    std::sort(parMeilleur.begin(), parMeilleur.end(),
              [](auto a, auto b) { return a->placeMeilleur < b->placeMeilleur; });
    for (const ConcurrentReleve* c : parMeilleur)
        t += LigneH(*c);
    t += TexteBattement(r, heureDuJour);
    return t;
}

QString TexteChangements(const ReleveCourse& avant, const ReleveCourse& apres,
                         const QString& heureDuJour, bool& reinitialiser) {
    reinitialiser = false;
    if (avant.publiee != apres.publiee || avant.nom != apres.nom ||
        avant.concurrents.size() != apres.concurrents.size() ||
        (avant.heureDebut != apres.heureDebut && apres.heureDebut == Zero)) {
        reinitialiser = apres.publiee || avant.publiee;
        return {};
    }
    QHash<QString, const ConcurrentReleve*> precedents;
    for (const ConcurrentReleve& c : avant.concurrents)
        precedents.insert(c.ident, &c);
    for (const ConcurrentReleve& c : apres.concurrents) {
        const ConcurrentReleve* p = precedents.value(c.ident);
        // D'autres inscrits, ou des tours effacés (remise à zéro, récupération) : la course
        // repart de rien chez les tableaux.
        if (!p || p->nom != c.nom || (c.tours < p->tours && c.totalMs < 0 && p->totalMs >= 0)) {
            reinitialiser = true;
            return {};
        }
    }

    QString t;
    // Les passages dans l'ordre où ils ont eu lieu.
    std::vector<std::pair<const ConcurrentReleve*, const PassageReleve*>> passages;
    for (const ConcurrentReleve& c : apres.concurrents)
        for (const PassageReleve& p : c.passages)
            passages.emplace_back(&c, &p);
    std::stable_sort(passages.begin(), passages.end(), [](const auto& a, const auto& b) {
        return a.second->totalMs < b.second->totalMs;
    });
    for (const auto& [c, p] : passages)
        t += QStringLiteral("$J,%1,\"%2\",\"%3\"\r\n")
                 .arg(Chaine(c->ident), TempsProtocole(p->tourMs), TempsProtocole(p->totalMs));
    for (const ConcurrentReleve& c : apres.concurrents) {
        const ConcurrentReleve& p = *precedents.value(c.ident);
        if (c.statut != p.statut || c.transpondeur != p.transpondeur) t += LigneA(c) + LigneCOMP(c);
        // Tours changés sans passage : une correction de l'opérateur.
        if (c.tours != p.tours && c.passages.empty() && c.statut.isEmpty() && p.statut.isEmpty())
            t += QStringLiteral("$COR,%1,%2,%3,\"%4\",\"+00:00:00.000\"\r\n")
                     .arg(Chaine(c.ident), Chaine(c.dossard))
                     .arg(c.tours)
                     .arg(Total(c.totalMs));
    }
    for (const ConcurrentReleve& c : apres.concurrents) {
        const ConcurrentReleve& p = *precedents.value(c.ident);
        if (c.place != p.place || c.tours != p.tours || c.totalMs != p.totalMs) t += LigneG(c);
    }
    std::vector<const ConcurrentReleve*> meilleurs;
    for (const ConcurrentReleve& c : apres.concurrents) {
        const ConcurrentReleve& p = *precedents.value(c.ident);
        if (c.placeMeilleur > 0 &&
            (c.placeMeilleur != p.placeMeilleur || c.meilleurMs != p.meilleurMs ||
             c.tourMeilleur != p.tourMeilleur))
            meilleurs.push_back(&c);
    }
    std::sort(meilleurs.begin(), meilleurs.end(),
              [](auto a, auto b) { return a->placeMeilleur < b->placeMeilleur; });
    for (const ConcurrentReleve* c : meilleurs)
        t += LigneH(*c);
    if (Drapeau(avant) != Drapeau(apres) || avant.toursRestants != apres.toursRestants)
        t += TexteBattement(apres, heureDuJour);
    return t;
}
