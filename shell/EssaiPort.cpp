#include "shell/EssaiPort.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Commandes.h"
#include "link/PortSerie.h"

void EssayerPort(PortSerie& MSComm) {
    if (MSComm.PortOpen()) return;
    // Le tampon d'entrée garde sa taille : seul OuvrirPort la fixe.
    MSComm.setCommPort(NumeroPort(parametres().Port));
    MSComm.setRThreshold(1);
    MSComm.setSettings(ReglagesLigne(parametres()));
    MSComm.setPortOpen(true);
    MSComm.setPortOpen(false);
}
