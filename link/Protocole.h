#pragma once
// Les octets que le programme envoie au décodeur : départ (horloge à 00:00:00 puis séance), arrêt,
// acquittement, et la mise de l'horloge à une heure donnée.
#include <QByteArray>
#include <cstdint>

inline const QByteArray CommandeDepart1("\x1B"
                                        "H\0\0\0t\r\n",
                                        8); // horloge à 00:00:00
inline const QByteArray CommandeDepart2("\x1B\x07\r\n", 4);
inline const QByteArray CommandeArret("\x1B\x13\\\r\n", 5);
inline const QByteArray Acquittement("\x1B\x11", 2);

// Met l'horloge du décodeur à hh:mm:ss (millisecondes tronquées à la seconde).
inline QByteArray CommandeHorloge(int64_t ms) {
    const int64_t s = (ms / 1000) % 86400;
    QByteArray c("\x1BH", 2);
    c.append(static_cast<char>(s / 3600));
    c.append(static_cast<char>(s / 60 % 60));
    c.append(static_cast<char>(s % 60));
    c.append("t\r\n", 3);
    return c;
}
