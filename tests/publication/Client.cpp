#include "tests/publication/Client.h"
#include "tests/link/Banc.h"
#include <QHostAddress>

ReponseBrute Decouper(const QByteArray& brut) {
    ReponseBrute r;
    const qsizetype fin = brut.indexOf("\r\n\r\n");
    const QByteArray tete = fin < 0 ? brut : brut.left(fin);
    if (tete.startsWith("HTTP/1.1 ")) r.statut = tete.mid(9, 3).toInt();
    r.entetes = tete;
    if (fin >= 0) r.corps = brut.mid(fin + 4);
    return r;
}

std::unique_ptr<QTcpSocket> Connecter(quint16 port) {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    return s;
}

ReponseBrute Echanger(quint16 port, const QByteArray& requete, int delaiMs) {
    auto s = Connecter(port);
    QByteArray recu;
    if (!AttendreQue([&] { return s->state() == QAbstractSocket::ConnectedState; }, delaiMs))
        return {};
    s->write(requete);
    const bool ferme = AttendreQue(
        [&] {
            recu += s->readAll();
            return s->state() == QAbstractSocket::UnconnectedState;
        },
        delaiMs);
    recu += s->readAll();
    ReponseBrute r = Decouper(recu);
    r.ferme = ferme;
    return r;
}
