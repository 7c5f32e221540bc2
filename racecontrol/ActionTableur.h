#pragma once
// Le cadre d'une action sur les classeurs des courses : prendre le tableur, le passer à
// l'opération, puis le rendre. Le programme installe LibreOffice ; les tests, un tableur en
// mémoire.
#include "workbooks/Tableur.h"
#include <QString>
#include <functional>

using OperationTableur = std::function<bool(Tableur&)>;

struct ServiceTableur {
    // Rend le résultat de l'opération ; faux quand le tableur n'a pas pu être pris (l'opérateur
    // l'a vu).
    std::function<bool(const OperationTableur&)> avec;
    // Vrai quand une action tient déjà ce classeur ouvert.
    std::function<bool(const QString&)> enTraitement;
};

void InstallerServiceTableur(ServiceTableur service);
// Sans service installé : l'opérateur est prévenu et rien n'est fait.
bool ActionTableur(const OperationTableur& operation);
bool ClasseurEnAction(const QString& chemin);
// Vrai quand un tableur est installé.
bool TableurDisponible();
