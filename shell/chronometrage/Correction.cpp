#include "shell/chronometrage/Correction.h"
#include "shell/Fenetres.h"
#include "shell/chronometrage/Frm_Tours.h"
#include "timing/Classement.h"
#include "timing/Course.h"
#include "timing/Nombres.h"
#include "timing/Programme.h"
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <map>

namespace {

constexpr int ColonneDossard = 3, ColonneNom = 4, ColonneTours = 5;
constexpr int PremierConcurrent = 2;

// La ligne qui tient maintenant le dossard cliqué ; -1 quand il n'y est plus. Les lignes 0 et 1 ne
// bougent jamais : l'en-tête cliqué reste la ligne 0.
int RetrouverLigne(const GrilleConcurrents& grille, int ligne, const QString& dossard) {
    if (grille.TextMatrix(ligne, ColonneDossard) == dossard) return ligne;
    for (int r = PremierConcurrent; r < grille.Rows(); ++r)
        if (grille.TextMatrix(r, ColonneDossard) == dossard) return r;
    return -1;
}

// Le dernier bouton enfoncé sur le tableau de chaque course : la ligne et le dossard d'alors.
struct Pression {
    int bouton = 0;
    int ligne = -1;
    QString dossard;
};
std::map<const Course*, Pression>& pressions() {
    static std::map<const Course*, Pression> p;
    return p;
}

} // namespace

void MSFlexGrid_MouseDown(Course& course, int bouton, int ligne) {
    const GrilleConcurrents& grille = course.MSFlexGrid;
    if (ligne < 0 || ligne >= grille.Rows()) {
        pressions().erase(&course);
        return;
    }
    pressions()[&course] = {bouton, ligne, grille.TextMatrix(ligne, ColonneDossard)};
}

void MSFlexGrid_MouseUp(Course& course, int bouton, int ligne, QWidget* fenetreChronometrage) {
    GrilleConcurrents& grille = course.MSFlexGrid;
    // Le relâchement du bouton enfoncé : le concurrent est celui qui était sous le pointeur à
    // l'enfoncement (un classement a pu trier le tableau entre les deux).
    if (const auto it = pressions().find(&course); it != pressions().end()) {
        const Pression p = it->second;
        pressions().erase(it);
        if (p.bouton == bouton)
            ligne = p.dossard.isEmpty() ? -1 : RetrouverLigne(grille, p.ligne, p.dossard);
    }
    if (bouton != 2 || ligne < 0 || ligne >= grille.Rows()) return;
    const QString dossard = grille.TextMatrix(ligne, ColonneDossard);
    if (dossard.isEmpty()) return;
    const QString tours = grille.TextMatrix(ligne, ColonneTours);
    programme().ResultatTours = tours;

    // Sur le tas : détruire la fenêtre de chronométrage pendant l'attente détruit aussi celle-ci.
    QPointer<Frm_Tours> fenetre = new Frm_Tours(fenetreChronometrage);
    fenetre->L_Dossard->setText(dossard);
    fenetre->L_NomCoureur->setText(grille.TextMatrix(ligne, ColonneNom));
    fenetre->L_Tours->setText(tours);
    AfficherModal(fenetre);
    // Déchargée à la fermeture : la prochaine correction part d'une fenêtre neuve.
    delete fenetre.data();

    const QString resultat = programme().ResultatTours;
    // Le nombre montré rendu tel quel (case de fermeture, Ok sans changement) : le réécrire
    // effacerait un tour enregistré pendant que la fenêtre était ouverte.
    if (resultat.isEmpty() || resultat == tours) return;
    const int r = RetrouverLigne(grille, ligne, dossard);
    if (r < 0) return;
    if (resultat == u"Hors Course" || resultat == u"Abandon") {
        AppliquerCorrection(grille, r, resultat);
        return;
    }
    // Des passages ont pu compter pendant que la fenêtre était ouverte : c'est le changement fait
    // par l'opérateur qui s'applique au nombre de tours compté à la fermeture, pas au nombre
    // montré.
    const double ecart = LectureSouple(resultat) - LectureSouple(tours);
    if (ecart == 0) return;
    const double corrige = std::max(0.0, LectureSouple(grille.TextMatrix(r, ColonneTours)) + ecart);
    AppliquerCorrection(grille, r, NombreEnTexte(corrige));
}
