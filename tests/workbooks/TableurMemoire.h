#pragma once
// Un tableur en mémoire pour les tests rapides du cœur : des classeurs nommés par leur chemin,
// des feuilles de cellules, la protection ; compte les enregistrements.
#include "base/Erreur.h"
#include "workbooks/Tableur.h"
#include <QMap>
#include <map>
#include <memory>

struct FeuilleMemoire {
    std::map<std::pair<int, int>, ValeurCellule> cellules;
    bool protegee = false;
    QString motDePasse;
    void mettre(int l, int c, const ValeurCellule& v) {
        if (v.estVide())
            cellules.erase({l, c});
        else
            cellules[{l, c}] = v;
    }
    ValeurCellule valeur(int l, int c) const {
        auto it = cellules.find({l, c});
        return it == cellules.end() ? ValeurCellule{} : it->second;
    }
};

struct ClasseurMemoire {
    std::map<QString, FeuilleMemoire> feuilles;
    int enregistrements = 0;
};

class TableurMemoire : public Tableur {
public:
    std::map<QString, ClasseurMemoire> fichiers;
    std::unique_ptr<Classeur> Ouvrir(const QString& chemin) override;
    void Quitter() override {}
};
