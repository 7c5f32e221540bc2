#pragma once
// Heure du jour derrière une couture : les tests la fixent.
#include <QTime>
#include <functional>

QTime HeureSysteme();
// hh:mm:ss, l'heure du jour comme l'affiche la plate-forme.
QString HeureDuJour();
// nullptr rétablit l'horloge réelle.
void InstallerHorloge(std::function<QTime()> horloge);
