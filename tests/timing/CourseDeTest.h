#pragma once
// Une course préparée comme après un chargement, et le passage d'un enregistrement ligne par ligne.
#include "timing/Classement.h"
#include "timing/Course.h"
#include "timing/Passage.h"
#include "timing/Temps.h"
#include <QStringList>

struct Inscrit {
    QString dossard, nom, code;
};

inline void PreparerCourse(Course& c, int tours, int toursA, const QString& tailleA,
                           const QString& tailleB, const QList<Inscrit>& inscrits) {
    c.L_NbrTours.Caption = QString::number(tours);
    c.L_Toursfait.Caption = QString::number(tours);
    c.L_NbrTourCircuitA.Caption = QString::number(toursA);
    c.L_NbrTourCircuitB.Caption = QString::number(tours - toursA);
    c.L_TailleCircuitA.Caption = tailleA;
    c.L_TailleCircuitB.Caption = tailleB;
    c.L_MinimumA.Caption = TempsMinimumTour(tailleA, 55);
    c.L_MinimumB.Caption = TempsMinimumTour(tailleB, 55);
    GrilleConcurrents& g = c.MSFlexGrid;
    g.setCols(2 * (tours + 1) + 7);
    g.setRows(static_cast<int>(inscrits.size()) + 2);
    g.setFixedRows(2);
    g.setFixedCols(7);
    for (int i = 0; i < inscrits.size(); ++i) {
        const int r = i + 2;
        g.setTextMatrix(r, 1, CleDossard(1000 + inscrits[i].dossard.toDouble()));
        g.setTextMatrix(r, 2, inscrits[i].code);
        g.setTextMatrix(r, 3, inscrits[i].dossard);
        g.setTextMatrix(r, 4, inscrits[i].nom);
        g.setTextMatrix(r, 5, "0");
    }
    // Départ, à la remise à zéro du décodeur : le temps de course est l'heure du décodeur.
    c.setEtat(EtatCourse::EnMarche);
    c.Horloge.partir({});
    c.S_Duree.Caption = "00:00:00";
}

// L'état d'une course et son horloge : en marche depuis debutMs de l'horloge du décodeur (époque
// 0), suspendue à cet instant, ou arrêtée et remise à zéro.
inline void PoserEtat(Course& c, EtatCourse etat, int64_t debutMs = 0) {
    c.setEtat(etat);
    c.Horloge.effacer();
    if (etat == EtatCourse::Arretee) return;
    c.Horloge.partir({0, debutMs});
    if (etat == EtatCourse::Suspendue) c.Horloge.fermer({0, debutMs});
}

// Offre un enregistrement aux lignes 2 à 191 jusqu'au concurrent, comme la liaison décodeur.
inline QString Passer(Course& c, const QString& code, const QString& temps) {
    QString minimum;
    for (int r = 2; r <= 191; ++r) {
        QString t = temps;
        const QString reponse = EnregistrerPassage(c, code, minimum, t, r);
        if (reponse != TexteNon) return reponse;
    }
    return TexteNon;
}

inline QStringList Colonne(const GrilleConcurrents& g, int colonne) {
    QStringList l;
    for (int r = 2; r < g.Rows(); ++r)
        l << g.TextMatrix(r, colonne);
    return l;
}
