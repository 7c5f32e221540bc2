#pragma once
// Le vrai tableur : LibreOffice Calc sans écran, piloté par UNO. Chaque soffice a son profil privé
// dans un dossier temporaire et son tuyau local ; une instance est gardée chaude entre les actions
// (chaque action ouvre, enregistre et ferme quand même son propre classeur). Quand soffice meurt ou
// ne répond plus, l'opération en cours lève Erreur, l'instance est arrêtée et remplacée.
#include "workbooks/Tableur.h"
#include <QString>
#include <functional>
#include <memory>

// Le tableur d'une action. Quitter() rend l'instance ; une instance morte est remplacée en
// arrière-plan.
std::unique_ptr<Tableur> CreerTableur();
// Le cadre d'une action de fenêtre : prend le tableur, le passe à l'opération puis le rend (quit).
// Quand LibreOffice ne démarre pas, l'opérateur le voit (sa description suivie de " !") et
// l'opération n'est pas lancée. Rend le résultat de l'opération (faux sans tableur).
bool AvecTableur(const std::function<bool(Tableur&)>& operation);
// Démarre en arrière-plan l'instance de la prochaine action (au lancement du programme).
void PrechaufferTableur();
// Arrête l'instance et efface son profil et son tuyau (fin du programme, fin des tests).
void ArreterTableur();
// Vrai quand une action du programme tient ce classeur ouvert : une action imbriquée (une
// sauvegarde périodique pendant une exportation) ne peut pas l'ouvrir une seconde fois et peut le
// sauter.
bool ClasseurEnTraitement(const QString& chemin);
// Délai après lequel un appel sans réponse fait tuer soffice (millisecondes ; réglable pour les
// tests).
void DefinirDelaiReponse(int ms);
// Au plantage d'un programme de test : tue soffice et efface profil et tuyaux, sans allouer
// (appelable depuis un gestionnaire de signal).
void NettoyerEnUrgence();
// Numéro du processus soffice courant (0 sans instance) : les tests le tuent ou le figent.
long long ProcessusTableur();
