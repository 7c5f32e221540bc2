#pragma once
// La photographie d'une course pour la publication : une valeur prise sur le fil de l'interface
// dans le modèle de la course, qu'elle ne fait que lire. Le serveur et le PDF ne voient qu'elle.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QObject;

struct Programme;

struct InstantaneCourse {
    int numero = 0;
    QString nom;
    // "En marche", "Suspendue" ou "Arrêtée".
    QString etat;
    // Une course en marche ou suspendue n'a que des résultats provisoires.
    bool provisoire = false;
    // Les champs du panneau, dans son ordre : titre, valeur.
    std::vector<std::pair<QString, QString>> champs;
    // Les deux circuits (tours et longueur du tour), pour l'en-tête des résultats imprimés.
    QString circuits;
    // Le jour de la course quand on le connaît (relue d'un classeur) ; sinon, celui de
    // l'impression.
    QDate jour;
    // Une colonne de plus pour la feuille imprimée (le club ou la catégorie, quand la feuille
    // des inscrits du classeur en a une) : son titre (vide : pas de colonne) et sa valeur pour
    // chaque ligne, dans l'ordre des lignes.
    QString titreEnPlus;
    QStringList enPlus;
    // Les colonnes publiées (EntetesPubliees).
    QStringList entetes;
    // Une ligne par concurrent (les lignes sans dossard ne sont pas publiées), dans l'ordre du
    // tableau.
    std::vector<QStringList> lignes;
    // Le bilan de l'arrivée : partants, arrivés, puis les autres par statut.
    QString bilan;

    bool operator==(const InstantaneCourse&) const = default;
};

// Les colonnes publiées : les cinq premières de la fenêtre de chronométrage (place, dossard, nom,
// tours faits, temps du dernier passage compté depuis le départ de la course), puis l'écart au
// premier, le dernier et le meilleur tour du concurrent, ses tours restants et son statut
// d'arrivée.
const QStringList& EntetesPubliees();
// Une course publiée a un classeur ; les autres n'existent pas pour les lecteurs.
bool CoursePubliee(const Programme& prog, int n);
InstantaneCourse Photographier(const Programme& prog, int n);

// Appelle marquer(n) à chaque changement de la course n : ses champs, les cellules, lignes et
// colonnes de son tableau. Les liaisons vivent autant que contexte.
void SuivreCourses(Programme& prog, QObject* contexte, const std::function<void(int)>& marquer);

// La course entière, en JSON compact (envoyée à un nouveau lecteur).
QByteArray JsonComplet(const InstantaneCourse& i);
// Seulement ce qui a changé de avant à apres : l'état, les champs changés, les lignes changées par
// leur rang ; vide quand rien n'a changé. Quand les en-têtes ou le nombre de lignes changent, c'est
// la course entière.
// complet (s'il est donné) dit si la différence est la course entière.
QByteArray JsonDifference(const InstantaneCourse& avant, const InstantaneCourse& apres,
                          bool* complet = nullptr);
