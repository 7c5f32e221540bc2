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
// courses qui tiennent déjà le décodeur comptent leurs temps sur elle). Une remise à zéro envoyée
// ouvre une nouvelle époque de l'horloge de la liaison.
QString DemarrerDecodeur(Liaison& liaison, bool reglerHorloge = true);
QString ArreterDecodeur(Liaison& liaison);
