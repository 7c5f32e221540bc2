#pragma once
// Le port série du décodeur au-dessus de QSerialPort : numéro de port, texte des réglages, seuil
// de réception, taille du tampon, ouverture, sortie, entrée, dernier événement et notification
// OnComm sur le fil de l'interface, où la réception des passages travaille.
// Le port ComN est le lien ports/comN du dossier du programme quand il existe, sinon
// /dev/ttyS<N-1>.
#include "base/Erreur.h"
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

// Genres d'événement rendus par CommEvent : lignes et réception sous 1000, erreurs au-dessus.
namespace EvenementCom {
constexpr int EnvoiVide = 1;
constexpr int Reception = 2;
constexpr int Cts = 3;
constexpr int Dsr = 4;
constexpr int Cd = 5;
constexpr int Sonnerie = 6;
constexpr int FinFichier = 7;
constexpr int Rupture = 1001;
constexpr int ErreurTrame = 1004;
constexpr int Debordement = 1006;
constexpr int TamponPlein = 1008;
constexpr int ErreurParite = 1009;
} // namespace EvenementCom

// Réglages de ligne lus dans un texte "vitesse,parité,bits,arrêt".
struct ReglagesSerie {
    qint32 vitesse = 19200;
    QSerialPort::Parity parite = QSerialPort::NoParity;
    QSerialPort::DataBits bits = QSerialPort::Data8;
    QSerialPort::StopBits arret = QSerialPort::OneStop;
};
// Le périphérique a disparu : PortPerdu le signale déjà à l'opérateur.
class ErreurPortPerdu : public Erreur {
public:
    using Erreur::Erreur;
};

// Lève Erreur quand le texte ne peut pas être appliqué.
ReglagesSerie LireReglages(const QString& texte);

class PortSerie : public QObject {
    Q_OBJECT
public:
    explicit PortSerie(QObject* parent = nullptr);
    ~PortSerie() override;

    int CommPort() const { return m_numero; }
    // Erreur "Port déjà ouvert" quand le port est ouvert.
    void setCommPort(int numero);
    QString Settings() const { return m_reglages; }
    // Erreur quand le texte ne peut pas être appliqué.
    void setSettings(const QString& texte);
    int RThreshold() const { return m_seuil; }
    void setRThreshold(int seuil) { m_seuil = seuil; }
    // Gardée pour le contrat ; aucun octet reçu n'est jamais perdu à cause d'elle.
    int InBufferSize() const { return m_tailleEntree; }
    void setInBufferSize(int taille) { m_tailleEntree = taille; }

    bool PortOpen() const { return m_port.isOpen(); }
    // Ouverture : Erreur avec une description française (port, périphérique, cause).
    void setPortOpen(bool ouvert);

    // Envoie les octets tels quels, NUL compris. Erreur quand le port est fermé, ErreurPortPerdu
    // quand le périphérique a disparu.
    void Output(const QByteArray& octets);
    // Tout ce que le système a déjà reçu, un octet par caractère ; le tampon est vidé. Attend au
    // plus attenteMs le premier octet, sans rendre la main à la boucle d'événements.
    QString Input(int attenteMs = 0);
    // Le périphérique a disparu depuis l'ouverture (PortPerdu est émis ou va l'être).
    bool Perdu() const { return m_pertePrevue; }
    int CommEvent() const { return m_evenement; }

    // Le périphérique réellement ouvert (ou qui le serait), pour les messages.
    QString Peripherique() const;

signals:
    // Un événement du port, sur le fil de l'interface ; CommEvent() dit lequel.
    void OnComm();
    // Le périphérique a disparu pendant que le port était ouvert : le port est fermé.
    void PortPerdu(const QString& description);

private:
    void surDonnees();
    void surErreur(QSerialPort::SerialPortError erreur);
    void perdre();
    QString nomPort() const;
    QString causeOuverture(const QString& peripherique) const;

    QSerialPort m_port;
    int m_numero = 1;
    QString m_reglages = QStringLiteral("9600,n,8,1");
    int m_seuil = 0;
    int m_tailleEntree = 1024;
    int m_evenement = 0;
    bool m_dansInput = false;
    bool m_pertePrevue = false;
    QString m_ouvert; // périphérique de la session en cours
};

// "Problème de connexion au périphérique" : la description, " !", puis le conseil (par défaut,
// aller corriger dans la configuration). Rien quand la description est vide.
void SignalerProblemeConnexion(
    const QString& description,
    const QString& conseil = QStringLiteral("Allez dans l'option configuration pour corriger le "
                                            "problème."));
