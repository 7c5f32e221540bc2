#include "workbooks/Classeurs.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "base/TexteHeure.h"
#include "timing/Classement.h"
#include "timing/Nombres.h"
#include "timing/Temps.h"
#include "workbooks/MesureTexte.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QString TitreProgramme = QStringLiteral("Vivozorozozuv");

// Colonnes lues dans une ligne d'inscrit de "Emarg" (A à L).
constexpr int ColDossard = 0, ColNom = 1, ColExclusion = 7, ColTours = 10, ColCode = 11;
constexpr int LargeurInscrit = 12;
// L'actualisation parcourt toujours les lignes 7 à 196 ; l'enregistrement passe par le tableau.
constexpr int InscritsActualises = 190;
constexpr int DerniereLigneTableau = 190;

void montrerPanne(const Erreur& e) {
    AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Information, e.description() + " !");
}

// La barre montrée au début d'une action, dans l'ordre où ses bornes sont posées.
void montrerBarre(Progression& barre, int maximum) {
    barre.setVisible(true);
    barre.setMax(maximum);
    barre.setMin(0);
    barre.setValue(1);
}

void ceder() {
    QCoreApplication::processEvents();
}

QString codeTranspondeur(const QString& texte) {
    return (QStringLiteral("000000") + texte).right(6);
}

bool qualifie(const std::vector<ValeurCellule>& inscrit) {
    return TexteDe(inscrit[ColCode]).size() > 1 && inscrit[ColExclusion].estVide();
}

// Pourquoi un inscrit de "Emarg" n'entre pas au tableau : son dossard, son nom et la raison.
QString raisonHorsTableau(const std::vector<ValeurCellule>& inscrit) {
    const QString code = TexteDe(inscrit[ColCode]);
    const QString raison =
        !inscrit[ColExclusion].estVide() ? QStringLiteral("exclu (colonne H)")
        : code.isEmpty()
            ? QStringLiteral("sans code de transpondeur (colonne L)")
            : QStringLiteral("code de transpondeur « %1 » trop court (colonne L)").arg(code);
    return QStringLiteral("- dossard %1 (%2) : %3")
        .arg(TexteDe(inscrit[ColDossard]), TexteDe(inscrit[ColNom]), raison);
}

// Dossard : sa valeur numérique, comme les formules du classeur la comptent (vide = 0) ; un texte
// non numérique est refusé.
double valeurDossard(const ValeurCellule& v, int ligneFeuille) {
    double d = 0;
    if (!LireNombre(v, d))
        throw Erreur(QStringLiteral("Le dossard « %1 » de la ligne %2 de la feuille « Emarg » "
                                    "n'est pas un nombre")
                         .arg(TexteDe(v))
                         .arg(ligneFeuille));
    return d;
}

double nombreDeTours(const ValeurCellule& v, const QString& cellule) {
    double n = 0;
    if (!LireNombre(v, n))
        throw Erreur(QStringLiteral("Le nombre de tours de la cellule %1 de la feuille "
                                    "« Renseignements » n'est pas un nombre : « %2 »")
                         .arg(cellule, TexteDe(v)));
    // Chaque circuit à part : deux nombres énormes de signes contraires feraient un total admis.
    if (!(n >= 0 && n <= ToursMaximum))
        throw Erreur(QStringLiteral("Le nombre de tours de la cellule %1 de la feuille "
                                    "« Renseignements » doit être compris entre 0 et %2 : « %3 »")
                         .arg(cellule)
                         .arg(ToursMaximum)
                         .arg(TexteDe(v)));
    return n;
}

// Les tours déjà faits d'un inscrit, écrits tels quels dans le tableau : hors des limites, ils
// deviendraient un numéro de colonne indéfini au premier passage.
void verifierToursInscrit(const ValeurCellule& v, int ligneFeuille) {
    if (!ToursDansLesLimites(TexteDe(v)))
        throw Erreur(QStringLiteral("Le nombre de tours « %1 » de la ligne %2 de la feuille "
                                    "« Emarg » doit être compris entre 0 et %3")
                         .arg(TexteDe(v))
                         .arg(ligneFeuille)
                         .arg(ToursMaximum));
}

// Étapes communes au chargement et à l'actualisation : paramètres de la course, temps minimums,
// feuille "Emarg" activée, nombre d'inscrits, barre montrée, "Emarg" déprotégée. Rien n'est encore
// écrit dans la course : une erreur ou un classeur refusé la laisse telle qu'elle était.
struct Preparation {
    std::unique_ptr<Classeur> classeur;
    Feuille* emarg = nullptr;
    int inscrits = 0;
    QString nbrTours, toursA, tailleA, toursB, tailleB, minimumA, minimumB;
    // Les cellules de la règle d'arrivée (C21 à C25), lues au chargement seulement : une
    // actualisation en cours de course ne la change pas.
    QString regle, duree, toursApres, delai, cloture;
};

// Une durée du classeur : le texte "hh:mm:ss", ou une heure que le tableur garde en fraction de
// jour.
QString texteDuree(const ValeurCellule& v) {
    if (v.genre != ValeurCellule::Nombre) return TexteDe(v).trimmed();
    const int64_t s = static_cast<int64_t>(std::llround(v.nombre * 86400));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar(u'0'))
        .arg(s / 60 % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

Preparation preparer(Progression& barre, const QString& chemin, Tableur& tableur) {
    Preparation p;
    p.classeur = tableur.Ouvrir(chemin);
    Feuille& renseignements = p.classeur->feuille(FeuilleRenseignements);
    const BlocCellules c = renseignements.Lire(16, 3, 19, 3);
    const double toursA = nombreDeTours(c[0][0], QStringLiteral("C16"));
    const double toursB = nombreDeTours(c[2][0], QStringLiteral("C18"));
    // La règle d'arrivée : cellules facultatives C21 à C25 ; un classeur qui ne les a pas court
    // aux tours.
    const BlocCellules a = renseignements.Lire(21, 3, 25, 3);
    p.regle = TexteDe(a[0][0]);
    p.duree = texteDuree(a[1][0]);
    p.toursApres = TexteDe(a[2][0]);
    p.delai = texteDuree(a[3][0]);
    p.cloture = TexteDe(a[4][0]);
    const double total = toursA + toursB;
    // Au-delà, le tableau (2 colonnes par tour) et les clés de classement n'ont plus de sens.
    if (total < 0 || total > 999)
        throw Erreur(QStringLiteral("Le nombre de tours de la course (%1) doit être compris "
                                    "entre 0 et 999")
                         .arg(NombreEnTexte(total)));
    const double vitesse = std::nearbyint(LectureDecimale(parametres().VitesseMoyenne));
    if (vitesse < std::numeric_limits<int16_t>::min() ||
        vitesse > std::numeric_limits<int16_t>::max())
        throw Erreur(QStringLiteral("Dépassement de capacité : vitesse moyenne « %1 »")
                         .arg(parametres().VitesseMoyenne));

    p.emarg = &p.classeur->feuille(FeuilleEmarg);
    p.emarg->Activer();
    const int lignes = p.emarg->LignesUtilisees();
    if (lignes > std::numeric_limits<int16_t>::max())
        throw Erreur(QStringLiteral("Dépassement de capacité : %1 lignes dans la feuille « Emarg »")
                         .arg(lignes));
    p.inscrits = lignes - 7;
    p.emarg->Deproteger();

    const auto v = static_cast<int16_t>(vitesse);
    p.nbrTours = NombreEnTexte(total);
    p.toursA = TexteDe(c[0][0]);
    p.tailleA = TexteDe(c[1][0]);
    p.toursB = TexteDe(c[2][0]);
    p.tailleB = TexteDe(c[3][0]);
    p.minimumA = TempsMinimumTour(p.tailleA, v);
    p.minimumB = TempsMinimumTour(p.tailleB, v);

    montrerBarre(barre, p.inscrits);
    return p;
}

void poserParametres(Course& course, const Preparation& p) {
    course.L_NbrTours.Caption = p.nbrTours;
    course.L_NbrTourCircuitA.Caption = p.toursA;
    course.L_TailleCircuitA.Caption = p.tailleA;
    course.L_NbrTourCircuitB.Caption = p.toursB;
    course.L_TailleCircuitB.Caption = p.tailleB;
    course.L_MinimumA.Caption = p.minimumA;
    course.L_MinimumB.Caption = p.minimumB;
}

void terminerEmarg(Preparation& p) {
    p.emarg->Proteger();
    p.classeur->Enregistrer();
    p.classeur->Fermer();
}

// Mise en page du tableau : taille, couleurs, alignements et en-têtes.
void disposerTableau(GrilleConcurrents& g, int inscrits, double nbrTours) {
    const int colonnes = static_cast<int>(std::nearbyint(2 * (nbrTours + 1) + 7));
    g.Effacer();
    g.setRows(inscrits + 2);
    g.setCols(colonnes);
    g.setFixedRows(2);
    g.setFixedCols(7);
    g.setBackColorFixed(Couleur::BleuClair);
    g.setForeColorFixed(Couleur::Noir);
    g.setBackColorSel(Couleur::Argent);
    g.setForeColorSel(Couleur::Noir);
    g.setForeColor(Couleur::Noir);
    for (int r = 0; r < g.Rows(); ++r)
        for (int c : {0, 3, 4, 5, 6})
            g.setCellAlignment(r, c, GrilleConcurrents::CentreCentre);

    QString format = QStringLiteral("Place|||Dossards|Nom du coureur|Tours fait|Temps|");
    for (int k = 1; k <= nbrTours + 1; ++k)
        format += QStringLiteral("-Place-|Tour ") + QString::number(k) + u'|';
    format.chop(1);
    g.setFormatString(format);
}

} // namespace

bool ChargerCourse(Course& course, Progression& barre, const QString& chemin, Tableur& tableur) {
    Preparation p;
    try {
        p = preparer(barre, chemin, tableur);
        const int n = std::max(p.inscrits, 0);
        const BlocCellules inscrits =
            n > 0 ? p.emarg->Lire(7, 1, 6 + n, LargeurInscrit) : BlocCellules{};
        // Le classeur est lu, vérifié et refermé avant de toucher à la course : un classeur qui
        // n'est pas celui d'une course laisse son tableau, ses champs et ses boutons tels quels.
        QString refus;
        // Pas de transpondeur à l'épreuve : aucun inscrit n'a de code. Un premier inscrit sans code
        // n'est qu'un inscrit laissé hors du tableau, nommé avec les autres.
        const bool sansTranspondeur =
            n > 0 && std::none_of(inscrits.cbegin(), inscrits.cend(), [](const auto& inscrit) {
                return TexteDe(inscrit[ColCode]).size() > 1;
            });
        if (n == 0) {
            refus = QStringLiteral("La feuille « Emarg » du classeur %1 n'a aucune ligne "
                                   "d'inscrit (elles commencent à la ligne 7).")
                        .arg(chemin);
        } else if (!sansTranspondeur) {
            try {
                for (int i = 1; i <= n; ++i) {
                    const auto& inscrit = inscrits[static_cast<size_t>(i - 1)];
                    valeurDossard(inscrit[ColDossard], i + 6);
                    if (qualifie(inscrit)) verifierToursInscrit(inscrit[ColTours], i + 6);
                }
            } catch (const Erreur& e) {
                refus = e.description() + QStringLiteral(" : la course n'est pas chargée.");
            }
        }
        RegleArrivee regle;
        if (refus.isEmpty()) {
            try {
                regle = RegleArrivee::depuisCellules(p.regle, p.duree, p.toursApres, p.delai,
                                                     p.cloture);
            } catch (const Erreur& e) {
                refus = e.description() + QStringLiteral(" : la course n'est pas chargée.");
            }
        }
        // Un chargement refusé n'écrit rien : le classeur est refermé tel qu'il était, octet pour
        // octet ("Emarg" n'a été déprotégée que dans le tableur).
        if (refus.isEmpty() && !sansTranspondeur) terminerEmarg(p);
        p.emarg = nullptr;
        p.classeur.reset();
        if (!refus.isEmpty()) {
            barre.setVisible(false);
            course.signalerChangement();
            AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Exclamation, refus);
            return false;
        }

        poserParametres(course, p);
        // La règle du classeur vaut pour une course chargée neuve ; une actualisation en cours de
        // course ne la change pas.
        course.Regle = regle;
        course.Arrivee = {};
        GrilleConcurrents& g = course.MSFlexGrid;
        // La vue redessine le tableau une fois rempli, pas à chaque cellule.
        const GrilleConcurrents::Lot lot(g);
        disposerTableau(g, n, LectureDecimale(course.L_NbrTours.Caption));
        const int colonnes = g.Cols();

        std::vector<int> largeur(static_cast<size_t>(colonnes), 50);
        for (int c = 0; c < colonnes; ++c) {
            for (int r : {0, 1}) {
                g.setCellBackColor(r, c, Couleur::Jaune);
                g.setCellFontBold(r, c, true);
            }
            const int w = LargeurTexteTwips(g.TextMatrix(0, c));
            largeur[static_cast<size_t>(c)] = w > 20 ? w + 200 : 50;
        }
        // La cellule courante reste la dernière mise en forme : ligne 1, dernière colonne.
        g.setRow(1);
        g.setCol(colonnes - 1);

        // Sans aucun transpondeur : le tableau garde sa mise en page et ses lignes vides, les
        // champs les paramètres du classeur.
        if (sansTranspondeur) {
            barre.setVisible(false);
            course.signalerChangement();
            AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Exclamation,
                            QStringLiteral("Il n'y a pas de transpondeurs affecté à l'épreuve : ") +
                                QStringLiteral("\r\n") + chemin);
            return false;
        }

        auto elargir = [&](int r, int c) {
            const int w = LargeurTexteTwips(g.TextMatrix(r, c));
            if (w > largeur[static_cast<size_t>(c)]) largeur[static_cast<size_t>(c)] = w + 200;
        };
        // Les inscrits retenus d'abord, dans l'ordre de la feuille et numérotés sans trou ; les
        // lignes des autres restent libres en bas, sans numéro, pour une actualisation.
        std::vector<int> ordre;
        for (int i = 1; i <= n; ++i)
            if (qualifie(inscrits[static_cast<size_t>(i - 1)])) ordre.push_back(i);
        const int retenus = static_cast<int>(ordre.size());
        for (int i = 1; i <= n; ++i)
            if (!qualifie(inscrits[static_cast<size_t>(i - 1)])) ordre.push_back(i);
        QStringList laisses;
        for (int k = 0; k < n; ++k) {
            const int i = ordre[static_cast<size_t>(k)];
            const auto& inscrit = inscrits[static_cast<size_t>(i - 1)];
            const int r = k + 2;
            g.setCellFontBold(r, 0, true);
            g.setCellBackColor(r, 0, Couleur::Jaune);
            g.setCellAlignment(r, 0, GrilleConcurrents::CentreCentre);
            const double dossard = valeurDossard(inscrit[ColDossard], i + 6);
            if (qualifie(inscrit)) {
                g.setTextMatrix(r, 0, QString::number(k + 1));
                g.setTextMatrix(r, 1, CleDossard(dossard + 1000));
                g.setTextMatrix(r, 2, codeTranspondeur(TexteDe(inscrit[ColCode])));
                g.setTextMatrix(r, 3, TexteDe(inscrit[ColDossard]));
                elargir(r, 3);
                g.setTextMatrix(r, 4, TexteDe(inscrit[ColNom]));
                elargir(r, 4);
                g.setTextMatrix(r, 5, TexteDe(inscrit[ColTours]));
            } else {
                g.setTextMatrix(r, 1, CleDossard(dossard + 2000));
                laisses << raisonHorsTableau(inscrit);
            }
            g.setCellForeColor(r, 5, Couleur::Rouge);
            g.setCellBackColor(r, 5, Couleur::Cyan);
            g.setCellForeColor(r, 6, Couleur::Bleu);
            g.setCellBackColor(r, 6, Couleur::Cyan);
            g.setRow(r);
            g.setCol(6);
            barre.setValue(barre.Value() + 1);
            course.signalerChangement();
            ceder();
        }
        for (int c = 0; c <= colonnes - 2; ++c) {
            g.setColWidth(c, largeur[static_cast<size_t>(c)] + (c > 4 && c % 2 == 0 ? 400 : 0));
            if (c != 4)
                for (int r = 0; r < g.Rows(); ++r)
                    g.setCellAlignment(r, c, GrilleConcurrents::CentreCentre);
        }
        barre.setVisible(false);
        course.signalerChangement();
        // Une seule fois, tous ensemble : qui n'est pas au tableau, et pourquoi.
        if (!laisses.isEmpty())
            AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Information,
                            QStringLiteral("%1 inscrit(s) sur %2 du classeur %3 ne sont pas dans "
                                           "le tableau de la course :\r\n")
                                    .arg(laisses.size())
                                    .arg(retenus + laisses.size())
                                    .arg(chemin) +
                                laisses.join(QStringLiteral("\r\n")));
        return true;
    } catch (const Erreur& e) {
        p.classeur.reset(); // fermé sans enregistrer : le classeur reste tel qu'il était
        barre.setVisible(false);
        course.signalerChangement();
        montrerPanne(e);
        return false;
    }
}

bool ActualiserConcurrents(Course& course, Progression& barre, const QString& chemin,
                           Tableur& tableur) {
    Preparation p;
    try {
        p = preparer(barre, chemin, tableur);
        const BlocCellules inscrits = p.emarg->Lire(7, 1, 6 + InscritsActualises, LargeurInscrit);
        // Les dossards des nouveaux venus avant tout changement : le tableau ne reste pas à moitié.
        for (int i = 1; i <= InscritsActualises; ++i) {
            const auto& inscrit = inscrits[static_cast<size_t>(i - 1)];
            if (qualifie(inscrit)) {
                valeurDossard(inscrit[ColDossard], i + 6);
                verifierToursInscrit(inscrit[ColTours], i + 6);
            }
        }
        // Refermé avant de toucher à la course : un enregistrement refusé la laisse telle quelle.
        terminerEmarg(p);
        p.emarg = nullptr;
        p.classeur.reset();

        poserParametres(course, p);
        GrilleConcurrents& g = course.MSFlexGrid;
        const GrilleConcurrents::Lot lot(g);
        const int derniere = std::min(DerniereLigneTableau, g.Rows() - 1);
        auto chercher = [&](const QString& dossard) {
            for (int t = 2; t <= derniere; ++t)
                if (g.TextMatrix(t, 3) == dossard) return t;
            return -1;
        };
        QStringList sansPlace;
        for (int i = 1; i <= InscritsActualises; ++i) {
            const auto& inscrit = inscrits[static_cast<size_t>(i - 1)];
            const QString dossard = TexteDe(inscrit[ColDossard]);
            if (qualifie(inscrit)) {
                const QString code = codeTranspondeur(TexteDe(inscrit[ColCode]));
                int t = chercher(dossard);
                if (t >= 0) {
                    g.setTextMatrix(t, 2, code);
                    g.setTextMatrix(t, 4, TexteDe(inscrit[ColNom]));
                    if (g.TextMatrix(t, 6).isEmpty())
                        g.setTextMatrix(t, 5, TexteDe(inscrit[ColTours]));
                } else if ((t = chercher(QString())) >= 0) {
                    g.setTextMatrix(t, 1,
                                    CleDossard(valeurDossard(inscrit[ColDossard], i + 6) + 1000));
                    g.setTextMatrix(t, 2, code);
                    g.setTextMatrix(t, 3, dossard);
                    g.setTextMatrix(t, 4, TexteDe(inscrit[ColNom]));
                    g.setTextMatrix(t, 5, TexteDe(inscrit[ColTours]));
                    // Une ligne libre n'a pas de numéro : le nouveau venu prend la place suivante
                    // jusqu'au prochain classement.
                    if (g.TextMatrix(t, 0).isEmpty()) {
                        int places = 0;
                        for (int r = 2; r < g.Rows(); ++r)
                            if (!g.TextMatrix(r, 0).isEmpty()) ++places;
                        g.setTextMatrix(t, 0, QString::number(places + 1));
                    }
                } else {
                    sansPlace.append(dossard);
                }
                if (t >= 0) {
                    const int w = LargeurTexteTwips(g.TextMatrix(t, 4));
                    if (w > g.ColWidth(4)) g.setColWidth(4, w + 200);
                }
            } else {
                const int t = chercher(dossard);
                if (t >= 0) {
                    for (int c = 1; c <= 4; ++c)
                        g.setTextMatrix(t, c, QString());
                    if (g.TextMatrix(t, 6).isEmpty()) g.setTextMatrix(t, 5, QString());
                }
            }
            barre.setValue(barre.Value() + 1);
            course.signalerChangement();
            ceder();
        }
        // "Reste" suit le tableau actualisé et les tours à faire relus du classeur.
        course.L_Toursfait.Caption = ToursRestantsDuTableau(course);
        barre.setVisible(false);
        course.signalerChangement();
        if (!sansPlace.isEmpty())
            AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Exclamation,
                            QStringLiteral("Le tableau n'a plus de ligne libre : dossards non "
                                           "ajoutés : %1")
                                .arg(sansPlace.join(QStringLiteral(", "))));
        return true;
    } catch (const Erreur& e) {
        p.classeur.reset();
        barre.setVisible(false);
        course.signalerChangement();
        montrerPanne(e);
        return false;
    }
}

QString FeuilleSuiteClassement(int s) {
    // La dernière feuille s'arrête au dernier tour possible (999), pas à 1000.
    return QStringLiteral("Classement_Tours_%1-%2")
        .arg(ToursParFeuilleClassement * s + 1)
        .arg(std::min(ToursParFeuilleClassement * (s + 1), ToursMaximum));
}

int FeuillesClassement(int colonnes) {
    const int tours = std::max(0, (colonnes - 7) / 2);
    return std::max(1, (tours + ToursParFeuilleClassement - 1) / ToursParFeuilleClassement);
}

namespace {

// Colonne de la durée de la course sur la ligne 3 de "Classement_Transpondeur" (L3), après les
// trois références F3, H3, J3.
constexpr int CelluleDuree = 12;

// La feuille s porte les colonnes 2 à 6 du tableau (le concurrent), puis ses colonnes
// 250 s + 7 à 250 s + 256 aux colonnes 7 à 256 de la feuille ; pour s = 0, c'est la colonne c du
// tableau en colonne c.
constexpr int DecalageSuite = 2 * ToursParFeuilleClassement;
constexpr int ColonnesConcurrent = 5;

// Cellules à partir de la colonne B qu'un tableau de K colonnes met dans la feuille s.
int largeurFeuille(int K, int s) {
    return std::min(K - 1, DecalageSuite * s + ColonnesFeuilleXls) - DecalageSuite * s - 1;
}

// Une ligne enregistrée (colonnes 2 à K - 1 du tableau) telle que la feuille s la porte.
QStringList cellulesFeuille(const QStringList& ligne, int K, int s) {
    if (ligne.isEmpty() || s == 0) return ligne.mid(0, largeurFeuille(K, s));
    return ligne.mid(0, ColonnesConcurrent) + ligne.mid(DecalageSuite * s + ColonnesConcurrent,
                                                        largeurFeuille(K, s) - ColonnesConcurrent);
}

// Vrai quand la ligne lue porte exactement ces textes (un texte vide : une cellule vide).
bool memesTextes(const std::vector<ValeurCellule>& lue, const QStringList& textes) {
    if (lue.size() != size_t(textes.size())) return false;
    for (size_t j = 0; j < lue.size(); ++j) {
        const ValeurCellule& v = lue[j];
        const QString& t = textes[qsizetype(j)];
        if (t.isEmpty() ? !v.estVide() : v.genre != ValeurCellule::Texte || v.texte != t)
            return false;
    }
    return true;
}

// Écrit les lignes du tableau dans la feuille s à partir de la ligne 4, puis vide les lignes
// qu'un tableau plus long y avait écrites plus bas : on les reconnaît à leur "Temps" (colonne F),
// toujours rempli dans une ligne enregistrée ; le reste est au modèle.
void ecrireLignes(Feuille& f, const QList<QStringList>& lignes, int R, int K, int s) {
    const int largeur = largeurFeuille(K, s);
    if (!lignes.isEmpty()) {
        QList<QStringList> cellules;
        cellules.reserve(lignes.size());
        for (const QStringList& l : lignes) {
            QStringList c = cellulesFeuille(l, K, s);
            while (c.size() < largeur)
                c.append(QString());
            cellules.append(c);
        }
        // Une longue course réécrirait à chaque sauvegarde ses feuilles de tours passés, qui n'ont
        // guère changé : seules les lignes de la première à la dernière qui diffèrent de ce que
        // la feuille porte sont réécrites (la lire coûte le quart de l'écrire), aucune quand elle
        // porte déjà exactement ces textes. Une course d'une seule feuille l'écrit toujours.
        qsizetype premiere = 0, derniere = cellules.size() - 1;
        if (FeuillesClassement(K) > 1) {
            const BlocCellules lues = f.Lire(4, 2, 3 + int(cellules.size()), largeur + 1);
            const auto differe = [&](qsizetype i) {
                return size_t(i) >= lues.size() || !memesTextes(lues[size_t(i)], cellules[i]);
            };
            while (premiere <= derniere && !differe(premiere))
                ++premiere;
            while (derniere >= premiere && !differe(derniere))
                --derniere;
        }
        if (premiere <= derniere)
            f.Ecrire(4 + int(premiere), 2, cellules.mid(premiere, derniere - premiere + 1));
    }
    const int premiereLibre = std::max(R, 2) + 2;
    const int derniere = f.DerniereLigneUtilisee();
    if (derniere < premiereLibre) return;
    const BlocCellules temps = f.Lire(premiereLibre, 6, derniere, 6);
    for (int i = 0; i < static_cast<int>(temps.size()); ++i) {
        if (temps[static_cast<size_t>(i)][0].estVide()) continue;
        int j = i;
        while (j + 1 < static_cast<int>(temps.size()) &&
               !temps[static_cast<size_t>(j + 1)][0].estVide())
            ++j;
        f.Effacer(premiereLibre + i, 2, premiereLibre + j, largeur + 1);
        i = j;
    }
}

// La feuille de suite s, créée par copie de "Classement_Transpondeur" quand elle manque. La copie
// porte le dernier enregistrement de la première feuille : ses références (F3, H3, J3) et ses
// lignes sont vidées, et l'en-tête de ses tours (ligne 2, comme celle du tableau) renuméroté.
Feuille& feuilleSuite(Classeur& classeur, int s) {
    const QString nom = FeuilleSuiteClassement(s);
    if (classeur.ContientFeuille(nom)) {
        Feuille& f = classeur.feuille(nom);
        f.Deproteger();
        return f;
    }
    Feuille& f = classeur.CopierFeuille(FeuilleClassement, nom,
                                        s == 1 ? FeuilleClassement : FeuilleSuiteClassement(s - 1));
    f.Deproteger();
    for (int c : {6, 8, 10, CelluleDuree})
        f.Effacer(3, c, 3, c);
    const int derniere = f.DerniereLigneUtilisee();
    if (derniere >= 4) f.Effacer(4, 2, derniere, ColonnesFeuilleXls);
    QStringList entete;
    for (int k = 1;
         k <= ToursParFeuilleClassement && ToursParFeuilleClassement * s + k <= ToursMaximum; ++k)
        entete << QStringLiteral("-Place-")
               << QStringLiteral("Tour ") + QString::number(ToursParFeuilleClassement * s + k);
    // Au-delà du dernier tour possible, l'en-tête copié de la première feuille est vidé.
    while (entete.size() < 2 * ToursParFeuilleClassement)
        entete << QString();
    f.Ecrire(2, 7, {entete});
    return f;
}

// L'horloge de la course, à côté de son tableau : une feuille à elle, que la récupération relit
// (un classeur qui ne l'a pas se récupère sans elle).
void ecrireHorloge(Classeur& classeur, const HorlogeCourse& horloge, const QString& arrivee) {
    if (horloge.vide() && !classeur.ContientFeuille(FeuilleHorloge)) return;
    Feuille& f = classeur.ContientFeuille(FeuilleHorloge)
                     ? classeur.feuille(FeuilleHorloge)
                     : classeur.AjouterFeuille(FeuilleHorloge, FeuilleClassement);
    f.Deproteger();
    f.Ecrire(1, 1,
             {{QStringLiteral("Horloge de la course : intervalles de marche sur l'horloge du "
                              "décodeur (époque:début-fin, en millisecondes). Ne pas modifier.")},
              {horloge.texte()}});
    // L'arrivée sous l'horloge : la règle en vigueur, le drapeau et les passages gardés.
    f.Ecrire(4, 1,
             {{QStringLiteral("Arrivée de la course : règle, drapeau (temps de course en "
                              "millisecondes), passages gardés après l'arrivée. Ne pas "
                              "modifier.")},
              {arrivee}});
    f.Proteger();
}

// Rien pour un classeur sans arrivée enregistrée : la course garde la règle de son chargement.
std::optional<std::pair<RegleArrivee, EtatArrivee>> lireArrivee(Classeur& classeur) {
    if (!classeur.ContientFeuille(FeuilleHorloge)) return std::nullopt;
    return EtatArrivee::lire(TexteDe(classeur.feuille(FeuilleHorloge).Valeur(5, 1)));
}

std::optional<HorlogeCourse> lireHorloge(Classeur& classeur) {
    if (!classeur.ContientFeuille(FeuilleHorloge)) return std::nullopt;
    return HorlogeCourse::lire(TexteDe(classeur.feuille(FeuilleHorloge).Valeur(2, 1)));
}

// Les séparateurs des temps du décodeur ("00:05:00'000", la clé "00:00'00\"000") deviennent ceux
// d'un temps écrit ; seuls les temps et les places (colonne 6 et suivantes) sont concernés : un
// code, un dossard, un nom ("O'Brien") ou des tours gardent leur texte.
QString texteEnregistre(QString t, int colonne) {
    if (colonne < 6) return t;
    t.replace(u'\'', u':');
    t.replace(u'"', u',');
    return t;
}

// Une référence de temps relue comme une heure du jour ; un texte qui ne s'y prête pas (décalage
// négatif, "00:00:000000") est repris tel quel pour que la reprise l'applique encore.
// Une heure au millième (heure du décodeur, décalage) le reste : arrondie à la seconde, elle
// décalerait chaque passage suivant de la course jusqu'à une seconde.
QString heureRelue(const ValeurCellule& v) {
    if (v.genre == ValeurCellule::Texte) {
        const auto h = LireTexteHeure(v.texte);
        if (h && h->precise && TexteHeurePrecise(h->h, h->m, h->s, h->ms) == v.texte)
            return v.texte;
    }
    QString heure;
    return LireHeure(v, heure) ? heure : TexteDe(v);
}

// Une course sans aucun concurrent au tableau (pas chargée, ou rien de ce que son classeur inscrit
// ne s'y prête) : l'enregistrer effacerait le classement du classeur pour n'écrire que des vides.
bool aucunConcurrent(const GrilleConcurrents& g) {
    for (int r = 2; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, 3).isEmpty() || !g.TextMatrix(r, 6).isEmpty()) return false;
    return true;
}

// Les lignes de concurrent que la feuille tient déjà (un "Temps" en colonne F, à partir de la
// ligne 4).
int lignesEnregistrees(Feuille& f) {
    const int derniere = f.DerniereLigneUtilisee();
    if (derniere < 4) return 0;
    int n = 0;
    for (const auto& l : f.Lire(4, 6, derniere, 6))
        if (!l[0].estVide()) ++n;
    return n;
}

} // namespace

bool EnregistrerClassement(Course& course, Progression& barre, const QString& chemin,
                           Tableur& tableur) {
    std::unique_ptr<Classeur> classeur;
    try {
        GrilleConcurrents& g = course.MSFlexGrid;
        const int R = g.Rows(), K = g.Cols();
        // Refusé avant d'ouvrir le classeur : il reste tel qu'il est, octet pour octet.
        if (aucunConcurrent(g)) {
            AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Exclamation,
                            QStringLiteral("La course %1 n'a aucun concurrent dans son tableau "
                                           "(elle n'est pas chargée) : rien n'est enregistré, "
                                           "le classeur %2 n'est pas modifié.\r\nChargez la "
                                           "course avec « Importation », ou reprenez le classement "
                                           "enregistré avec « Récupération ».")
                                .arg(course.numero())
                                .arg(chemin));
            return false;
        }
        // Le tableau est photographié d'un coup : ce qui est écrit est un état entier du tableau.
        // Une ligne sans "Temps" est écrite vide : une ligne d'un enregistrement plus ancien ne
        // doit pas revenir à la récupération.
        QList<QStringList> lignes;
        for (int r = 2; r < R; ++r) {
            QStringList ligne;
            if (!g.TextMatrix(r, 6).isEmpty())
                for (int c = 2; c <= K - 1; ++c)
                    ligne.append(texteEnregistre(g.TextMatrix(r, c), c));
            lignes.append(ligne);
        }
        const QString debut = course.L_HeureDebut.Caption;
        const QString debutDecodeur = course.L_HeureDebutDecodeur.Caption;
        const QString decalage = course.S_Duree.Caption;
        const HorlogeCourse horloge = course.Horloge;
        const QString arrivee = EtatArrivee::texte(course.Regle, course.Arrivee);
        const QString duree = course.L_Duree.Caption;

        classeur = tableur.Ouvrir(chemin);
        Feuille& f = classeur->feuille(FeuilleClassement);
        // Un tableau sans aucun temps ne remplace pas un classement enregistré : le classeur est
        // refermé sans être enregistré.
        if (std::all_of(lignes.cbegin(), lignes.cend(),
                        [](const QStringList& l) { return l.isEmpty(); })) {
            if (const int enregistres = lignesEnregistrees(f); enregistres > 0) {
                classeur.reset();
                AfficherMessage(
                    TitreProgramme, Boutons::Ok | Boutons::Exclamation,
                    QStringLiteral("Le tableau de la course %1 n'a aucun temps, et le classeur %2 "
                                   "tient le classement enregistré de %3 concurrent(s) : il n'est "
                                   "pas remplacé par un tableau vide, le classeur n'est pas "
                                   "modifié.\r\nPour reprendre ce classement : « Récupération ».")
                        .arg(course.numero())
                        .arg(chemin)
                        .arg(enregistres));
                return false;
            }
        }
        f.Activer();
        montrerBarre(barre, 0);
        ceder();
        f.Deproteger();
        f.EcrireTexte(3, 6, debut);
        f.EcrireTexte(3, 8, debutDecodeur);
        f.EcrireTexte(3, 10, decalage);
        // La durée de la course (celle de son arrêt, au millième, pour une course arrêtée) : les
        // résultats relus du classeur la donnent comme ceux du programme.
        f.EcrireTexte(3, CelluleDuree, duree);
        if (K >= 3) ecrireLignes(f, lignes, R, K, 0);
        // Tout le tableau part dans le même enregistrement : les feuilles de suite sont écrites
        // avant l'enregistrement unique du classeur.
        for (int s = 1; s < FeuillesClassement(K); ++s) {
            Feuille& suite = feuilleSuite(*classeur, s);
            ceder();
            ecrireLignes(suite, lignes, R, K, s);
            suite.Proteger();
        }
        ecrireHorloge(*classeur, horloge, arrivee);
        for (int r = 0; r < R; ++r)
            barre.setValue(barre.Value() + 1);
        ceder();
        f.Proteger();
        classeur->Enregistrer();
        classeur->Fermer();
        barre.setVisible(false);
        return true;
    } catch (const Erreur& e) {
        classeur.reset();
        barre.setVisible(false);
        montrerPanne(e);
        return false;
    }
}

bool RestaurerClassement(Course& course, Progression& barre, const QString& chemin,
                         Tableur& tableur) {
    std::unique_ptr<Classeur> classeur;
    try {
        GrilleConcurrents& g = course.MSFlexGrid;
        const int R = g.Rows(), K = g.Cols();
        classeur = tableur.Ouvrir(chemin);
        Feuille& f = classeur->feuille(FeuilleClassement);
        f.Activer();
        montrerBarre(barre, 0);

        // Tout est lu avant de toucher à la course : une panne du tableur la laisse intacte.
        const BlocCellules references = f.Lire(3, 6, 3, CelluleDuree);
        const int derniere = std::max(f.DerniereLigneUtilisee(), 4);
        // Ligne de feuille de la dernière ligne du tableau (3 quand il n'a aucune ligne de
        // concurrent : la ligne 4 est alors déjà hors du tableau).
        const int finTableau = std::max(R + 1, 3);
        BlocCellules lignes;
        if (K >= 3 && R > 2) lignes = f.Lire(4, 2, R + 1, largeurFeuille(K, 0) + 1);
        // Les tours au-delà de la première feuille, relus de ses feuilles de suite. Une cellule
        // n'est reprise que sur la ligne du même concurrent (même dossard, "Temps" rempli des deux
        // côtés) ; une feuille de suite absente (classeur d'une version qui n'en écrivait pas)
        // laisse ces tours vides.
        for (int s = 1; s < FeuillesClassement(K) && !lignes.empty(); ++s) {
            const int largeur = largeurFeuille(K, s);
            const QString nom = FeuilleSuiteClassement(s);
            BlocCellules suite;
            if (classeur->ContientFeuille(nom))
                suite = classeur->feuille(nom).Lire(4, 2, R + 1, largeur + 1);
            ceder();
            for (size_t i = 0; i < lignes.size(); ++i) {
                auto& l = lignes[i];
                const bool meme = i < suite.size() && !l[4].estVide() && !suite[i][4].estVide() &&
                                  TexteDe(suite[i][1]) == TexteDe(l[1]);
                for (int j = ColonnesConcurrent; j < largeur; ++j)
                    l.push_back(meme ? suite[i][static_cast<size_t>(j)] : ValeurCellule{});
            }
        }
        // Des lignes enregistrées au-delà du tableau ne peuvent pas revenir : on le dit.
        // Les tours d'une ligne enregistrée font sa clé de classement : vérifiés avant tout.
        for (size_t i = 0; K >= 7 && i < lignes.size() && i + 2 < size_t(R); ++i)
            if (!lignes[i][4].estVide() && !ToursDansLesLimites(TexteDe(lignes[i][3])))
                throw Erreur(
                    QStringLiteral("Le nombre de tours « %1 » de la ligne %2 de la feuille "
                                   "« %3 » doit être compris entre 0 et %4")
                        .arg(TexteDe(lignes[i][3]))
                        .arg(i + 4)
                        .arg(FeuilleClassement)
                        .arg(ToursMaximum));
        // Sans feuille d'horloge lisible, la reprise estime le temps de course depuis F3.
        const HorlogeCourse horloge = lireHorloge(*classeur).value_or(HorlogeCourse{});
        const auto arrivee = lireArrivee(*classeur);
        int perdues = 0;
        if (derniere > finTableau)
            for (const auto& l : f.Lire(finTableau + 1, 6, derniere, 6))
                if (!l[0].estVide()) ++perdues;
        // Refermé avant de toucher à la course : un enregistrement refusé la laisse telle quelle.
        classeur->Enregistrer();
        classeur->Fermer();
        classeur.reset();

        course.L_HeureDebut.Caption = heureRelue(references[0][0]);
        course.L_HeureDebutDecodeur.Caption = heureRelue(references[0][2]);
        course.S_Duree.Caption = heureRelue(references[0][4]);
        course.Horloge = horloge;
        if (arrivee) {
            course.Regle = arrivee->first;
            course.Arrivee = arrivee->second;
        } else {
            course.Arrivee = {};
        }
        // Un classeur d'avant la durée enregistrée n'en a pas : celle du programme reste.
        if (const ValeurCellule& d = references[0][size_t(CelluleDuree - 6)]; !d.estVide())
            course.L_Duree.Caption = heureRelue(d);
        course.setEtat(EtatCourse::Suspendue);

        // Une ligne enregistrée a toujours un "Temps" (colonne F) : c'est lui qui la désigne, pas
        // le code, vidé pour un abandon ou une mise hors course.
        double toursMax = 0;
        const GrilleConcurrents::Lot lot(g);
        // Un inscrit sans passage n'a pas de ligne enregistrée : celui que le tableau chargé
        // porte déjà est gardé (après les lignes relues), sinon ses passages après la reprise
        // ne seraient plus reconnus.
        QSet<QString> dossardsRelus;
        for (size_t i = 0; K >= 7 && i < lignes.size() && i + 2 < size_t(R); ++i)
            if (!lignes[i][4].estVide()) dossardsRelus.insert(TexteDe(lignes[i][1]));
        QList<QStringList> inscritsGardes;
        for (int t = 2; t < R; ++t) {
            const QString& dossard = g.TextMatrix(t, 3);
            if (dossard.isEmpty() || dossardsRelus.contains(dossard)) continue;
            QStringList cellules;
            for (int c = 1; c <= K - 1; ++c)
                cellules << g.TextMatrix(t, c);
            inscritsGardes << cellules;
        }
        for (int t = 2; t < R; ++t) {
            const size_t i = static_cast<size_t>(t - 2);
            const bool enregistree = K >= 7 && i < lignes.size() && !lignes[i][4].estVide();
            if (!enregistree && !inscritsGardes.isEmpty()) {
                const QStringList cellules = inscritsGardes.takeFirst();
                for (int c = 1; c <= K - 1; ++c)
                    g.setTextMatrix(t, c, cellules[c - 1]);
            } else if (enregistree) {
                const auto& l = lignes[i];
                for (int c = 2; c <= K - 1; ++c)
                    g.setTextMatrix(t, c, TexteDe(l[static_cast<size_t>(c - 2)]));
                const double tours = LectureSouple(g.TextMatrix(t, 5));
                toursMax = std::max(toursMax, tours);
                g.setTextMatrix(
                    t, 1,
                    CleClassement(static_cast<int>(std::nearbyint(tours)), g.TextMatrix(t, 6)));
            } else {
                g.setTextMatrix(t, 1,
                                u'2' + QString::number(t + 2 + 1000).mid(1, 3) +
                                    QStringLiteral("00:00,00"));
                for (int c = 2; c <= K - 2; ++c)
                    g.setTextMatrix(t, c, QString());
            }
            barre.setValue(barre.Value() + 1);
            course.signalerChangement();
            ceder();
        }
        course.L_Toursfait.Caption =
            NombreEnTexte(LectureDecimale(course.L_NbrTours.Caption) - toursMax);
        course.L_Meilleur.Caption = MeilleurTourDuTableau(g);
        DistanceEtVitesseDuPremier(course);
        course.signalerChangement();
        barre.setVisible(false);
        if (perdues > 0)
            AfficherMessage(TitreProgramme, Boutons::Ok | Boutons::Exclamation,
                            QStringLiteral("%1 concurrent(s) enregistré(s) dans le classeur %2 "
                                           "n'ont pas de ligne dans le tableau de la course : "
                                           "importez la course avant de la récupérer.")
                                .arg(perdues)
                                .arg(chemin));
        return true;
    } catch (const Erreur& e) {
        classeur.reset();
        barre.setVisible(false);
        course.signalerChangement();
        montrerPanne(e);
        return false;
    }
}

bool RelireCourse(Course& course, Progression& barre, const QString& chemin, Tableur& tableur) {
    TableurLectureSeule lecture(tableur);
    if (!ChargerCourse(course, barre, chemin, lecture)) return false;
    course.L_Toursfait.Caption = course.L_NbrTours.Caption;
    return RestaurerClassement(course, barre, chemin, lecture);
}
