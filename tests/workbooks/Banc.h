#pragma once
// Banc d'essai des opérations des classeurs : les mêmes cas tournent sur le tableur en mémoire
// (rapide) et sur de vrais fichiers .xls dans LibreOffice sans écran.
#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/Tableur.h"
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class Banc {
public:
    virtual ~Banc() = default;
    // Un nouveau classeur de course ; rend son chemin.
    virtual QString fabriquer(const ModeleClasseur& m,
                              const QString& nom = QStringLiteral("course.xls")) = 0;
    // Le tableur d'une action ; finAction() le rend (Quitter).
    virtual Tableur& tableur() = 0;
    virtual void finAction() = 0;
    // Accès direct au classeur, hors des opérations testées (la protection est rétablie).
    virtual void ecrire(const QString& chemin, const QString& feuille, int l, int c,
                        const QVariant& v) = 0;
    virtual BlocCellules lire(const QString& chemin, const QString& feuille, int l1, int c1, int l2,
                              int c2) = 0;
    virtual bool protegee(const QString& chemin, const QString& feuille) = 0;
    virtual bool contient(const QString& chemin, const QString& feuille) = 0;
    // Change dès que le classeur est enregistré (le fichier lui-même, ou le compte des
    // enregistrements en mémoire).
    virtual QByteArray empreinte(const QString& chemin) = 0;

    ValeurCellule valeur(const QString& chemin, const QString& feuille, int l, int c) {
        return lire(chemin, feuille, l, c, l, c)[0][0];
    }
};

std::unique_ptr<Banc> CreerBanc();
