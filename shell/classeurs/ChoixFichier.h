#pragma once
// La boîte d'ouverture de fichier du programme (le "boitedial" du système) et ChoisirFichier.
// Une couture : la vraie boîte est une QFileDialog ; les tests installent un choix scripté.
#include <QString>
#include <functional>

class QWidget;

// Ce que le programme demande à la boîte.
struct DemandeFichier {
    QString titre;
    // Dossier de départ ; vide : le dernier dossier choisi, sinon le dossier personnel.
    QString dossier;
    // Forme Qt : "Fichier Excel (*.xls)".
    QString filtre;
    // Nom de départ ; un motif ("*.xls") ne fait que rappeler le filtre.
    QString fichier;
    QWidget* fenetre = nullptr;
};

// Rend le chemin complet du fichier choisi ; lève Erreur (sa description) quand l'opérateur annule.
using ChoixFichier = std::function<QString(const DemandeFichier&)>;
// nullptr rétablit la vraie boîte.
void InstallerChoixFichier(ChoixFichier choix);

// La description d'une annulation, comme la boîte du système la donne.
inline const QString TexteAnnulationChoix = QStringLiteral("Annuler a été sélectionné");

// Le champ de travail de la boîte ("Base1") : son texte reçoit le nom du fichier, son tag le
// dossier du fichier, terminé par "/".
struct ChampTravail {
    QString Text;
    QString Tag;
};

// Montre la boîte avec ce titre, ce dossier et ce filtre du système ("Fichier Excel (*.xls)|*.xls")
// et rend le nom du fichier choisi sans son dossier, laissé dans le tag du champ. Une annulation ou
// une panne est montrée (titre "Erreur", point d'exclamation) et rend un texte vide.
QString ChoisirFichier(const QString& titre, const QString& dossier, const QString& filtre,
                       QWidget* fenetre, ChampTravail& champ);
