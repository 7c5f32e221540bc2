#include "link/Commandes.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "timing/Nombres.h"
#include <QCoreApplication>
#include <cmath>

namespace {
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

QString OuvrirPort(Liaison& liaison) {
    PortSerie& MSComm = liaison.MSComm;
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
            SignalerProblemeConnexion(resultat);
            if (resultat != u"Port déjà ouvert") resultat = QStringLiteral("Erreur");
        }
        return resultat;
    }
    // Une nouvelle session ne doit pas recoller la fin coupée de la précédente.
    liaison.TamponReception.clear();
    return QStringLiteral("Port ") + port + QStringLiteral(" ouvert !");
}

QString FermerPort(Liaison& liaison) {
    PortSerie& MSComm = liaison.MSComm;
    const QString port = parametres().Port;
    if (MSComm.PortOpen()) {
        MSComm.setPortOpen(false);
        return QStringLiteral("Port ") + port + QStringLiteral(" fermer");
    }
    return QStringLiteral("Port ") + port + QStringLiteral(" déjà Fermer");
}

namespace {

QString demarrer(Liaison& liaison, bool reglerHorloge) {
    PortSerie& MSComm = liaison.MSComm;
    try {
        if (reglerHorloge) {
            liaison.offrirLeRecu();
            MSComm.Output(CommandeDepart1);
            // L'époque change avant que la main soit rendue : les enregistrements traités
            // ensuite se placent sur la nouvelle horloge.
            liaison.Horloge.remiseAZero();
        }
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

} // namespace

QString DemarrerDecodeur(Liaison& liaison, bool reglerHorloge) {
    return demarrer(liaison, reglerHorloge);
}

QString ArreterDecodeur(Liaison& liaison) {
    PortSerie& MSComm = liaison.MSComm;
    QString resultat;
    try {
        if (!MSComm.PortOpen()) {
            resultat = QStringLiteral("Port non ouvert !");
        } else {
            MSComm.Output(CommandeArret);
            QCoreApplication::processEvents();
            if (!liaison.versTexteBrut()) {
                // Ce que le décodeur a envoyé avant de s'arrêter est encore enregistré.
                liaison.recevoir();
                resultat = FermerPort(liaison);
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
