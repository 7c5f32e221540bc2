#pragma once
// Le serveur des résultats sur le réseau local : un serveur HTTP/1.1 strict qui ne connaît que GET
// et HEAD sur quelques adresses fixes (aucun chemin de requête n'atteint le disque), et un flux
// d'événements (Server-Sent Events) par course qui pousse aux lecteurs ce que la diffusion annonce.
// Ses bornes : connexions tenues à la fois (au-delà, 503 puis fermeture), octets d'une requête
// avant la fin de ses en-têtes (414, 431), délai pour la recevoir entière (408, contre les clients
// qui envoient goutte à goutte) et pour lire la réponse, retard d'un lecteur du flux (au-delà il
// est coupé ; son navigateur se reconnecte et reçoit la course entière). Il tourne sur le fil de
// l'interface, sans jamais attendre : il ne retient pas le chronométrage.
#include "publication/Reglages.h"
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
        qint64 refusPlein = 0;     // connexions refusées (503) : trop de connexions
        qint64 erreurs = 0;        // requêtes refusées (4xx, 5xx hors 503 plein)
        qint64 delais = 0;         // requêtes pas reçues à temps (408)
        qint64 lecteursCoupes = 0; // lecteurs du flux trop en retard
    };
    const Compteurs& compteurs() const { return m_compteurs; }
    int connexions() const { return int(m_connexions.size()); }
    int lecteursFlux() const;

protected:
    void incomingConnection(qintptr descripteur) override;

private:
    class Connexion;
    friend class Connexion;
    void diffuser(int n, const QByteArray& texte);
    void refuserPlein(qintptr descripteur);
    void oublier(Connexion* c);

    Diffusion& m_diffusion;
    ReglagesPublication m_reglages;
    std::set<Connexion*> m_connexions;
    std::array<std::set<Connexion*>, 4> m_flux;
    int m_refusEnCours = 0;
    QTimer m_battement;
    Compteurs m_compteurs;
};
