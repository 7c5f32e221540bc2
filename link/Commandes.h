#pragma once
// Ouverture et fermeture du port, démarrage et arrêt du décodeur. Chaque opération rend un texte
// (vide quand il n'y a rien à dire) que les fenêtres comparent tel quel.
#include "link/PortSerie.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

struct Parametres;

// Octets envoyés au décodeur.
inline const QByteArray CommandeDepart1("\x1B"
                                        "H\0\0\0t\r\n",
                                        8); // horloge à 00:00:00
inline const QByteArray CommandeDepart2("\x1B\x07\r\n", 4);
inline const QByteArray CommandeArret("\x1B\x13\\\r\n", 5);
inline const QByteArray Acquittement("\x1B\x11", 2);

// "Com3" -> 3 ; sans "Com" exact (casse comprise) -> 0, que le port refuse.
int NumeroPort(const QString& port);
// vitesse,parité,bits,arrêt ; parité "y" pour "Paire", "n" sinon.
QString ReglagesLigne(const Parametres& p);

// "Problème de connexion au périphérique" : la description, " !", puis le conseil (par défaut,
// aller corriger dans la configuration). Rien quand la description est vide.
void SignalerProblemeConnexion(
    const QString& description,
    const QString& conseil = QStringLiteral("Allez dans l'option configuration pour corriger le "
                                            "problème."));

QString OuvrirPort(PortSerie& MSComm);
QString FermerPort(PortSerie& MSComm);
// reglerHorloge faux : la séance est relancée sans remettre l'horloge du décodeur à 00:00:00 (les
// courses qui tiennent déjà le décodeur comptent leurs temps sur elle).
QString DemarrerDecodeur(PortSerie& MSComm, bool reglerHorloge = true);
// La commande qui met l'horloge du décodeur à hh:mm:ss (millisecondes tronquées à la seconde).
QByteArray CommandeHorloge(int64_t ms);
// Met l'horloge du décodeur à l'heure donnée (à la seconde) et relance la séance ; même résultat
// que DemarrerDecodeur.
QString DemarrerDecodeurA(PortSerie& MSComm, int64_t horlogeMs);
QString ArreterDecodeur(PortSerie& MSComm);
