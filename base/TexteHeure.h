#pragma once
// Les textes d'heure du programme : hh:mm:ss et hh:mm:ss,mmm, écrits et relus ici seulement.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

struct Heure {
    int h = 0, m = 0, s = 0, ms = 0;
    // Le texte lu portait des millièmes.
    bool precise = false;
};

// Lecture stricte d'un texte d'heure du jour : h:mm, h:mm:ss ou h:mm:ss suivi de millièmes après
// "," ou "." (espaces autour admis). Rien quand le texte n'est pas une heure valide.
std::optional<Heure> LireTexteHeure(QStringView texte);

// Champ sur deux (ou trois) chiffres : la forme des textes de temps.
QString DeuxChiffres(int v);
QString TroisChiffres(int v);
// hh:mm:ss et hh:mm:ss,mmm.
QString TexteHeure(int h, int m, int s);
QString TexteHeurePrecise(int h, int m, int s, int ms);
// Heure du jour d'un nombre de millisecondes depuis minuit (modulo 24 h), hh:mm:ss.
QString TexteHeureDeMillisecondes(int64_t ms);
