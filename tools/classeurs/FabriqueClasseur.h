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
    // Règle d'arrivée (cellules C21 à C25 de "Renseignements") ; règle vide : cellules absentes.
    QString regle;      // "Tours", "Drapeau" ou "Temps"
    QString duree;      // hh:mm:ss, pour "Temps"
    int toursApres = 0; // "Temps + N tours"
    QString delai;      // délai de clôture hh:mm:ss ; vide : trois tours du meneur
    QString cloture;    // "Automatique" ou "Opérateur" ; vide : automatique
};

// Les libellés et valeurs des cellules B21:C25, telles que la fabrique les écrit (vide : rien).
inline QList<QVariantList> CellulesArrivee(const ModeleClasseur& m) {
    if (m.regle.isEmpty()) return {};
    return {{QStringLiteral("Règle d'arrivée (Tours, Drapeau, Temps)"), m.regle},
            {QStringLiteral("Durée de course (hh:mm:ss)"), m.duree},
            {QStringLiteral("Tours après le temps"), m.toursApres},
            {QStringLiteral("Délai de clôture après le drapeau (hh:mm:ss)"), m.delai},
            {QStringLiteral("Clôture (Automatique, Opérateur)"), m.cloture}};
}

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
