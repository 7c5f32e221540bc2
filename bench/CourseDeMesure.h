#pragma once
// Une course en cours de 190 concurrents et 50 tours (30 sur A, 20 sur B), pour les mesures.
#include "timing/Classement.h"
#include "timing/Course.h"
#include <QString>

inline void PreparerCourseDeMesure(Course& c, int numero, const QString& minimum) {
    const int tours = 50;
    c.L_NbrTours.Caption = c.L_Toursfait.Caption = QString::number(tours);
    c.L_NbrTourCircuitA.Caption = "30";
    c.L_NbrTourCircuitB.Caption = "20";
    c.L_TailleCircuitA.Caption = "1,2";
    c.L_TailleCircuitB.Caption = "0,8";
    c.L_MinimumA.Caption = c.L_MinimumB.Caption = minimum;
    c.L_Meilleur.Caption = "00:00:00";
    GrilleConcurrents& g = c.MSFlexGrid;
    g.setCols(2 * (tours + 1) + 7);
    g.setRows(192);
    g.setFixedRows(2);
    g.setFixedCols(7);
    for (int r = 2; r < 192; ++r) {
        g.setTextMatrix(r, 1, CleDossard(1000 + r - 1));
        g.setTextMatrix(r, 2, QString("%1%2").arg(numero).arg(r, 5, 10, QChar('0')));
        g.setTextMatrix(r, 3, QString::number(r - 1));
        g.setTextMatrix(r, 5, "0");
    }
    c.setEtat(EtatCourse::EnMarche);
    c.Horloge.partir({}); // l'heure du décodeur, sans remise à zéro
    c.S_Duree.Caption = "00:00:00";
}
