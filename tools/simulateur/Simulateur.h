#pragma once
// Un décodeur simulé au bout d'un pseudo-terminal (ou d'un périphérique donné) : il comprend les
// commandes de l'hôte et envoie ce qu'on lui donne, en une fois ou coupé en morceaux.
#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <stdexcept>

// L'hôte n'a rien lu depuis 2 s et le terminal est plein (port fermé ou programme arrêté).
struct HoteAbsent : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandeHote {
    enum Genre { Horloge, Depart, Arret, Acquit, Repeter, Etat, Inconnue };
    Genre genre;
    int64_t horloge = 0; // Horloge : heure posée, ms
    QByteArray octets;   // tels que reçus
};

class SimulateurDecodeur {
public:
    // Ouvre un pseudo-terminal ; l'hôte ouvre chemin(). Lève std::runtime_error.
    SimulateurDecodeur();
    // Utilise un périphérique existant (liaison série réelle, ou l'autre bout d'un câble).
    SimulateurDecodeur(const QString& peripherique, int vitesse);
    ~SimulateurDecodeur();
    SimulateurDecodeur(const SimulateurDecodeur&) = delete;
    SimulateurDecodeur& operator=(const SimulateurDecodeur&) = delete;

    // Le périphérique que l'hôte doit ouvrir.
    QString chemin() const { return m_chemin; }
    // (Re)crée le lien symbolique lien -> chemin() (ports/com1 du programme). Lève en cas d'échec.
    // Le lien est retiré à la destruction s'il désigne encore ce décodeur.
    void lier(const QString& lien);

    // Envoie tout (attend au plus 2 s que l'hôte lise quand le tampon est plein, sinon
    // HoteAbsent).
    void envoyer(const QByteArray& octets);
    // Jette ce que l'hôte n'a pas lu, comme une ligne série que personne n'écoute : il ne
    // recevra pas ces vieux passages en rouvrant le port.
    void oublierNonLus();
    // Ce que l'hôte a envoyé, en attendant au plus attenteMs le premier octet ; vide sinon.
    QByteArray recevoir(int attenteMs);
    // Découpe en commandes ce qui a été reçu (la fin incomplète attend) et met l'état à jour.
    QList<CommandeHote> commandes(int attenteMs = 0);
    // Tout ce que l'hôte a envoyé depuis le début (journal brut).
    const QByteArray& journal() const { return m_journal; }

    // Octets envoyés que l'hôte n'a pas encore lus (-1 hors pseudo-terminal).
    int nonLus() const;
    // Attend au moins minimumMs puis jusqu'à ce que l'hôte ait tout lu ; faux après maximumMs.
    bool attendreLecture(int minimumMs, int maximumMs) const;

    // Comme un décodeur qu'on débranche : l'autre bout voit le périphérique disparaître.
    void debrancher();

    bool enMarche() const { return m_enMarche; }
    int acquittements() const { return m_acquits; }
    // Heure de l'horloge du décodeur (posée par l'hôte), accélérée d'un facteur donné.
    int64_t heure() const;
    void setAcceleration(double facteur) { m_acceleration = facteur; }

private:
    int m_maitre = -1;
    int m_esclave = -1; // gardé ouvert : l'hôte peut fermer et rouvrir sans perdre le terminal
    QString m_chemin;
    QList<QByteArray> m_liens;
    QByteArray m_journal;
    QByteArray m_attente;
    bool m_enMarche = false;
    int m_acquits = 0;
    double m_acceleration = 1;
    int64_t m_horlogePosee = 0;
    std::chrono::steady_clock::time_point m_origine;
};

// Le nom d'une commande pour le journal : "horloge 00:00:00", "départ", "arrêt", "acquittement"...
QString NomCommande(const CommandeHote& c);
