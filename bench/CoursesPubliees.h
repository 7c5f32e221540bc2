#pragma once
// Quatre courses de 190 concurrents en marche, au débit de la ligne du décodeur : ce que lisent
// les mesures de la publication (page des résultats, flux des tableaux).
#include "timing/Classement.h"
#include "timing/Programme.h"
#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>

namespace mesure_publication {

constexpr int Courses = 4;
constexpr int Inscrits = 190;
constexpr int Concurrents = Courses * Inscrits;
constexpr int ToursAFaire = 124;
constexpr int64_t IntervalleNs = 40LL * 10 * 1000000000 / 57600; // 40 octets, 10 bits chacun
constexpr int64_t LancementMs = 5000;

inline int64_t maintenantNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline QByteArray Code(int n, int i) {
    return QByteArray::number(n * 1000 + i).rightJustified(6, '0');
}

inline void PreparerCourses() {
    Programme& p = programme();
    const int colonnes = 2 * (ToursAFaire + 1) + 7;
    QString format = QStringLiteral("Place|||Dossards|Nom du coureur|Tours fait|Temps|");
    for (int k = 1; k <= ToursAFaire + 1; ++k)
        format += QStringLiteral("-Place-|Tour %1|").arg(k);
    for (int n = 1; n <= Courses; ++n) {
        Course& c = p.course(n);
        p.CheminClasseur[size_t(n)] = QStringLiteral("/tmp/course%1.xls").arg(n);
        p.NomCourse[size_t(n)] = QStringLiteral("Course %1").arg(n);
        c.L_NbrTours.Caption = c.L_Toursfait.Caption = QString::number(ToursAFaire);
        c.L_NbrTourCircuitA.Caption = QString::number(ToursAFaire);
        c.L_NbrTourCircuitB.Caption = QStringLiteral("0");
        c.L_MinimumA.Caption = c.L_MinimumB.Caption = QStringLiteral("00:00:03");
        c.L_Meilleur.Caption = QStringLiteral("00:00:00");
        c.L_TailleCircuitA.Caption = c.L_TailleCircuitB.Caption = QStringLiteral("0,05");
        c.S_Duree.Caption = QStringLiteral("00:00:00");
        c.L_HeureDebut.Caption = QStringLiteral("10:00:00");
        GrilleConcurrents& g = c.MSFlexGrid;
        g.setRows(Inscrits + 2);
        g.setCols(colonnes);
        g.setFixedRows(2);
        g.setFixedCols(7);
        g.setFormatString(format);
        for (int i = 0; i < Inscrits; ++i) {
            const int r = i + 2;
            g.setTextMatrix(r, 0, QString::number(i + 1));
            g.setTextMatrix(r, 1, CleDossard(1000 + i + 1));
            g.setTextMatrix(r, 2, QString::fromLatin1(Code(n, i)));
            g.setTextMatrix(r, 3, QString::number(i + 1));
            g.setTextMatrix(r, 4, QStringLiteral("Coureur %1-%2").arg(n).arg(i + 1));
            g.setTextMatrix(r, 5, QStringLiteral("0"));
        }
        c.setEtat(EtatCourse::EnMarche);
        c.Horloge.partir({}); // l'heure du décodeur, sans remise à zéro
    }
}

} // namespace mesure_publication
