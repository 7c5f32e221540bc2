#pragma once
// Les réglages de la publication des résultats, dans Publication.ini à côté de Setup.ini (même
// dossier, mêmes règles). Sans fichier : publication arrêtée, et quand on la lance elle n'écoute
// que ce poste (127.0.0.1) ; l'organisateur écrit l'adresse du poste sur le réseau local (ou
// 0.0.0.0, toutes ses adresses) pour que les téléphones et écrans de la salle la voient.
#include <QString>

// L'export en site statique et son envoi (groupe [export] de Publication.ini).
struct ReglagesExport {
    // Le dossier du site ; vide : pas d'export.
    QString dossier;
    // L'adresse publique du site (pour le code QR des PDF) ; vide : pas de code.
    QString adresseSite;
    // La cible de rsync (utilisateur@hôte:chemin/) ; vide : pas d'envoi.
    QString cible;
    // La clé privée SSH de l'envoi, le port SSH, et un fichier des hôtes connus (vide : celui de
    // l'utilisateur ; un hôte inconnu y est ajouté au premier envoi).
    QString cle;
    int portSsh = 22;
    QString hotesConnus;
    // Écart le plus court entre deux exports ; premier délai de reprise d'un envoi échoué
    // (doublé à chaque échec, jusqu'à 5 minutes).
    int periodeMs = 5000;
    int repriseMs = 5000;
};

struct ReglagesPublication {
    bool actif = false;
    QString adresse = QStringLiteral("127.0.0.1");
    // 0 : un port libre, choisi au lancement (l'adresse le dit).
    int port = 8080;
    // Lecteurs du flux tenus à la fois (un par navigateur ouvert sur une course) ; au-delà,
    // réponse 503 et nouvel essai du navigateur.
    int connexionsMax = 200;
    // Requêtes en cours à la fois (pages, données, requêtes pas encore lues) : un budget à part,
    // que les lecteurs du flux n'entament pas.
    int requetesMax = 64;
    // Part d'une seule adresse dans chacun des deux budgets : une machine ne bloque pas les
    // autres.
    int parAdresse = 16;
    // Délai pour recevoir une requête entière, et pour qu'un lecteur lise la réponse.
    int delaiRequeteMs = 10000;
    // Une connexion qui n'a encore rien envoyé après ce délai est fermée sans réponse.
    int delaiInactifMs = 2000;
    // Écart le plus court entre deux annonces d'une même course aux lecteurs (un passage est à
    // l'écran au plus une période après, plus le trajet).
    int periodeMs = 100;
    ReglagesExport site;
};

inline const QString FichierPublication = QStringLiteral("Publication.ini");

// Lit Publication.ini du dossier du programme (DossierProgramme) ; valeurs par défaut pour ce
// qui manque ou n'est pas lisible, ramenées dans leurs bornes.
ReglagesPublication LireReglagesPublication();
ReglagesPublication LireReglagesPublication(const QString& chemin);
