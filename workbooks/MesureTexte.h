#pragma once
// Largeur en twips d'un texte dans la police de la fenêtre de chronométrage : les largeurs de
// colonnes du tableau des concurrents en dépendent.
#include <QFont>
#include <QString>

// La fenêtre de chronométrage donne sa police ; sans elle, la police par défaut de l'application.
void DefinirPoliceChronometrage(const QFont& police);
int LargeurTexteTwips(const QString& texte);
