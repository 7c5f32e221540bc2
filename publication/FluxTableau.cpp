#include "publication/FluxTableau.h"
#include "base/Horloge.h"
#include "publication/Instantane.h"
#include "timing/Programme.h"
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

FluxTableau::FluxTableau(Programme& prog, const ReglagesFlux& reglages, QObject* parent)
    : QObject(parent), m_prog(prog), m_reglages(reglages) {
    m_minuteur.setSingleShot(true);
    m_minuteur.setInterval(m_reglages.periodeMs);
    connect(&m_minuteur, &QTimer::timeout, this, qOverload<>(&FluxTableau::relever));
    m_battement.setInterval(1000);
    connect(&m_battement, &QTimer::timeout, this, &FluxTableau::battre);
    m_complet.setInterval(m_reglages.rafraichissementS * 1000);
    connect(&m_complet, &QTimer::timeout, this, &FluxTableau::rafraichir);
}

FluxTableau::~FluxTableau() {
    arreter();
}

QString FluxTableau::demarrer() {
    if (enService()) return {};
    QHostAddress adresse;
    if (!adresse.setAddress(m_reglages.adresse))
        return QStringLiteral("Adresse du flux des tableaux illisible : %1")
            .arg(m_reglages.adresse);
    std::vector<int> courses;
    if (m_reglages.course == 0)
        courses = {1, 2, 3, 4};
    else
        courses = {m_reglages.course};
    for (size_t k = 0; k < courses.size(); ++k) {
        auto* serveur = new QTcpServer(this);
        // Une rafale de connexions attend dans la file du système plutôt que d'être perdue ; les
        // bornes s'appliquent à chacune quand elle est prise.
        serveur->setListenBacklogSize(512);
        serveur->setMaxPendingConnections(64);
        // Port 0 : chaque course a son port libre.
        const quint16 port = m_reglages.port == 0 ? quint16(0) : quint16(m_reglages.port + int(k));
        if (!serveur->listen(adresse, port)) {
            const QString raison =
                QStringLiteral("Le flux des tableaux ne peut pas écouter %1:%2 : %3")
                    .arg(m_reglages.adresse)
                    .arg(port)
                    .arg(serveur->errorString());
            delete serveur;
            arreter();
            return raison;
        }
        const int n = courses[k];
        connect(serveur, &QTcpServer::newConnection, this,
                [this, serveur, n] { accepter(serveur, n); });
        m_serveurs.emplace_back(serveur, n);
    }
    if (!m_ecoute) {
        m_ecoute = true;
        SuivreCourses(m_prog, this, [this](int n) { marquer(n); });
    }
    m_battement.start();
    m_complet.start();
    return {};
}

void FluxTableau::arreter() {
    m_battement.stop();
    m_complet.stop();
    m_minuteur.stop();
    for (Client& c : m_clients)
        if (c.socket) {
            c.socket->disconnect(this);
            c.socket->abort();
            c.socket->deleteLater();
        }
    m_clients.clear();
    for (auto& [serveur, n] : m_serveurs)
        delete serveur;
    m_serveurs.clear();
    if (m_ecoute) {
        m_ecoute = false;
        for (int n = 1; n <= 4; ++n) {
            m_prog.course(n).disconnect(this);
            m_prog.course(n).MSFlexGrid.disconnect(this);
        }
    }
    for (Suivi& s : m_courses)
        s = Suivi{};
}

quint16 FluxTableau::port(int n) const {
    for (const auto& [serveur, course] : m_serveurs)
        if (course == n) return serveur->serverPort();
    return 0;
}

int FluxTableau::tableaux() const {
    return int(std::count_if(m_clients.begin(), m_clients.end(),
                             [](const Client& c) { return c.socket; }));
}

int FluxTableau::clientsDe(int n) const {
    return int(std::count_if(m_clients.begin(), m_clients.end(),
                             [n](const Client& c) { return c.socket && c.course == n; }));
}

void FluxTableau::accepter(QTcpServer* serveur, int n) {
    while (QTcpSocket* s = serveur->nextPendingConnection()) {
        std::erase_if(m_clients, [](const Client& c) { return !c.socket; });
        const QHostAddress adresse = s->peerAddress();
        int surCePort = 0, memeAdresse = 0;
        for (const Client& c : m_clients) {
            if (c.course != n) continue;
            ++surCePort;
            memeAdresse += c.socket->peerAddress().isEqual(adresse);
        }
        if (surCePort >= m_reglages.clients || memeAdresse >= m_reglages.clientsParAdresse) {
            // Rien n'est gardé pour un refus : fermé tout de suite.
            ++m_compteurs.refus;
            s->abort();
            s->deleteLater();
            continue;
        }
        ++m_compteurs.tableaux;
        s->setParent(this);
        // Jamais plus que cela lu d'un coup : un bavard ne tient pas de mémoire.
        s->setReadBufferSize(4096);
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            for (Client& c : m_clients)
                if (c.socket == s) {
                    c.recus += s->skip(s->bytesAvailable());
                    if (c.recus > BavardageMax) {
                        ++m_compteurs.coupesBavards;
                        s->abort();
                    }
                    return;
                }
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { oublier(s); });
        connect(s, &QAbstractSocket::errorOccurred, this, [this, s] {
            if (s->state() == QAbstractSocket::UnconnectedState) oublier(s);
        });
        // Le nouveau venu part de ce que les autres ont déjà : les changements en attente leur
        // sont d'abord envoyés.
        Suivi& suivi = m_courses[size_t(n - 1)];
        if (suivi.releveFait && suivi.sale) relever(n);
        if (!suivi.releveFait) {
            suivi.releve = Relever(m_prog, n, nullptr);
            suivi.releveFait = true;
            suivi.sale = false;
        }
        m_clients.push_back({s, n, 0});
        const QString heure = HeureDuJour();
        ecrire(m_clients.back(), octets(TexteInit(QDateTime::currentDateTime()) +
                                        TexteComplet(suivi.releve, m_reglages.circuit, heure)));
    }
}

void FluxTableau::oublier(QTcpSocket* s) {
    for (Client& c : m_clients)
        if (c.socket == s) {
            c.socket = nullptr;
            s->deleteLater();
        }
    // Sans tableau, la course n'est plus relevée : son prochain tableau repart d'un relevé neuf.
    for (int n = 1; n <= 4; ++n)
        if (clientsDe(n) == 0) m_courses[size_t(n - 1)] = Suivi{};
}

void FluxTableau::marquer(int n) {
    Suivi& s = m_courses[size_t(n - 1)];
    if (!s.releveFait) return;
    s.sale = true;
    // Le minuteur armé n'est pas relancé : une course qui change sans cesse est relevée à
    // chaque période, pas repoussée.
    if (!m_minuteur.isActive()) m_minuteur.start();
}

void FluxTableau::publierMaintenant() {
    m_minuteur.stop();
    relever();
}

void FluxTableau::relever() {
    for (int n = 1; n <= 4; ++n)
        if (m_courses[size_t(n - 1)].sale) relever(n);
}

void FluxTableau::relever(int n) {
    Suivi& s = m_courses[size_t(n - 1)];
    s.sale = false;
    if (!s.releveFait) return;
    ++m_compteurs.releves;
    ReleveCourse releve = Relever(m_prog, n, &s.releve);
    bool reinitialiser = false;
    const QString heure = HeureDuJour();
    const QString texte = TexteChangements(s.releve, releve, heure, reinitialiser);
    s.releve = std::move(releve);
    if (reinitialiser) {
        envoyer(n, TexteInit(QDateTime::currentDateTime()) +
                       TexteComplet(s.releve, m_reglages.circuit, heure));
        return;
    }
    for (const ConcurrentReleve& c : s.releve.concurrents)
        m_compteurs.passages += qint64(c.passages.size());
    if (!texte.isEmpty()) envoyer(n, texte);
}

void FluxTableau::battre() {
    for (int n = 1; n <= 4; ++n) {
        Suivi& s = m_courses[size_t(n - 1)];
        if (!s.releveFait) continue;
        // Le nom d'une course et son classeur changent sans signal : relevés à chaque seconde.
        relever(n);
        if (s.releve.publiee && s.releve.etat != EtatCourse::Arretee)
            envoyer(n, TexteBattement(s.releve, HeureDuJour()));
    }
}

void FluxTableau::rafraichir() {
    const QString heure = HeureDuJour();
    for (int n = 1; n <= 4; ++n) {
        Suivi& s = m_courses[size_t(n - 1)];
        if (!s.releveFait) continue;
        relever(n);
        envoyer(n, TexteComplet(s.releve, m_reglages.circuit, heure));
    }
}

QByteArray FluxTableau::octets(const QString& texte) const {
    return m_reglages.latin1 ? texte.toLatin1() : texte.toUtf8();
}

void FluxTableau::envoyer(int n, const QString& texte) {
    if (texte.isEmpty()) return;
    // Les mêmes octets pour tous : leur coût ne dépend pas du nombre de tableaux.
    const QByteArray o = octets(texte);
    for (size_t k = 0; k < m_clients.size(); ++k)
        if (m_clients[k].socket && m_clients[k].course == n) ecrire(m_clients[k], o);
}

void FluxTableau::ecrire(Client& c, const QByteArray& o) {
    QTcpSocket* s = c.socket;
    if (!s) return;
    if (s->bytesToWrite() > RetardMax) {
        ++m_compteurs.coupesLents;
        s->abort();
        return;
    }
    s->write(o);
}
