#pragma once
// L'horloge du décodeur vue du poste : remise à 00:00:00 par la commande de départ, elle avance
// ensuite comme l'horloge monotone du poste. Une course qui part (ou reprend) pendant qu'une autre
// tient le décodeur en tire son décalage, au lieu de remettre l'horloge à zéro sous la course qui
// tourne.
#include <QString>
#include <cstdint>
#include <functional>

// L'horloge vient d'être remise à 00:00:00.
void HorlogeDecodeurReglee();
// Millisecondes depuis la remise à zéro (0 quand elle n'a jamais été réglée).
int64_t HeureDecodeurMs();
// Le décodeur garde l'horloge qu'une exécution précédente du programme lui a donnée (course
// récupérée reprise sans remise à zéro) ; estimeeMs : son heure estimée maintenant. Une remise à
// zéro (HorlogeDecodeurReglee) l'oublie.
void HorlogeDecodeurHeritee(int64_t estimeeMs);
bool HorlogeHeritee();
// L'horloge du décodeur vient d'être mise à ms (pas à zéro) ; héritée ou non, elle le reste.
void HorlogeDecodeurPosee(int64_t ms);
// L'heure du décodeur est connue (remise à zéro ou héritée dans cette exécution).
bool HorlogeDecodeurConnue();
// Source monotone en millisecondes ; nullptr rétablit celle du poste (les tests la remplacent).
void InstallerHorlogeMonotone(std::function<int64_t()> source);

// Décalage (texte de S_Duree : "hh:mm:ss[,mmm]" ou "-hh:mm:ss,mmm") en millisecondes signées.
int64_t DecalageMs(const QString& decalage);
// Millisecondes signées -> texte de décalage ("00:00:00,000" ou "-00:03:00,250").
QString TexteDecalage(int64_t ms);
