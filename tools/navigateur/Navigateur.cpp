#include "tools/navigateur/Navigateur.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

bool Navigateur::Attendre(const std::function<bool()>& condition, int delaiMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > delaiMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

Navigateur::~Navigateur() {
    if (m_ws.state() == QAbstractSocket::ConnectedState)
        m_ws.sendTextMessage(QStringLiteral(R"({"id":999999,"method":"Browser.close"})"));
    Attendre([&] { return m_processus.state() == QProcess::NotRunning; }, 5000);
    if (m_processus.state() != QProcess::NotRunning) {
        m_processus.kill();
        m_processus.waitForFinished(5000);
    }
}

QString Navigateur::lancer(int largeur, int hauteur) {
    const QString programme = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (programme.isEmpty())
        return QStringLiteral("chromium introuvable (scripts/install-deps.sh l'installe)");
    m_processus.start(programme, {"--headless=new", "--no-sandbox", "--disable-gpu",
                                  "--no-first-run", "--disable-extensions", "--hide-scrollbars",
                                  "--user-data-dir=" + m_profil.path(), "--remote-debugging-port=0",
                                  QStringLiteral("--window-size=%1,%2").arg(largeur).arg(hauteur),
                                  "about:blank"});
    // Le port choisi par chromium et le chemin du navigateur, dans son profil.
    const QString port = m_profil.filePath(QStringLiteral("DevToolsActivePort"));
    if (!Attendre([&] { return QFile(port).size() > 0; }, 60000))
        return QStringLiteral("chromium n'a pas ouvert son port de débogage : ") +
               QString::fromUtf8(m_processus.readAllStandardError());
    QFile f(port);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("DevToolsActivePort illisible");
    const QList<QByteArray> lignes = f.readAll().split('\n');
    if (lignes.size() < 2) return QStringLiteral("DevToolsActivePort illisible");
    QObject::connect(&m_ws, &QWebSocket::textMessageReceived, [this](const QString& m) {
        const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
        if (o.contains(QStringLiteral("id"))) m_reponses[o.value(QStringLiteral("id")).toInt()] = o;
    });
    m_ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                       .arg(QString::fromLatin1(lignes[0].trimmed()),
                            QString::fromLatin1(lignes[1].trimmed()))));
    if (!Attendre([&] { return m_ws.state() == QAbstractSocket::ConnectedState; }, 20000))
        return QStringLiteral("pas de liaison avec chromium");
    return {};
}

bool Navigateur::ouvrir(const QString& adresse) {
    const QJsonObject cible =
        commande(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), adresse}});
    const QString id = cible.value(QStringLiteral("targetId")).toString();
    m_session = commande(QStringLiteral("Target.attachToTarget"),
                         {{QStringLiteral("targetId"), id}, {QStringLiteral("flatten"), true}})
                    .value(QStringLiteral("sessionId"))
                    .toString();
    return !m_session.isEmpty();
}

QJsonObject Navigateur::commande(const QString& methode, const QJsonObject& parametres,
                                 int delaiMs) {
    const int id = ++m_id;
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("method"), methode},
                  {QStringLiteral("params"), parametres}};
    if (!m_session.isEmpty()) o[QStringLiteral("sessionId")] = m_session;
    m_ws.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    if (!Attendre([&] { return m_reponses.contains(id); }, delaiMs)) return {};
    return m_reponses.take(id).value(QStringLiteral("result")).toObject();
}

QJsonValue Navigateur::evaluer(const QString& expression) {
    const QJsonObject r =
        commande(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), expression},
                                                      {QStringLiteral("returnByValue"), true}});
    const QString json =
        r.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString();
    return QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("v"));
}

QImage Navigateur::capturer() {
    const QByteArray png = QByteArray::fromBase64(
        commande(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), "png"}})
            .value(QStringLiteral("data"))
            .toString()
            .toLatin1());
    return QImage::fromData(png, "PNG");
}
