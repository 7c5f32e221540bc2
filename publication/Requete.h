#pragma once
// La lecture d'une requête reçue par le serveur des résultats, sans réseau : les octets reçus
// jusqu'ici donnent une requête encore incomplète, refusée (avec son code et sa raison) ou
// acceptée (GET ou HEAD d'un chemin). Au-delà de EntetesMax octets, elle n'est jamais incomplète :
// un client ne fait pas garder plus que cela.
#include <QByteArray>
#include <QString>

struct LectureRequete {
    // Limites d'une requête : sa première ligne, ses en-têtes entiers.
    static constexpr int LigneMax = 2048;
    static constexpr int EntetesMax = 8192;

    enum Etat { Incomplete, Refusee, Acceptee };
    Etat etat = Incomplete;
    int statut = 0;    // Refusee : le code de la réponse
    QString raison;    // Refusee : l'explication donnée au client
    QByteArray autres; // Refusee : en-têtes de plus (Allow)
    QByteArray chemin; // Acceptee : le chemin demandé, sans ce qui suit "?"
    bool tete = false; // HEAD : la réponse n'a pas de corps
};

LectureRequete LireRequete(const QByteArray& recu);
