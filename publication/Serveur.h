#pragma once
// Le serveur des résultats sur le réseau local : un serveur HTTP/1.1 strict qui ne connaît que GET
// et HEAD sur quelques adresses fixes (aucun chemin de requête n'atteint le disque), et un flux
// d'événements (Server-Sent Events) par course qui pousse aux lecteurs ce que la diffusion annonce.
// Ses bornes : deux budgets séparés, les requêtes en cours (pages, données) et les lecteurs du
// flux, chacun avec la part d'une seule adresse (au-delà, 503 puis fermeture ; quand un budget est
// plein, l'adresse qui en tient le plus cède sa plus vieille connexion à une adresse qui en tient
// moins), octets d'une requête avant la fin de ses en-têtes (414, 431), délai pour recevoir le
// premier octet (connexion muette fermée vite) puis la requête entière (408, contre les clients
// goutte à goutte) et pour lire la réponse, retard d'un lecteur du flux (au-delà il est coupé ;
// son navigateur se reconnecte et reçoit la course entière). Chaque réponse dit
// « Connection: close » : des requêtes envoyées à la suite sur une connexion ne reçoivent que la
// réponse à la première, puis la fermeture, et le client les renvoie. Il tourne sur le fil de
// l'interface, sans jamais attendre : il ne retient pas le chronométrage.
#include "publication/Reglages.h"
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <array>
#include <set>

class Diffusion;

class ServeurResultats : public QTcpServer {
    Q_OBJECT
public:
    // Un lecteur du flux en retard de plus que cela est coupé.
    static constexpr qint64 RetardFluxMax = 4 * 1024 * 1024;
    // Refus (503) en cours d'envoi ; au-delà, une connexion de plus est fermée sans réponse.
    static constexpr int RefusEnCoursMax = 1000;
    // Connexions dont la réponse est écrite et qui attendent la fermeture du client ; au-delà,
    // coupées tout de suite.
    static constexpr int FermeturesMax = 256;
    // Ce qu'une connexion dont la réponse est écrite attend encore la fermeture du client.
    static constexpr int AttenteFermetureMs = 2000;

    ServeurResultats(Diffusion& diffusion, const ReglagesPublication& reglages,
                     QObject* parent = nullptr);
    ~ServeurResultats() override;

    // Écoute l'adresse et le port des réglages (port 0 : un port libre, pour les essais). Rend un
    // texte vide quand c'est fait, sinon la raison en français.
    QString demarrer();
    void arreter();
    // "http://adresse:port/" une fois démarré.
    QString adresseLecteurs() const;

    struct Compteurs {
        qint64 requetes = 0;       // réponses complètes données (hors flux)
        qint64 refusPlein = 0;     // connexions refusées (503) : budget plein ou part prise
        qint64 cedees = 0;         // connexions coupées pour laisser la place à d'autres adresses
        qint64 muettes = 0;        // connexions fermées sans avoir rien envoyé
        qint64 erreurs = 0;        // requêtes refusées (4xx, 5xx hors 503 plein)
        qint64 delais = 0;         // requêtes pas reçues à temps (408)
        qint64 lecteursCoupes = 0; // lecteurs du flux trop en retard
    };
    const Compteurs& compteurs() const { return m_compteurs; }
    int connexions() const { return int(m_connexions.size()); }
    int lecteursFlux() const;
    int requetesEnCours() const { return m_tenues[0]; }

protected:
    void incomingConnection(qintptr descripteur) override;

private:
    class Connexion;
    friend class Connexion;
    // Les deux budgets : 0 les requêtes en cours, 1 les lecteurs du flux.
    enum Budget { Requetes = 0, Flux = 1, Aucun = 2 };
    void diffuser(int n, const QByteArray& texte);
    void refuserPlein(QTcpSocket* s);
    void oublier(Connexion* c);
    // Une place dans le budget b pour une connexion de l'adresse a : libre, ou prise à l'adresse
    // qui en tient le plus (sa plus vieille connexion est coupée). Faux : pas de place.
    bool placePour(Budget b, quint32 a, const Connexion* sauf);
    void compter(Connexion* c, Budget b);

    Diffusion& m_diffusion;
    ReglagesPublication m_reglages;
    std::set<Connexion*> m_connexions;
    std::array<std::set<Connexion*>, 4> m_flux;
    std::array<int, 2> m_tenues{};
    // Par adresse (IPv4, ou le condensé d'une IPv6) : ses connexions dans chaque budget.
    QHash<quint32, std::array<int, 2>> m_parAdresse;
    qint64 m_arrivees = 0;
    int m_fermetures = 0;
    int m_refusEnCours = 0;
    QTimer m_battement;
    Compteurs m_compteurs;
};
