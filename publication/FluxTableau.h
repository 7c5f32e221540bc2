#pragma once
// Le flux des tableaux d'affichage : un serveur TCP qui pousse à chaque tableau (tableau des
// tours, compteur, écran du speaker, incrustation vidéo) les enregistrements RMonitor de sa
// course. À l'arrivée : $I puis la course entière ; ensuite chaque passage ($J), chaque
// changement de place ($G), de meilleur tour ($H), de statut ou de tours corrigés, un battement
// ($F) par seconde tant que la course tourne et la course entière toutes les 30 s (réglable). Il ne
// lit rien de ce que les tableaux envoient (jeté ; un bavard est coupé) et ne change jamais les
// courses. Ses bornes : tableaux tenus par port et par adresse, retard d'un tableau (au-delà il est
// coupé ; il se reconnecte et reçoit la course entière). Il tourne sur le fil de l'interface sans
// jamais attendre. Les changements d'une course sont relevés au plus une fois par période ; les
// passages d'entre deux relevés sont relus dans le tableau, aucun n'est perdu.
#include "publication/ReglagesFlux.h"
#include "publication/ReleveTableau.h"
#include <QObject>
#include <QTimer>
#include <array>
#include <vector>

class QTcpServer;
class QTcpSocket;

class FluxTableau : public QObject {
    Q_OBJECT
public:
    // Un tableau en retard de plus que cela est coupé.
    static constexpr qint64 RetardMax = 1024 * 1024;
    // Octets qu'un tableau peut envoyer (jetés) avant d'être coupé.
    static constexpr qint64 BavardageMax = 64 * 1024;

    FluxTableau(Programme& prog, const ReglagesFlux& reglages, QObject* parent = nullptr);
    ~FluxTableau() override;

    // Écoute les ports des réglages. Rend un texte vide quand c'est fait, sinon la raison.
    QString demarrer();
    void arreter();
    bool enService() const { return !m_serveurs.empty(); }
    // Le port de la course n (1 à 4), 0 quand aucun port ne la sert.
    quint16 port(int n) const;
    const ReglagesFlux& reglages() const { return m_reglages; }
    // Relève tout de suite les courses qui ont changé (essais, mesures).
    void publierMaintenant();

    struct Compteurs {
        qint64 tableaux = 0;      // connexions servies
        qint64 refus = 0;         // connexions refusées (trop de tableaux, par port ou adresse)
        qint64 coupesLents = 0;   // tableaux trop en retard
        qint64 coupesBavards = 0; // tableaux qui envoyaient trop
        qint64 passages = 0;      // $J écrits (une fois par course, quel que soit le nombre de
                                  // tableaux)
        qint64 releves = 0;
    };
    const Compteurs& compteurs() const { return m_compteurs; }
    int tableaux() const;

private:
    struct Client {
        QTcpSocket* socket = nullptr;
        int course = 0;
        qint64 recus = 0;
    };
    struct Suivi {
        ReleveCourse releve;
        bool releveFait = false;
        bool sale = true;
    };
    void accepter(QTcpServer* serveur, int course);
    void oublier(QTcpSocket* s);
    void marquer(int n);
    void relever();
    void relever(int n);
    void battre();
    void rafraichir();
    int clientsDe(int n) const;
    void envoyer(int n, const QString& texte);
    void ecrire(Client& c, const QByteArray& octets);
    QByteArray octets(const QString& texte) const;

    Programme& m_prog;
    ReglagesFlux m_reglages;
    std::vector<std::pair<QTcpServer*, int>> m_serveurs;
    std::vector<Client> m_clients;
    std::array<Suivi, 4> m_courses;
    QTimer m_minuteur;
    QTimer m_battement;
    QTimer m_complet;
    Compteurs m_compteurs;
    bool m_ecoute = false;
};
