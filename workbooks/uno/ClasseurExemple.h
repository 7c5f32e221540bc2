#pragma once
// Pour la fabrique de classeurs d'exemple et les tests, sur le tableur de LibreOffice seulement :
// ce que le programme ne fait jamais (créer un classeur, écrire des nombres, protéger avec un mot
// de passe).
#include "workbooks/Tableur.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// Un nouveau classeur .xls (ancien format) avec ces feuilles, enregistré puis laissé ouvert.
std::unique_ptr<Classeur> CreerClasseur(Tableur& tableur, const QString& chemin,
                                        const QStringList& feuilles);
// Valeurs telles quelles (nombres ou textes) : un classeur d'exemple a des dossards numériques.
void EcrireValeurs(Feuille& feuille, int ligne, int colonne, const QList<QVariantList>& lignes);
// Protection avec mot de passe (les classeurs d'exemple d'un organisateur prudent).
void ProtegerAvecMotDePasse(Feuille& feuille, const QString& motDePasse);
// Renomme une feuille (ce qu'un organisateur fait parfois à son modèle).
void RenommerFeuille(Feuille& feuille, const QString& nom);
