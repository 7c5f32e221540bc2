#pragma once
// Chromium sans écran, piloté par son protocole de débogage (WebSocket) : un onglet, l'évaluation
// d'une expression de la page, sa capture. Chaque commande est attendue en faisant tourner la
// boucle d'événements, pour que le serveur de la page, dans ce même processus, la serve. Pour
// les essais et la démonstration ; le programme ne s'en sert pas.
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>
#include <functional>

class Navigateur {
public:
    Navigateur() = default;
    ~Navigateur();
    Navigateur(const Navigateur&) = delete;
    Navigateur& operator=(const Navigateur&) = delete;

    // Lance chromium (sans bac à sable : root dans l'intégration continue ; profil jetable).
    // Rend la raison d'un échec, vide sinon.
    QString lancer(int largeur, int hauteur);
    // Ouvre un onglet sur l'adresse et s'y attache.
    bool ouvrir(const QString& adresse);
    // Une commande du protocole ; son résultat (vide après le délai).
    QJsonObject commande(const QString& methode, const QJsonObject& parametres = {},
                         int delaiMs = 20000);
    // La valeur d'une expression de la page qui rend JSON.stringify({v: ...}).
    QJsonValue evaluer(const QString& expression);
    // La capture de l'onglet (nulle en cas d'échec).
    QImage capturer();

    // Fait tourner la boucle d'événements jusqu'à la condition (false après le délai).
    static bool Attendre(const std::function<bool()>& condition, int delaiMs);

private:
    QProcess m_processus;
    QTemporaryDir m_profil;
    QWebSocket m_ws;
    QString m_session;
    int m_id = 0;
    QHash<int, QJsonObject> m_reponses;
};
