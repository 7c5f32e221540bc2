#pragma once
// Les réglages du flux des tableaux d'affichage (protocole RMonitor sur TCP), dans FluxTableau.ini
// à côté de Setup.ini. Sans fichier : flux arrêté, et lancé il n'écoute que ce poste (127.0.0.1).
// Un port par course (port, port + 1, port + 2, port + 3 pour les courses 1 à 4) ou un seul port
// qui ne sert qu'une course choisie.
#include <QString>

struct ReglagesFlux {
    bool actif = false;
    QString adresse = QStringLiteral("127.0.0.1");
    // 0 : un port libre, choisi au lancement (essais).
    int port = 50000;
    // 0 : un port par course ; 1 à 4 : cette course seule, sur le port.
    int course = 0;
    // Tableaux tenus à la fois par port, et venant d'une même adresse.
    int clients = 32;
    int clientsParAdresse = 16;
    // Nom du circuit annoncé ($E TRACKNAME) ; vide : le nom de la course.
    QString circuit;
    // Les textes en Latin-1 pour les tableaux anciens ; UTF-8 sinon.
    bool latin1 = false;
    // La course entière est renvoyée à chaque tableau à cet intervalle, pour qu'un tableau qui a
    // manqué quelque chose soit vite complet.
    int rafraichissementS = 30;
    // Écart le plus court entre deux relevés d'une même course (les changements d'entre deux sont
    // regroupés, jamais perdus).
    int periodeMs = 20;
};

inline const QString FichierFlux = QStringLiteral("FluxTableau.ini");

// Lit FluxTableau.ini du dossier du programme ; valeurs par défaut pour ce qui manque ou n'est pas
// lisible, ramenées dans leurs bornes.
ReglagesFlux LireReglagesFlux();
ReglagesFlux LireReglagesFlux(const QString& chemin);
