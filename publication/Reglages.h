#pragma once
// Les réglages de la publication des résultats, dans Publication.ini à côté de Setup.ini (même
// dossier, mêmes règles). Sans fichier : publication arrêtée, et quand on la lance elle n'écoute
// que ce poste (127.0.0.1) ; l'organisateur écrit l'adresse du poste sur le réseau local (ou
// 0.0.0.0, toutes ses adresses) pour que les téléphones et écrans de la salle la voient.
#include <QString>

struct ReglagesPublication {
    bool actif = false;
    QString adresse = QStringLiteral("127.0.0.1");
    // 0 : un port libre, choisi au lancement (l'adresse le dit).
    int port = 8080;
    // Connexions tenues à la fois (pages et flux) ; au-delà, réponse 503 et fermeture.
    int connexionsMax = 200;
    // Délai pour recevoir une requête entière, et pour qu'un lecteur lise la réponse.
    int delaiRequeteMs = 10000;
    // Écart le plus court entre deux annonces d'une même course aux lecteurs.
    int periodeMs = 250;
};

inline const QString FichierPublication = QStringLiteral("Publication.ini");

// Lit Publication.ini du dossier du programme (DossierProgramme) ; valeurs par défaut pour ce
// qui manque ou n'est pas lisible, ramenées dans leurs bornes.
ReglagesPublication LireReglagesPublication();
ReglagesPublication LireReglagesPublication(const QString& chemin);
