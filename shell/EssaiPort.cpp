#include "EssaiPort.h"
#include "Commandes.h"
#include "Message.h"
#include "Parametres.h"
#include "PortSerie.h"

void EssayerPort(PortSerie& MSComm) {
    if (MSComm.PortOpen()) return;
    // Le tampon d'entrée garde sa taille : seul OuvrirPort la fixe.
    MSComm.setCommPort(NumeroPort(parametres().Port));
    MSComm.setRThreshold(1);
    MSComm.setSettings(ReglagesLigne(parametres()));
    MSComm.setPortOpen(true);
    MSComm.setPortOpen(false);
}

void SignalerProblemeConnexion(const QString& description) {
    if (description.isEmpty()) return;
    AfficherMessage(
        QStringLiteral("Problème de connexion au périphérique"), Boutons::Information,
        description + QStringLiteral(" !") + QChar(u'\r') +
            QStringLiteral("Allez dans l'option configuration pour corriger le problème."));
}
