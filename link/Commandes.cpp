#include "link/Commandes.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "link/Reception.h"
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

void SignalerProblemeConnexion(const QString& description, const QString& conseil) {
    if (description.isEmpty()) return;
    AfficherMessage(QStringLiteral("Problème de connexion au périphérique"), BoutonsInformation,
                    description + QStringLiteral(" !\r") + conseil);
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
            SignalerProblemeConnexion(resultat);
            if (resultat != u"Port déjà ouvert") resultat = QStringLiteral("Erreur");
        }
        return resultat;
    }
    // Une nouvelle session ne doit pas recoller la fin coupée de la précédente.
    if (Liaison* l = LiaisonDe(MSComm)) l->TamponReception.clear();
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

QByteArray CommandeHorloge(int64_t ms) {
    const int64_t s = (ms / 1000) % 86400;
    QByteArray c("\x1BH", 2);
    c.append(static_cast<char>(s / 3600));
    c.append(static_cast<char>(s / 60 % 60));
    c.append(static_cast<char>(s % 60));
    c.append("t\r\n", 3);
    return c;
}

namespace {

QString demarrer(PortSerie& MSComm, const QByteArray* horloge) {
    try {
        if (horloge) MSComm.Output(*horloge);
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

QString DemarrerDecodeur(PortSerie& MSComm, bool reglerHorloge) {
    return demarrer(MSComm, reglerHorloge ? &CommandeDepart1 : nullptr);
}

QString DemarrerDecodeurA(PortSerie& MSComm, int64_t horlogeMs) {
    const QByteArray horloge = CommandeHorloge(horlogeMs);
    return demarrer(MSComm, &horloge);
}

QString ArreterDecodeur(PortSerie& MSComm) {
    QString resultat;
    try {
        if (!MSComm.PortOpen()) {
            resultat = QStringLiteral("Port non ouvert !");
        } else {
            MSComm.Output(CommandeArret);
            QCoreApplication::processEvents();
            Liaison* l = LiaisonDe(MSComm);
            if (!l || !l->versTexteBrut()) {
                // Ce que le décodeur a envoyé avant de s'arrêter est encore enregistré.
                if (l) MSComm_OnComm(*l);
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
