#pragma once
// Réception des enregistrements du décodeur : 38 caractères à partir de "<", code du
// transpondeur en 6-11, heure de passage en 13-24 ; chacun est offert aux quatre courses.
#include "link/PortSerie.h"
#include <QString>
#include <cstdint>

class Course;
class HorlogeDecodeur;
class JournalPassages;
struct InstantDecodeur;
struct Programme;

// Attente active d'au moins ce nombre de millisecondes (horloge monotone), qui vide le port dans
// le tampon pendant qu'elle dure : un terminal raccroché jette ce qui n'a pas été lu. Seuls le
// démarrage et l'arrêt du décodeur l'attendent ; les arrivées du port rassemblent leur lot sans
// tenir la boucle d'événements.
void Attendre(int32_t millisecondes, PortSerie& MSComm, QString& tampon);
// La somme des caractères 2 à 33 est celle qu'écrivent les caractères 34 à 37 (quatre chiffres).
bool ControleJuste(const QString& enregistrement);
// Le lot tel que montré brut, chaque enregistrement endommagé suivi d'une marque.
QString MarquerEndommages(const QString& lot);
// Consomme les enregistrements complets du tampon et offre aux courses ceux dont le contrôle est
// juste ; le tampon garde ce qui attend encore sa fin. Acquitte le lot quand le port est ouvert.
// Rend le nombre d'enregistrements endommagés mis de côté. Avec un journal, le lot découpé y est
// écrit avant d'être offert. L'heure de chaque enregistrement est placée sur l'horloge du
// décodeur donnée (sans elle, sur l'époque 0, telle quelle).
int TraiterReception(QString& tampon, PortSerie& MSComm, Programme& courses,
                     JournalPassages* journal = nullptr, HorlogeDecodeur* horloge = nullptr);
// La même découpe et les mêmes offres, sans acquitter : la réception offre chaque enregistrement
// dès qu'il est complet et n'acquitte qu'à la fin du rassemblement.
int OffrirLesComplets(QString& tampon, Programme& courses, JournalPassages* journal = nullptr,
                      HorlogeDecodeur* horloge = nullptr);
// L'heure du décodeur d'un enregistrement (caractères 13 à 24), en ms depuis 00:00:00.
int64_t HeureEnregistrementMs(const QString& enregistrement);
// Offre un enregistrement juste (38 caractères) aux quatre courses, comme la réception le fait, à
// l'instant du décodeur où le passage a eu lieu ; minimum : celui de Passage, vide au début d'un
// lot.
void OffrirAuxCourses(Programme& courses, const QString& enregistrement, QString& minimum,
                      const InstantDecodeur& instant);
