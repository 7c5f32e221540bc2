#pragma once
// Ouverture et fermeture du port de la liaison, démarrage et arrêt du décodeur. Chaque opération
// rend un texte (vide quand il n'y a rien à dire) que les fenêtres comparent tel quel.
#include "link/PortSerie.h"
#include "link/Protocole.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

class Liaison;
struct Parametres;

// "Com3" -> 3 ; sans "Com" exact (casse comprise) -> 0, que le port refuse.
int NumeroPort(const QString& port);
// vitesse,parité,bits,arrêt ; parité "y" pour "Paire", "n" sinon.
QString ReglagesLigne(const Parametres& p);

QString OuvrirPort(Liaison& liaison);
QString FermerPort(Liaison& liaison);
// reglerHorloge faux : la séance est relancée sans remettre l'horloge du décodeur à 00:00:00 (les
// courses qui tiennent déjà le décodeur comptent leurs temps sur elle).
QString DemarrerDecodeur(Liaison& liaison, bool reglerHorloge = true);
// Met l'horloge du décodeur à l'heure donnée (à la seconde) et relance la séance ; même résultat
// que DemarrerDecodeur.
QString DemarrerDecodeurA(Liaison& liaison, int64_t horlogeMs);
QString ArreterDecodeur(Liaison& liaison);
