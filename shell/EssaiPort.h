#pragma once
// Essai du port série au démarrage de la fenêtre principale.
#include <QString>

class PortSerie;

// Seulement quand le port est fermé : réglages de l'ouverture, ouverture, puis fermeture.
// Lève Erreur quand le port ou ses réglages sont refusés.
void EssayerPort(PortSerie& MSComm);
