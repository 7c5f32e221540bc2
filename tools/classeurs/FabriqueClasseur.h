#pragma once
// Fabrique de classeurs de course d'exemple (.xls) : "Renseignements", "Emarg" et
// "Classement_Transpondeur" avec leur en-tête, N inscrits (certains exclus, certains sans
// transpondeur) et une feuille "Notes" de l'organisateur. Pour les tests et la démonstration.
#include "workbooks/Tableur.h"
#include <QSet>
#include <QString>
#include <QVariant>

struct ModeleClasseur {
    int inscrits = 10;
    QVariant toursA = 5, longueurA = 1.2, toursB = 3, longueurB = 0.8;
    int premierCode = 4521;     // code du transpondeur de l'inscrit 1, puis +1 par inscrit
    QSet<int> exclus;           // numéros d'inscrit (1 = ligne 7) marqués en colonne H
    QSet<int> sansTranspondeur; // numéros d'inscrit sans code en colonne L
    QString motDePasseEmarg;    // vide : "Emarg" protégée sans mot de passe
    bool sansFeuilleEmarg = false;
};

// Dossard, nom et code de l'inscrit i (1, 2, ...), tels qu'écrits par la fabrique.
inline int DossardExemple(int i) {
    return 11 + i;
}
inline QString NomExemple(int i) {
    static const char* const noms[] = {"DURAND",  "MARTIN", "BERNARD", "PETIT",   "ROBERT",
                                       "RICHARD", "DUBOIS", "MOREAU",  "LAURENT", "SIMON"};
    const QString nom = QString::fromLatin1(noms[(i - 1) % 10]);
    return i <= 10 ? nom : nom + QStringLiteral(" Élodie-%1").arg(i);
}
inline int CodeExemple(int i) {
    return 4520 + i;
}
inline int CodeExemple(const ModeleClasseur& m, int i) {
    return m.premierCode + i - 1;
}

// Lève Erreur quand le tableur échoue.
void FabriquerClasseur(Tableur& tableur, const QString& chemin, const ModeleClasseur& modele);
