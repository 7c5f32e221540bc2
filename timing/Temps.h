#pragma once
// Textes de temps : hh:mm:ss, hh:mm:ss,mmm ; arithmétique sur les champs aux positions fixes.
#include <QString>
#include <cstdint>

// Les trois opérations normalisent leurs deux arguments sur place (9 caractères : ",000" ajouté ;
// sinon "000" ajouté puis coupé à 12).
QString EcartTemps(QString& a, QString& b);      // b - a, modulo 24 h
QString SoustraireTemps(QString& a, QString& b); // a - b, modulo 24 h
QString AjouterTemps(QString& a, QString& b);    // a + b, modulo 24 h
// now + mm minutes + ss secondes ; mm et ss lus strictement (ErreurConversion) ; heures non
// bouclées.
QString ProchaineEcheance(const QString& maintenant, const QString& mm, const QString& ss);
// Durée d'un tour de longueur donnée à la vitesse donnée, hh:mm:ss ; "00:00:00" à vitesse nulle ;
// Erreur si elle sort de 0 à 24 h.
QString TempsMinimumTour(const QString& longueur, int16_t vitesse);
// Vitesse moyenne arrondie à 3 décimales, au format régional ; texte vide quand le temps est nul.
QString CalculVitesse(const QString& distance, const QString& temps);

// Millisecondes d'un texte de temps (champs aux positions fixes, lecture souple).
int64_t MillisecondesDe(QStringView temps);
