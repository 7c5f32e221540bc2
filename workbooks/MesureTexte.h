#pragma once
// Largeur en twips d'un texte dans la police de la fenêtre de chronométrage : les largeurs de
// colonnes du tableau des concurrents en dépendent. Le cœur ne mesure pas lui-même : la coquille
// installe la mesure de sa police.
#include <QString>
#include <functional>

int LargeurTexteTwips(const QString& texte);
// nullptr : estimation sans police (90 twips par caractère), pour les programmes sans écran.
void InstallerMesureTexte(std::function<int(const QString&)> mesure);
