#pragma once
// Heure du jour derrière une couture : les tests la fixent.
#include <QTime>
#include <functional>

QTime HeureSysteme();
// L'heure du jour en hh:mm:ss (24 heures).
QString HeureDuJour();
// nullptr rétablit l'horloge réelle.
void InstallerHorloge(std::function<QTime()> horloge);
