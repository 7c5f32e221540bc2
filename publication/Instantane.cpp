#include "publication/Instantane.h"
#include "timing/Nombres.h"
#include "timing/Passage.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>

namespace {

QString TexteEtat(const Course& c) {
    switch (c.etat()) {
    case EtatCourse::EnMarche:
        return QStringLiteral("En marche");
    case EtatCourse::Suspendue:
        return QStringLiteral("Suspendue");
    case EtatCourse::Arretee:
        break;
    }
    return QStringLiteral("Arrêtée");
}

QJsonArray EnTableau(const QStringList& l) {
    return QJsonArray::fromStringList(l);
}

QJsonObject EnteteJson(const InstantaneCourse& i) {
    QJsonObject o;
    o[QStringLiteral("course")] = i.numero;
    o[QStringLiteral("nom")] = i.nom;
    o[QStringLiteral("etat")] = i.etat;
    o[QStringLiteral("provisoire")] = i.provisoire;
    return o;
}

QJsonArray ChampsJson(const InstantaneCourse& i) {
    QJsonArray champs;
    for (const auto& [titre, valeur] : i.champs)
        champs.append(QJsonArray{titre, valeur});
    return champs;
}

// Un temps de passage (hh:mm:ss,mmm), pas vide, "00:00:00" ni un statut (Abandon, Hors Course).
bool EstUnTemps(const QString& t) {
    return t.size() >= 12 && t[2] == u':' && t[5] == u':';
}

// Les tours qui restent au premier : ceux du panneau aux tours ; au drapeau ou au temps, ceux que
// l'annonce prévoit, "Dernier tour" dès qu'il l'entame, "Drapeau" ensuite (le grand compteur de
// l'annonceur les montre tels quels).
QString resteAnnonce(const Course& c) {
    if (!c.Regle.avecDrapeau()) return c.L_Toursfait.Caption;
    const AnnonceArrivee& a = c.Annonce;
    if (a.drapeau) return QStringLiteral("Drapeau");
    if (a.dernierTour) return TexteDernierTour;
    return a.toursRestants ? QString::number(*a.toursRestants) : c.L_Toursfait.Caption;
}

} // namespace

const QStringList& EntetesPubliees() {
    static const QStringList Entetes = {
        QStringLiteral("Place"),          QStringLiteral("Dossards"),
        QStringLiteral("Nom du coureur"), QStringLiteral("Tours fait"),
        QStringLiteral("Temps"),          QStringLiteral("Écart"),
        QStringLiteral("Dernier tour"),   QStringLiteral("Meilleur tour"),
        QStringLiteral("Reste"),          QStringLiteral("Statut")};
    return Entetes;
}

bool CoursePubliee(const Programme& prog, int n) {
    return n >= 1 && n <= 4 && !prog.CheminClasseur[size_t(n)].isEmpty();
}

InstantaneCourse Photographier(const Programme& prog, int n) {
    InstantaneCourse i;
    i.numero = n;
    if (!CoursePubliee(prog, n)) return i;
    const Course& c = prog.course(n);
    const GrilleConcurrents& g = c.MSFlexGrid;
    i.nom = prog.NomCourse[size_t(n)];
    i.etat = TexteEtat(c);
    i.provisoire = c.enCours();
    const Champ& minimum = c.L_MinimumB.Visible ? c.L_MinimumB : c.L_MinimumA;
    i.champs = {
        {QStringLiteral("A faire"), c.L_NbrTours.Caption},
        {QStringLiteral("Reste"), resteAnnonce(c)},
        {QStringLiteral("Début"), c.L_HeureDebut.Caption},
        {QStringLiteral("Durée"), c.L_Duree.Caption},
        {QStringLiteral("Meilleur"), c.L_Meilleur.Caption},
        {QStringLiteral("Minimum"), minimum.Caption},
        {QStringLiteral("Temp tour"), c.L_Ecart.Caption},
        {QStringLiteral("Vitesse"), g.TextMatrix(1, 5)},
        {QStringLiteral("Distance"), g.TextMatrix(1, 6)},
        {QStringLiteral("Arrivée"), c.Regle.texte()},
        {QStringLiteral("Drapeau"),
         c.Arrivee.drapeau ? TexteTempsDeCourse(*c.Arrivee.drapeau) : QString()},
        {QStringLiteral("Annonce"), c.Annonce.texte()},
    };
    i.circuits = QStringLiteral("circuit 1 : %1 tour(s) de %2 km ; circuit 2 : %3 tour(s) de %4 km")
                     .arg(c.L_NbrTourCircuitA.Caption, c.L_TailleCircuitA.Caption,
                          c.L_NbrTourCircuitB.Caption, c.L_TailleCircuitB.Caption);
    i.entetes = EntetesPubliees();
    const int aFaire = int(LectureSouple(c.L_NbrTours.Caption));
    // Le premier : le plus de tours, puis le dernier passage le plus tôt (les temps se comparent
    // comme textes, à la même forme).
    int premier = -1;
    int toursPremier = 0;
    for (int r = 2; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 3).isEmpty() || !EstUnTemps(g.TextMatrix(r, 6))) continue;
        const int t = int(LectureSouple(g.TextMatrix(r, 5)));
        if (premier < 0 || t > toursPremier ||
            (t == toursPremier && g.TextMatrix(r, 6) < g.TextMatrix(premier, 6))) {
            premier = r;
            toursPremier = t;
        }
    }
    // Les lignes dans l'ordre du classement que donnerait le tri du tableau à cet instant (sa
    // clé : le plus de tours, puis le passage le plus tôt), places suivies : entre deux tris du
    // programme, la page ne montre pas un concurrent à deux tours derrière un autre à un tour.
    std::vector<int> ordre;
    for (int r = 2; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 3).isEmpty()) ordre.push_back(r);
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](int a, int b) { return g.TextMatrix(a, 1) < g.TextMatrix(b, 1); });
    int place = 0;
    int partants = 0;
    std::map<QString, int> parStatut;
    for (int r : ordre) {
        const QString statut = StatutConcurrent(c, r);
        if (!statut.isEmpty()) {
            ++partants;
            ++parStatut[statut];
        }
        const int tours = int(LectureSouple(g.TextMatrix(r, 5)));
        QString temps = g.TextMatrix(r, 6);
        QString ecart;
        if (premier >= 0 && EstUnTemps(temps)) {
            if (tours < toursPremier)
                ecart = QStringLiteral("-%1 tour%2")
                            .arg(toursPremier - tours)
                            .arg(toursPremier - tours > 1 ? QStringLiteral("s") : QString());
            else if (r != premier) {
                QString tempsPremier = g.TextMatrix(premier, 6);
                ecart = u'+' + EcartTemps(tempsPremier, temps);
            }
        }
        // Le meilleur tour selon la comparaison de l'enregistrement des passages.
        QString meilleur;
        for (int k = 1; 2 * k + 6 < g.Cols(); ++k) {
            const QString& t = g.TextMatrix(r, 2 * k + 6);
            if (!t.isEmpty() && (meilleur.isEmpty() || t < meilleur)) meilleur = t;
        }
        const QString dernier = tours >= 1 ? g.TextMatrix(r, 2 * tours + 6) : QString();
        i.lignes.push_back({QString::number(++place), g.TextMatrix(r, 3), g.TextMatrix(r, 4),
                            g.TextMatrix(r, 5), temps, ecart, dernier, meilleur,
                            // Arrivé au drapeau : il ne lui reste rien, quels que soient ses
                            // tours.
                            c.Regle.avecDrapeau() && statut == TexteArrive
                                ? QString()
                                : QString::number(std::max(0, aFaire - tours)),
                            statut});
    }
    QStringList bilan{QStringLiteral("Partants : %1").arg(partants)};
    for (const QString& s : {TexteArrive, TexteEnCourse, TexteNonArrive, QStringLiteral("Abandon"),
                             QStringLiteral("Hors Course")})
        if (parStatut[s] > 0 || s == TexteArrive)
            bilan << QStringLiteral("%1 : %2")
                         .arg(s == TexteArrive ? QStringLiteral("Arrivés") : s)
                         .arg(parStatut[s]);
    i.bilan = bilan.join(QStringLiteral("    "));
    return i;
}

QByteArray JsonComplet(const InstantaneCourse& i) {
    QJsonObject o = EnteteJson(i);
    o[QStringLiteral("complet")] = true;
    o[QStringLiteral("champs")] = ChampsJson(i);
    o[QStringLiteral("entetes")] = EnTableau(i.entetes);
    QJsonArray lignes;
    for (const QStringList& l : i.lignes)
        lignes.append(EnTableau(l));
    o[QStringLiteral("lignes")] = lignes;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray JsonDifference(const InstantaneCourse& avant, const InstantaneCourse& apres,
                          bool* complet) {
    const bool entiere = avant.entetes != apres.entetes ||
                         avant.lignes.size() != apres.lignes.size() ||
                         avant.champs.size() != apres.champs.size() || avant.numero != apres.numero;
    if (complet) *complet = entiere;
    if (entiere) return JsonComplet(apres);
    QJsonObject o = EnteteJson(apres);
    bool change =
        avant.nom != apres.nom || avant.etat != apres.etat || avant.provisoire != apres.provisoire;
    QJsonObject champs;
    for (size_t k = 0; k < apres.champs.size(); ++k)
        if (avant.champs[k] != apres.champs[k]) champs[QString::number(k)] = apres.champs[k].second;
    QJsonObject lignes;
    for (size_t r = 0; r < apres.lignes.size(); ++r)
        if (avant.lignes[r] != apres.lignes[r])
            lignes[QString::number(r)] = EnTableau(apres.lignes[r]);
    if (!champs.isEmpty()) o[QStringLiteral("champs")] = champs;
    if (!lignes.isEmpty()) o[QStringLiteral("lignes")] = lignes;
    change = change || !champs.isEmpty() || !lignes.isEmpty();
    return change ? QJsonDocument(o).toJson(QJsonDocument::Compact) : QByteArray();
}

void SuivreCourses(Programme& prog, QObject* contexte, const std::function<void(int)>& marquer) {
    for (int n = 1; n <= 4; ++n) {
        Course& c = prog.course(n);
        const auto marquerN = [marquer, n] { marquer(n); };
        QObject::connect(&c, &Course::modifie, contexte, marquerN);
        GrilleConcurrents* g = &c.MSFlexGrid;
        QObject::connect(g, &QAbstractItemModel::dataChanged, contexte, marquerN);
        QObject::connect(g, &QAbstractItemModel::layoutChanged, contexte, marquerN);
        QObject::connect(g, &QAbstractItemModel::modelReset, contexte, marquerN);
        QObject::connect(g, &QAbstractItemModel::rowsInserted, contexte, marquerN);
        QObject::connect(g, &QAbstractItemModel::rowsRemoved, contexte, marquerN);
        QObject::connect(g, &QAbstractItemModel::columnsInserted, contexte, marquerN);
        QObject::connect(g, &QAbstractItemModel::columnsRemoved, contexte, marquerN);
    }
}
