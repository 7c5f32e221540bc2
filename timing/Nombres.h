#pragma once
// Les trois lectures de nombres et l'écriture au format régional (séparateur décimal de QLocale()).
#include <QString>

// Blancs ignorés ; signe, chiffres, "." et chiffres ; s'arrête au premier autre caractère ; 0
// sinon.
double LectureSouple(QStringView texte);
// Le texte entier doit être un nombre au format régional, sinon ErreurConversion.
double LectureStricte(const QString& texte);
// Longueurs et distances : "," remplacé par "." puis lecture souple ("1,5" et "1.5" valent 1,5).
double LectureDecimale(const QString& texte);
// Conversion régionale par défaut : entiers sans décimales, séparateur décimal de la région.
QString NombreEnTexte(double valeur);
// Arrondi au pair le plus proche à n décimales : un demi ne pousse pas les temps et vitesses
// toujours vers le haut.
double ArrondiBancaire(double valeur, int decimales);
