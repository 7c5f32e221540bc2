#include "shell/chronometrage/Correction.h"
#include "shell/Fenetres.h"
#include "shell/chronometrage/Frm_Tours.h"
#include "timing/Classement.h"
#include "timing/Course.h"
#include "timing/Programme.h"
#include <QLabel>
#include <QPointer>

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

} // namespace

void MSFlexGrid_MouseUp(Course& course, int bouton, int ligne, QWidget* fenetreChronometrage) {
    if (bouton != 2) return;
    GrilleConcurrents& grille = course.MSFlexGrid;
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
    AppliquerCorrection(grille, r, resultat);
}
