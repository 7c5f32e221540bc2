#include "Commandes.h"
#include "Erreur.h"
#include "Liaison.h"
#include "Message.h"
#include "Nombres.h"
#include "Parametres.h"
#include "Programme.h"
#include "Reception.h"
#include <QCoreApplication>
#include <cmath>

namespace {
const QString FenetreConfiguration = QStringLiteral("Frm_Configuration");
constexpr int BoutonsInformation = Boutons::Ok + Boutons::Information;
} // namespace

int NumeroPort(const QString& port) {
    QString reste = port;
    reste.replace(QStringLiteral("Com"), QString(), Qt::CaseSensitive);
    const double v = LectureSouple(reste);
    // Hors des numéros possibles : 0, que l'ouverture refuse avec son message.
    if (!(v >= 0 && v <= 32767)) return 0;
    return static_cast<int>(std::nearbyint(v));
}

QString ReglagesLigne(const Parametres& p) {
    const QString parite = p.Parite == u"Paire" ? QStringLiteral("y") : QStringLiteral("n");
    return p.Vitesse + u',' + parite + u',' + p.BitsDonnees + u',' + p.StopBit;
}

QString OuvrirPort(PortSerie& MSComm) {
    const QString port = parametres().Port;
    if (MSComm.PortOpen()) return QStringLiteral("Port ") + port + QStringLiteral(" déjà ouvert");
    try {
        MSComm.setCommPort(NumeroPort(port));
        MSComm.setRThreshold(1);
        MSComm.setInBufferSize(64);
        MSComm.setSettings(ReglagesLigne(parametres()));
        MSComm.setPortOpen(true);
    } catch (const Erreur& e) {
        QString resultat = e.description();
        if (!resultat.isEmpty()) {
            AfficherMessage(QStringLiteral("Problème de connexion au périphérique"),
                            BoutonsInformation,
                            resultat + QStringLiteral(" !\rAllez dans l'option configuration pour "
                                                      "corriger le problème."));
            if (resultat != u"Port déjà ouvert") resultat = QStringLiteral("Erreur");
        }
        return resultat;
    }
    // Une nouvelle session ne doit pas recoller la fin coupée de la précédente.
    if (&MSComm == &liaison().MSComm) liaison().TamponReception.clear();
    return QStringLiteral("Port ") + port + QStringLiteral(" ouvert !");
}

QString FermerPort(PortSerie& MSComm) {
    const QString port = parametres().Port;
    if (MSComm.PortOpen()) {
        MSComm.setPortOpen(false);
        return QStringLiteral("Port ") + port + QStringLiteral(" fermer");
    }
    return QStringLiteral("Port ") + port + QStringLiteral(" déjà Fermer");
}

QString DemarrerDecodeur(PortSerie& MSComm) {
    try {
        MSComm.Output(CommandeDepart1);
        MSComm.Output(CommandeDepart2);
        QCoreApplication::processEvents();
    } catch (const Erreur& e) {
        if (!e.description().isEmpty())
            AfficherMessage(QStringLiteral("Démarrage Impossible"), BoutonsInformation,
                            e.description() + QStringLiteral(" !"));
        return QStringLiteral("Non");
    }
    return {};
}

QString ArreterDecodeur(PortSerie& MSComm) {
    QString resultat;
    try {
        if (!MSComm.PortOpen()) {
            resultat = QStringLiteral("Port non ouvert !");
        } else {
            MSComm.Output(CommandeArret);
            QCoreApplication::processEvents();
            if (programme().NomFeuilleActive != FenetreConfiguration) {
                // Ce que le décodeur a envoyé avant de s'arrêter est encore enregistré.
                MSComm_OnComm(MSComm);
                resultat = FermerPort(MSComm);
            }
        }
    } catch (const Erreur& e) {
        if (!e.description().isEmpty())
            AfficherMessage(QStringLiteral("Arrêt Impossible"), BoutonsInformation,
                            e.description() + QStringLiteral(" !"));
        return resultat;
    }
    if (!resultat.isEmpty())
        AfficherMessage(QStringLiteral("Arrêt du port"), BoutonsInformation,
                        resultat + QStringLiteral(" !"));
    return resultat;
}
