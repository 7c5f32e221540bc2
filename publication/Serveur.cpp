#include "publication/Serveur.h"
#include "publication/Diffusion.h"
#include "publication/Pages.h"
#include "publication/Requete.h"
#include "timing/Programme.h"
#include <QNetworkInterface>
#include <QTcpSocket>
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

} // namespace

// Une connexion : la requête lue dans un tampon borné, puis une réponse et la fermeture, ou le
// flux d'une course tenu ouvert.
class ServeurResultats::Connexion : public QObject {
public:
    enum class Etat { Lecture, Reponse, Flux };

    Connexion(ServeurResultats& serveur, QTcpSocket* s) : QObject(&serveur), m_serveur(serveur) {
        socket = s;
        socket->setParent(this);
        // Jamais plus que cela lu d'un coup : la mémoire tenue par un client reste bornée.
        socket->setReadBufferSize(LectureRequete::EntetesMax * 2);
        m_delai.setSingleShot(true);
        connect(&m_delai, &QTimer::timeout, this, [this] {
            if (etat == Etat::Lecture) {
                ++m_serveur.m_compteurs.delais;
                repondre(Erreur(408, QStringLiteral("La requête n'est pas arrivée à temps.")));
            } else {
                // La réponse n'a pas été lue à temps.
                socket->abort();
            }
        });
        m_delai.start(serveur.m_reglages.delaiRequeteMs);
        connect(socket, &QTcpSocket::readyRead, this, &Connexion::lire);
        connect(socket, &QTcpSocket::disconnected, this, &Connexion::fin);
        connect(socket, &QAbstractSocket::errorOccurred, this, [this] {
            if (socket->state() == QAbstractSocket::UnconnectedState) fin();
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

    QTcpSocket* socket = nullptr;
    Etat etat = Etat::Lecture;
    int flux = 0;

private:
    void fin() {
        if (m_fini) return;
        m_fini = true;
        m_delai.stop();
        m_serveur.oublier(this);
        deleteLater();
    }

    void lire() {
        if (etat != Etat::Lecture) {
            // Après la requête, rien n'est attendu du client : jeté.
            socket->skip(socket->bytesAvailable());
            return;
        }
        m_tampon += socket->read(LectureRequete::EntetesMax + 1 - m_tampon.size());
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
        if (chemin == "/") {
            std::vector<const InstantaneCourse*> courses;
            for (int n = 1; n <= 4; ++n)
                if (CoursePubliee(prog, n)) courses.push_back(&d.instantane(n));
            ok(Reponse(200, "text/html; charset=utf-8", PageAccueil(courses), avecCorps));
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
    bool m_fini = false;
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
    if (int(m_connexions.size()) >= m_reglages.connexionsMax) {
        refuserPlein(descripteur);
        return;
    }
    auto* s = new QTcpSocket;
    if (!s->setSocketDescriptor(descripteur)) {
        delete s;
        return;
    }
    m_connexions.insert(new Connexion(*this, s));
}

void ServeurResultats::refuserPlein(qintptr descripteur) {
    ++m_compteurs.refusPlein;
    auto* s = new QTcpSocket(this);
    if (!s->setSocketDescriptor(descripteur)) {
        delete s;
        return;
    }
    // Trop de refus en cours (une attaque) : fermé sans réponse, rien ne s'accumule.
    if (m_refusEnCours >= RefusEnCoursMax) {
        s->abort();
        s->deleteLater();
        return;
    }
    ++m_refusEnCours;
    s->write(Erreur(503, QStringLiteral("Trop de lecteurs à la fois : réessayez dans un instant."),
                    true, "Retry-After: 5\r\n"));
    const auto fin = [this, s] {
        if (s->property("fini").toBool()) return;
        s->setProperty("fini", true);
        --m_refusEnCours;
        s->deleteLater();
    };
    connect(s, &QTcpSocket::disconnected, this, fin);
    // Un client qui ne lit pas le refus ne garde pas la connexion.
    QTimer::singleShot(2000, s, [s] { s->abort(); });
    FermerEnDouceur(s);
}

void ServeurResultats::oublier(Connexion* c) {
    m_connexions.erase(c);
    if (c->flux) m_flux[size_t(c->flux - 1)].erase(c);
}

void ServeurResultats::diffuser(int n, const QByteArray& texte) {
    // Le même texte pour tous : son coût ne dépend pas du nombre de lecteurs.
    for (Connexion* c : std::set<Connexion*>(m_flux[size_t(n - 1)]))
        c->ecrireFlux(texte);
}
