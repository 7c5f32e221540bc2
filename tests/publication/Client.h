#pragma once
// Un client HTTP brut pour les essais du serveur des résultats : il envoie des octets tels quels
// (requêtes fausses comprises) et lit la réponse pendant que la boucle d'événements du programme
// tourne, serveur compris.
#include <QByteArray>
#include <QTcpSocket>
#include <memory>

struct ReponseBrute {
    int statut = 0; // 0 : pas de ligne d'état
    QByteArray entetes;
    QByteArray corps;
    bool ferme = false; // le serveur a fermé la connexion
};

// Lit une réponse brute (ligne d'état, en-têtes, corps).
ReponseBrute Decouper(const QByteArray& brut);
// Se connecte, envoie la requête, attend la fermeture par le serveur (au plus delaiMs).
ReponseBrute Echanger(quint16 port, const QByteArray& requete, int delaiMs = 5000);
// Une connexion ouverte sur le serveur.
std::unique_ptr<QTcpSocket> Connecter(quint16 port);
