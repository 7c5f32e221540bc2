#include "publication/Serveur.h"
#include "publication/Diffusion.h"
#include "publication/Pages.h"
#include "publication/Requete.h"
#include "timing/Programme.h"
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <algorithm>
#include <sys/socket.h>

namespace {

const char* TexteStatut(int s) {
    switch (s) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

QByteArray Reponse(int statut, const QByteArray& type, const QByteArray& corps, bool avecCorps,
                   const QByteArray& autres = QByteArray()) {
    QByteArray r = "HTTP/1.1 " + QByteArray::number(statut) + ' ' + TexteStatut(statut) + "\r\n";
    r += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(corps.size()) +
         "\r\nConnection: close\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
         "Content-Security-Policy: default-src 'self'\r\n" +
         autres + "\r\n";
    if (avecCorps) r += corps;
    return r;
}

QByteArray Erreur(int statut, const QString& texte, bool avecCorps = true,
                  const QByteArray& autres = QByteArray()) {
    return Reponse(statut, "text/html; charset=utf-8",
                   PageErreur(statut, QString::fromLatin1(TexteStatut(statut)), texte), avecCorps,
                   autres);
}

// Le numéro de course d'un chemin "/prefixe/N" (1 à 4), 0 sinon.
int NumeroDe(const QByteArray& chemin, const QByteArray& prefixe) {
    if (!chemin.startsWith(prefixe) || chemin.size() != prefixe.size() + 1) return 0;
    const char c = chemin.back();
    return c >= '1' && c <= '4' ? c - '0' : 0;
}

// Fin d'une réponse sans perdre ce qu'elle dit : une fois tout écrit, seul le sens serveur vers
// client est fermé ; ce que le client envoie encore (une requête refusée, son corps) est lu et
// jeté jusqu'à ce qu'il ferme de son côté. Fermer tout de suite sur des octets non lus ferait
// partir une remise à zéro qui peut effacer la réponse chez lui.
void FermerEnDouceur(QTcpSocket* s) {
    QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->skip(s->bytesAvailable()); });
    const auto fermer = [s] {
        if (s->bytesToWrite() == 0 && s->state() == QAbstractSocket::ConnectedState)
            ::shutdown(int(s->socketDescriptor()), SHUT_WR);
    };
    QObject::connect(s, &QTcpSocket::bytesWritten, s, fermer);
    s->skip(s->bytesAvailable());
    fermer();
}

QString TexteTropDeLecteurs() {
    return QStringLiteral("Trop de lecteurs à la fois : réessayez dans un instant.");
}

// La clé d'une machine : son adresse IPv4, ou le préfixe /64 d'une IPv6 (une machine y change
// d'adresse à volonté).
quint32 CleAdresse(const QHostAddress& a) {
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    if (v4) return ip;
    const Q_IPV6ADDR v6 = a.toIPv6Address();
    return quint32(qHash(QByteArrayView(reinterpret_cast<const char*>(v6.c), 8)));
}

} // namespace

// Une connexion : la requête lue dans un tampon borné, puis une réponse et la fermeture, ou le
// flux d'une course tenu ouvert.
class ServeurResultats::Connexion : public QObject {
public:
    enum class Etat { Lecture, Reponse, Flux };

    Connexion(ServeurResultats& serveur, QTcpSocket* s, quint32 cle)
        : QObject(&serveur), adresse(cle), arrivee(++serveur.m_arrivees), m_serveur(serveur) {
        socket = s;
        socket->setParent(this);
        // Jamais plus que cela lu d'un coup : la mémoire tenue par un client reste bornée.
        socket->setReadBufferSize(LectureRequete::EntetesMax * 2);
        m_delai.setSingleShot(true);
        connect(&m_delai, &QTimer::timeout, this, [this] {
            if (etat == Etat::Lecture && m_tampon.isEmpty()) {
                // Rien reçu : une connexion ouverte d'avance ou tenue pour rien, fermée sans
                // réponse (un navigateur en ouvre une autre quand il en a besoin).
                ++m_serveur.m_compteurs.muettes;
                m_serveur.compter(this, Aucun);
                socket->abort();
            } else if (etat == Etat::Lecture) {
                ++m_serveur.m_compteurs.delais;
                repondre(Erreur(408, QStringLiteral("La requête n'est pas arrivée à temps.")));
            } else {
                // La réponse n'a pas été lue à temps.
                socket->abort();
            }
        });
        m_horloge.start();
        m_delai.start(
            std::min(serveur.m_reglages.delaiInactifMs, serveur.m_reglages.delaiRequeteMs));
        connect(socket, &QTcpSocket::readyRead, this, &Connexion::lire);
        connect(socket, &QTcpSocket::disconnected, this, &Connexion::fin);
        connect(socket, &QAbstractSocket::errorOccurred, this, [this] {
            if (socket->state() == QAbstractSocket::UnconnectedState) fin();
        });
        // La réponse entière écrite : la connexion sort du budget des requêtes et n'attend plus
        // que la fermeture du client, peu de temps.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (etat != Etat::Reponse || socket->bytesToWrite() > 0 || m_enFermeture) return;
            m_serveur.compter(this, Aucun);
            m_enFermeture = true;
            if (m_serveur.m_fermetures >= FermeturesMax) {
                socket->abort();
                return;
            }
            ++m_serveur.m_fermetures;
            m_compteFermeture = true;
            m_delai.start(AttenteFermetureMs);
        });
    }

    void ecrireFlux(const QByteArray& texte) {
        if (socket->bytesToWrite() > RetardFluxMax) {
            ++m_serveur.m_compteurs.lecteursCoupes;
            socket->abort();
            return;
        }
        socket->write(texte);
    }

    // Coupée pour laisser sa place à une autre adresse : un 503, comme un refus.
    void ceder() {
        ++m_serveur.m_compteurs.cedees;
        m_serveur.compter(this, Aucun);
        if (etat == Etat::Flux) {
            m_serveur.m_flux[size_t(flux - 1)].erase(this);
            socket->abort();
            return;
        }
        repondre(Erreur(503, TexteTropDeLecteurs(), true, "Retry-After: 5\r\n"));
    }

    QTcpSocket* socket = nullptr;
    Etat etat = Etat::Lecture;
    Budget budget = Aucun;
    const quint32 adresse;
    const qint64 arrivee;
    int flux = 0;

private:
    void fin() {
        if (m_fini) return;
        m_fini = true;
        m_delai.stop();
        if (m_compteFermeture) --m_serveur.m_fermetures;
        m_serveur.oublier(this);
        deleteLater();
    }

    void lire() {
        if (etat != Etat::Lecture) {
            // Après la requête, rien n'est attendu du client : jeté.
            socket->skip(socket->bytesAvailable());
            return;
        }
        const bool premier = m_tampon.isEmpty();
        m_tampon += socket->read(LectureRequete::EntetesMax + 1 - m_tampon.size());
        if (premier && !m_tampon.isEmpty())
            // Le premier octet reçu : le reste du délai de la requête entière.
            m_delai.start(
                std::max<qint64>(1, m_serveur.m_reglages.delaiRequeteMs - m_horloge.elapsed()));
        const LectureRequete l = LireRequete(m_tampon);
        if (l.etat == LectureRequete::Refusee)
            refuser(l.statut, l.raison, !l.tete, l.autres);
        else if (l.etat == LectureRequete::Acceptee)
            servir(l.chemin, l.tete);
    }

    void refuser(int statut, const QString& texte, bool avecCorps = true,
                 const QByteArray& autres = QByteArray()) {
        ++m_serveur.m_compteurs.erreurs;
        repondre(Erreur(statut, texte, avecCorps, autres));
    }

    void repondre(const QByteArray& reponse) {
        etat = Etat::Reponse;
        m_tampon.clear();
        socket->write(reponse);
        FermerEnDouceur(socket);
        // Le client a ce délai pour lire la réponse et fermer ; ensuite la connexion est coupée.
        m_delai.start(m_serveur.m_reglages.delaiRequeteMs);
    }

    void servir(const QByteArray& chemin, bool tete) {
        Diffusion& d = m_serveur.m_diffusion;
        Programme& prog = programme();
        const bool avecCorps = !tete;
        if (chemin == "/" || chemin == "/courses") {
            std::vector<const InstantaneCourse*> courses;
            for (int n = 1; n <= 4; ++n)
                if (CoursePubliee(prog, n)) courses.push_back(&d.instantane(n));
            ok(chemin == "/"
                   ? Reponse(200, "text/html; charset=utf-8", PageAccueil(courses), avecCorps)
                   : Reponse(200, "application/json", ListeCourses(courses), avecCorps));
            return;
        }
        if (const int n = NumeroDe(chemin, "/course/"); n && CoursePubliee(prog, n)) {
            ok(Reponse(200, "text/html; charset=utf-8", PageCourse(d.instantane(n)), avecCorps));
            return;
        }
        if (const int n = NumeroDe(chemin, "/annonceur/"); n && CoursePubliee(prog, n)) {
            ok(Reponse(200, "text/html; charset=utf-8", PageCourse(d.instantane(n), true),
                       avecCorps));
            return;
        }
        if (const int n = NumeroDe(chemin, "/donnees/"); n && CoursePubliee(prog, n)) {
            ok(Reponse(200, "application/json", JsonComplet(d.instantane(n)), avecCorps));
            return;
        }
        if (const int n = NumeroDe(chemin, "/flux/"); n && CoursePubliee(prog, n)) {
            ouvrirFlux(n, tete);
            return;
        }
        QByteArray type;
        const QByteArray fichier = FichierStatique(chemin, type);
        if (!fichier.isEmpty()) {
            ok(Reponse(200, type, fichier, avecCorps));
            return;
        }
        refuser(404, QStringLiteral("Cette page n'existe pas."), avecCorps);
    }

    void ok(const QByteArray& reponse) {
        ++m_serveur.m_compteurs.requetes;
        repondre(reponse);
    }

    void ouvrirFlux(int n, bool tete) {
        const QByteArray entetes = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; "
                                   "charset=utf-8\r\nCache-Control: no-store\r\n"
                                   "X-Content-Type-Options: nosniff\r\n";
        if (tete) {
            ok(entetes + "Connection: close\r\n\r\n");
            return;
        }
        // Le lecteur passe du budget des requêtes à celui du flux, s'il y a une place.
        if (!m_serveur.placePour(Flux, adresse, this)) {
            ++m_serveur.m_compteurs.refusPlein;
            m_serveur.compter(this, Aucun);
            repondre(Erreur(503, TexteTropDeLecteurs(), true, "Retry-After: 5\r\n"));
            return;
        }
        m_serveur.compter(this, Flux);
        ++m_serveur.m_compteurs.requetes;
        etat = Etat::Flux;
        flux = n;
        m_tampon.clear();
        m_delai.stop();
        socket->write(entetes + "Connection: keep-alive\r\n\r\nretry: 2000\n\n");
        socket->write(m_serveur.m_diffusion.evenementComplet(n));
        m_serveur.m_flux[size_t(n - 1)].insert(this);
    }

    ServeurResultats& m_serveur;
    QByteArray m_tampon;
    QTimer m_delai;
    QElapsedTimer m_horloge;
    bool m_fini = false;
    bool m_enFermeture = false;
    bool m_compteFermeture = false;
};

ServeurResultats::ServeurResultats(Diffusion& diffusion, const ReglagesPublication& reglages,
                                   QObject* parent)
    : QTcpServer(parent), m_diffusion(diffusion), m_reglages(reglages) {
    connect(&diffusion, &Diffusion::evenement, this, &ServeurResultats::diffuser);
    // Un commentaire du flux toutes les 15 s : les intermédiaires gardent la connexion, et un
    // lecteur parti sans fermer est découvert.
    m_battement.setInterval(15000);
    connect(&m_battement, &QTimer::timeout, this, [this] {
        for (auto& lecteurs : m_flux)
            for (Connexion* c : std::set<Connexion*>(lecteurs))
                c->ecrireFlux(":\n\n");
    });
    // Une rafale de connexions attend dans la file du système plutôt que d'être perdue ; la borne
    // des connexions tenues s'applique à chacune quand elle est prise.
    setListenBacklogSize(512);
}

ServeurResultats::~ServeurResultats() {
    arreter();
}

QString ServeurResultats::demarrer() {
    if (isListening()) return {};
    QHostAddress adresse;
    if (!adresse.setAddress(m_reglages.adresse))
        return QStringLiteral("Adresse de publication illisible : %1").arg(m_reglages.adresse);
    if (!listen(adresse, quint16(m_reglages.port)))
        return QStringLiteral("La publication ne peut pas écouter %1:%2 : %3")
            .arg(m_reglages.adresse)
            .arg(m_reglages.port)
            .arg(errorString());
    m_battement.start();
    return {};
}

void ServeurResultats::arreter() {
    close();
    m_battement.stop();
    for (Connexion* c : std::set<Connexion*>(m_connexions))
        c->socket->abort();
}

QString ServeurResultats::adresseLecteurs() const {
    if (!isListening()) return {};
    QHostAddress a = serverAddress();
    QString hote = a.toString();
    // Toutes les adresses du poste : celle que les autres appareils du réseau local utilisent.
    if (a == QHostAddress::AnyIPv4 || a == QHostAddress::Any) {
        hote = QStringLiteral("127.0.0.1");
        for (const QHostAddress& locale : QNetworkInterface::allAddresses())
            if (locale.protocol() == QAbstractSocket::IPv4Protocol && !locale.isLoopback()) {
                hote = locale.toString();
                break;
            }
    }
    if (a.protocol() == QAbstractSocket::IPv6Protocol && hote.contains(u':'))
        hote = u'[' + hote + u']';
    return QStringLiteral("http://%1:%2/").arg(hote).arg(serverPort());
}

int ServeurResultats::lecteursFlux() const {
    int n = 0;
    for (const auto& l : m_flux)
        n += int(l.size());
    return n;
}

void ServeurResultats::incomingConnection(qintptr descripteur) {
    auto* s = new QTcpSocket(this);
    if (!s->setSocketDescriptor(descripteur)) {
        delete s;
        return;
    }
    const quint32 cle = CleAdresse(s->peerAddress());
    if (!placePour(Requetes, cle, nullptr)) {
        refuserPlein(s);
        return;
    }
    auto* c = new Connexion(*this, s, cle);
    m_connexions.insert(c);
    compter(c, Requetes);
}

bool ServeurResultats::placePour(Budget b, quint32 a, const Connexion* sauf) {
    const int max = b == Requetes ? m_reglages.requetesMax : m_reglages.connexionsMax;
    const int siennes = m_parAdresse.value(a)[b] - (sauf && sauf->budget == b);
    if (siennes >= m_reglages.parAdresse) return false;
    if (m_tenues[b] - (sauf && sauf->budget == b) < max) return true;
    // Plein : l'adresse qui en tient le plus cède sa plus vieille connexion, si elle en tient
    // plus que celle qui arrive n'en aurait.
    quint32 lourde = a;
    int plus = 0;
    for (auto it = m_parAdresse.cbegin(); it != m_parAdresse.cend(); ++it)
        if (it.key() != a && it.value()[b] > plus) {
            plus = it.value()[b];
            lourde = it.key();
        }
    if (plus <= siennes + 1) return false;
    Connexion* victime = nullptr;
    for (Connexion* c : m_connexions)
        if (c != sauf && c->adresse == lourde && c->budget == b &&
            (b == Flux || c->etat == Connexion::Etat::Lecture) &&
            (!victime || c->arrivee < victime->arrivee))
            victime = c;
    if (!victime) return false;
    victime->ceder();
    return true;
}

void ServeurResultats::compter(Connexion* c, Budget b) {
    if (c->budget == b) return;
    if (c->budget != Aucun) {
        --m_tenues[c->budget];
        auto it = m_parAdresse.find(c->adresse);
        if (it != m_parAdresse.end() && --(*it)[c->budget] == 0 && (*it)[1 - c->budget] == 0)
            m_parAdresse.erase(it);
    }
    c->budget = b;
    if (b != Aucun) {
        ++m_tenues[b];
        ++m_parAdresse[c->adresse][b];
    }
}

void ServeurResultats::refuserPlein(QTcpSocket* s) {
    ++m_compteurs.refusPlein;
    // Trop de refus en cours (une attaque) : fermé sans réponse, rien ne s'accumule.
    if (m_refusEnCours >= RefusEnCoursMax) {
        s->abort();
        s->deleteLater();
        return;
    }
    ++m_refusEnCours;
    s->write(Erreur(503, TexteTropDeLecteurs(), true, "Retry-After: 5\r\n"));
    const auto fin = [this, s] {
        if (s->property("fini").toBool()) return;
        s->setProperty("fini", true);
        --m_refusEnCours;
        s->deleteLater();
    };
    connect(s, &QTcpSocket::disconnected, this, fin);
    // Un client qui ne lit pas le refus ne garde pas la connexion.
    QTimer::singleShot(AttenteFermetureMs, s, [s] { s->abort(); });
    FermerEnDouceur(s);
}

void ServeurResultats::oublier(Connexion* c) {
    compter(c, Aucun);
    m_connexions.erase(c);
    if (c->flux) m_flux[size_t(c->flux - 1)].erase(c);
}

void ServeurResultats::diffuser(int n, const QByteArray& texte) {
    // Le même texte pour tous : son coût ne dépend pas du nombre de lecteurs.
    for (Connexion* c : std::set<Connexion*>(m_flux[size_t(n - 1)]))
        c->ecrireFlux(texte);
}
