#pragma once
// Tout ce qu'une place de course montre (champs, boutons, tableau avec ses couleurs et ses
// largeurs), en lignes de texte : deux photos égales, la place n'a pas bougé.
#include "timing/Course.h"
#include <QStringList>

inline QStringList PhotoCourse(const Course& c) {
    QStringList photo;
    const auto champ = [&](const char* nom, const Champ& ch) {
        photo << QStringLiteral("%1 %2 %3 %4")
                     .arg(QString::fromLatin1(nom), ch.Caption)
                     .arg(ch.Visible)
                     .arg(ch.ToolTipText);
    };
    const auto bouton = [&](const char* nom, const Bouton& b) {
        photo << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QString::fromLatin1(nom), b.Caption)
                     .arg(b.BackColor)
                     .arg(b.Enabled)
                     .arg(b.Visible);
    };
    bouton("Bt_Depart_Arret", c.Bt_Depart_Arret);
    bouton("Bt_Suspendre", c.Bt_Suspendre);
    bouton("Bt_Reinitialisation", c.Bt_Reinitialisation);
    bouton("Bt_Course", c.Bt_Course);
    bouton("Bt_Importation", c.Bt_Importation);
    bouton("Bt_Exportation", c.Bt_Exportation);
    bouton("Bt_Recuperation", c.Bt_Recuperation);
    champ("L_NbrTours", c.L_NbrTours);
    champ("L_Toursfait", c.L_Toursfait);
    champ("L_HeureDebut", c.L_HeureDebut);
    champ("L_Duree", c.L_Duree);
    champ("L_Meilleur", c.L_Meilleur);
    champ("L_MinimumA", c.L_MinimumA);
    champ("L_MinimumB", c.L_MinimumB);
    champ("L_Ecart", c.L_Ecart);
    champ("L_HeureDebutTour", c.L_HeureDebutTour);
    champ("L_HeureDebutDecodeur", c.L_HeureDebutDecodeur);
    champ("S_Duree", c.S_Duree);
    champ("L_TailleCircuitA", c.L_TailleCircuitA);
    champ("L_TailleCircuitB", c.L_TailleCircuitB);
    champ("L_NbrTourCircuitA", c.L_NbrTourCircuitA);
    champ("L_NbrTourCircuitB", c.L_NbrTourCircuitB);
    champ("F_Course", c.F_Course);
    champ("F_Tours", c.F_Tours);
    const GrilleConcurrents& g = c.MSFlexGrid;
    photo << QStringLiteral("grille %1x%2 fixes %3x%4 courante %5,%6")
                 .arg(g.Rows())
                 .arg(g.Cols())
                 .arg(g.FixedRows())
                 .arg(g.FixedCols())
                 .arg(g.Row())
                 .arg(g.Col());
    for (int col = 0; col < g.Cols(); ++col)
        photo << QStringLiteral("largeur %1 %2").arg(col).arg(g.ColWidth(col));
    for (int r = 0; r < g.Rows(); ++r)
        for (int col = 0; col < g.Cols(); ++col)
            photo << QStringLiteral("%1,%2 %3 %4/%5 %6 %7")
                         .arg(r)
                         .arg(col)
                         .arg(g.TextMatrix(r, col))
                         .arg(g.CellForeColor(r, col))
                         .arg(g.CellBackColor(r, col))
                         .arg(g.CellAlignment(r, col))
                         .arg(g.CellFontBold(r, col));
    return photo;
}
