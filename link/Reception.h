#pragma once
// Réception des enregistrements du décodeur : 38 caractères à partir de "<", code du
// transpondeur en 6-11, heure de passage en 13-24 ; chacun est offert aux quatre courses.
#include "link/PortSerie.h"
#include <QString>
#include <cstdint>

class Course;
class Liaison;
struct Programme;

// Gestionnaire de réception du port de la liaison ; aussi appelé directement par ArreterDecodeur.
void MSComm_OnComm(Liaison& liaison);
// Attente active d'au moins ce nombre de millisecondes, sans rendre la main.
void Attendre(int32_t millisecondes);
// Consomme les enregistrements complets du tampon et les offre aux courses ; le tampon garde ce
// qui attend encore sa fin. Acquitte le lot quand le port est ouvert.
void TraiterReception(QString& tampon, PortSerie& MSComm, Programme& courses);
// Fait défiler la grille d'une course jusqu'au tour du meneur.
void SuiviGrille(Course& course);
