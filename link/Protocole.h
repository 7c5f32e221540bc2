#pragma once
// Les octets que le programme envoie au décodeur : départ (horloge à 00:00:00 puis séance), arrêt,
// acquittement.
#include <QByteArray>

inline const QByteArray CommandeDepart1("\x1B"
                                        "H\0\0\0t\r\n",
                                        8); // horloge à 00:00:00
inline const QByteArray CommandeDepart2("\x1B\x07\r\n", 4);
inline const QByteArray CommandeArret("\x1B\x13\\\r\n", 5);
inline const QByteArray Acquittement("\x1B\x11", 2);
