#pragma once
// Les processus de cet utilisateur dont l'exécutable porte exactement un nom donné (/proc).
#include <QList>
#include <QString>
#include <sys/types.h>

// Nom de l'exécutable du programme, tel que le test d'unicité le cherche.
inline const QString NomExecutableProgramme = QStringLiteral("Vivozorozozuv");

// Action "Compte" : le nombre en texte ("2"), vide s'il n'y en a aucun.
// Action "Détruire" : termine chacun, ce processus-ci en dernier ; rend vide.
// Toute autre action : "Oui" dès qu'il y en a un, vide sinon.
// Le nom "X.exe" désigne l'exécutable "X" : il n'y a pas d'extension ici.
QString GererProcessus(const QString& nom, const QString& action);

// Les numéros des processus de cet utilisateur dont l'exécutable s'appelle exactement nom.
QList<pid_t> ProcessusNommes(const QString& nom);
