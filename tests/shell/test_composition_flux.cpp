// Le programme composé lance le flux des tableaux d'affichage quand FluxTableau.ini le demande :
// un tableau qui se connecte reçoit $I ; un port déjà pris est dit, avec sa raison.
#include "app/Composition.h"
#include "tests/shell/Dossier.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

quint16 PortLibre() {
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

} // namespace

TEST(CompositionFlux, LanceSelonFluxTableauIni) {
    DossierEssai dossier;
    const quint16 port = PortLibre();
    ASSERT_NE(port, 0);
    QFile ini(dossier.chemin(QStringLiteral("FluxTableau.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[flux]\nactif=oui\nport=%1\ncourse=1\n").arg(port).toLatin1());
    ini.close();
    {
        Composition composition;
        EXPECT_EQ(composition.demarrerPublicationSelonReglages(), QString());
        QTcpSocket tableau;
        tableau.connectToHost(QHostAddress::LocalHost, port);
        QByteArray recu;
        QElapsedTimer t;
        t.start();
        while (!recu.contains("\r\n") && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            recu += tableau.readAll();
        }
        EXPECT_TRUE(recu.startsWith("$I,\"")) << recu.toStdString();
    }
    // Le port pris par un autre : la raison, en clair.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, port));
    Composition composition;
    const QString echec = composition.demarrerPublicationSelonReglages();
    EXPECT_TRUE(echec.startsWith(
        QStringLiteral("Le flux des tableaux ne peut pas écouter 127.0.0.1:%1 : ").arg(port)))
        << echec.toStdString();
}
