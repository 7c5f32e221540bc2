#include "tools/simulateur/Simulateur.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

std::runtime_error erreurSysteme(const char* quoi) {
    return std::runtime_error(std::string(quoi) + " : " + std::strerror(errno));
}

void modeBrut(int fd, int vitesse) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return; // pas un terminal : rien à régler
    ::cfmakeraw(&t);
    if (vitesse > 0) {
        speed_t v = B19200;
        switch (vitesse) {
        case 9600:
            v = B9600;
            break;
        case 38400:
            v = B38400;
            break;
        case 57600:
            v = B57600;
            break;
        case 115200:
            v = B115200;
            break;
        default:
            break;
        }
        ::cfsetspeed(&t, v);
    }
    ::tcsetattr(fd, TCSANOW, &t);
}

constexpr char ESC = 0x1B;

} // namespace

SimulateurDecodeur::SimulateurDecodeur() : m_origine(std::chrono::steady_clock::now()) {
    char nom[256] = {};
    if (::openpty(&m_maitre, &m_esclave, nom, nullptr, nullptr) != 0)
        throw erreurSysteme("openpty");
    m_chemin = QString::fromLocal8Bit(nom);
    // Sans écho ni traduction de fins de ligne avant que l'hôte ne règle le terminal.
    modeBrut(m_esclave, 19200);
    ::fcntl(m_maitre, F_SETFL, ::fcntl(m_maitre, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_maitre, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_esclave, F_SETFD, FD_CLOEXEC);
}

SimulateurDecodeur::SimulateurDecodeur(const QString& peripherique, int vitesse)
    : m_chemin(peripherique), m_origine(std::chrono::steady_clock::now()) {
    m_maitre = ::open(QFile::encodeName(peripherique).constData(),
                      O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_maitre < 0) throw erreurSysteme(QFile::encodeName(peripherique).constData());
    modeBrut(m_maitre, vitesse);
}

SimulateurDecodeur::~SimulateurDecodeur() {
    debrancher();
    // Un lien laissé derrière désignerait un pseudo-terminal qui n'existe plus (ou, plus tard,
    // celui d'un autre) : on ne retire que ceux qui désignent encore le nôtre.
    for (const QByteArray& l : std::as_const(m_liens)) {
        char cible[4096];
        const ssize_t n = ::readlink(l.constData(), cible, sizeof cible);
        if (n > 0 && QByteArray(cible, n) == QFile::encodeName(m_chemin)) ::unlink(l.constData());
    }
}

void SimulateurDecodeur::lier(const QString& lien) {
    const QByteArray l = QFile::encodeName(lien);
    ::unlink(l.constData());
    if (::symlink(QFile::encodeName(m_chemin).constData(), l.constData()) != 0)
        throw erreurSysteme(l.constData());
    if (!m_liens.contains(l)) m_liens.append(l);
}

void SimulateurDecodeur::envoyer(const QByteArray& octets) {
    if (m_maitre < 0) throw std::runtime_error("décodeur débranché");
    qsizetype fait = 0;
    while (fait < octets.size()) {
        const ssize_t n =
            ::write(m_maitre, octets.constData() + fait, static_cast<size_t>(octets.size() - fait));
        if (n > 0) {
            fait += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) throw erreurSysteme("écriture vers l'hôte");
        pollfd p{m_maitre, POLLOUT, 0};
        if (::poll(&p, 1, 2000) == 0) throw HoteAbsent("l'hôte ne lit plus");
    }
}

void SimulateurDecodeur::oublierNonLus() {
    if (m_esclave >= 0) ::tcflush(m_esclave, TCIFLUSH);
    if (m_maitre >= 0) ::tcflush(m_maitre, TCOFLUSH);
}

QByteArray SimulateurDecodeur::recevoir(int attenteMs) {
    QByteArray recu;
    if (m_maitre < 0) return recu;
    pollfd p{m_maitre, POLLIN, 0};
    if (::poll(&p, 1, attenteMs) <= 0 || !(p.revents & POLLIN)) return recu;
    char tampon[4096];
    for (;;) {
        const ssize_t n = ::read(m_maitre, tampon, sizeof tampon);
        if (n <= 0) break; // EAGAIN, ou EIO quand l'hôte a fermé son côté
        recu.append(tampon, n);
    }
    m_journal += recu;
    return recu;
}

QList<CommandeHote> SimulateurDecodeur::commandes(int attenteMs) {
    m_attente += recevoir(attenteMs);
    QList<CommandeHote> sortie;
    qsizetype i = 0;
    const QByteArray& a = m_attente;
    while (i < a.size()) {
        if (a[i] == '\r' || a[i] == '\n') {
            ++i;
            continue;
        }
        if (a[i] != ESC) {
            sortie.append({CommandeHote::Inconnue, 0, a.mid(i, 1)});
            ++i;
            continue;
        }
        if (i + 1 >= a.size()) break;
        const char c = a[i + 1];
        if (c == 'H') {
            if (i + 6 > a.size()) break;
            const auto o = [&](int k) { return static_cast<unsigned char>(a[i + k]); };
            const int64_t h = ((o(2) * 60LL + o(3)) * 60 + o(4)) * 1000;
            sortie.append({CommandeHote::Horloge, h, a.mid(i, 6)});
            m_horlogePosee = h;
            m_origine = std::chrono::steady_clock::now();
            i += 6;
        } else if (c == 0x13) {
            if (i + 3 > a.size()) break;
            sortie.append({CommandeHote::Arret, 0, a.mid(i, 3)});
            m_enMarche = false;
            i += 3;
        } else {
            CommandeHote::Genre g = CommandeHote::Inconnue;
            switch (c) {
            case 0x07:
                g = CommandeHote::Depart;
                m_enMarche = true;
                break;
            case 0x11:
                g = CommandeHote::Acquit;
                ++m_acquits;
                break;
            case 0x12:
                g = CommandeHote::Repeter;
                break;
            case 0x05:
                g = CommandeHote::Etat;
                break;
            default:
                break;
            }
            sortie.append({g, 0, a.mid(i, 2)});
            i += 2;
        }
    }
    m_attente.remove(0, i);
    return sortie;
}

int SimulateurDecodeur::nonLus() const {
    int n = 0;
    if (m_esclave < 0 || ::ioctl(m_esclave, FIONREAD, &n) != 0) return -1;
    return n;
}

bool SimulateurDecodeur::attendreLecture(int minimumMs, int maximumMs) const {
    // Le minimum laisse au terminal le temps de passer les octets écrits du côté de l'hôte.
    const auto debut = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(minimumMs));
    while (nonLus() > 0) {
        if (std::chrono::steady_clock::now() - debut > std::chrono::milliseconds(maximumMs))
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void SimulateurDecodeur::debrancher() {
    if (m_esclave >= 0) ::close(m_esclave);
    if (m_maitre >= 0) ::close(m_maitre);
    m_esclave = m_maitre = -1;
    m_enMarche = false;
}

int64_t SimulateurDecodeur::heure() const {
    const auto ecoule = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - m_origine)
                            .count();
    return m_horlogePosee + static_cast<int64_t>(static_cast<double>(ecoule) * m_acceleration);
}

QString NomCommande(const CommandeHote& c) {
    switch (c.genre) {
    case CommandeHote::Horloge: {
        const int64_t s = c.horloge / 1000;
        return QStringLiteral("horloge %1:%2:%3")
            .arg(s / 3600, 2, 10, QChar(u'0'))
            .arg(s / 60 % 60, 2, 10, QChar(u'0'))
            .arg(s % 60, 2, 10, QChar(u'0'));
    }
    case CommandeHote::Depart:
        return QStringLiteral("départ");
    case CommandeHote::Arret:
        return QStringLiteral("arrêt");
    case CommandeHote::Acquit:
        return QStringLiteral("acquittement");
    case CommandeHote::Repeter:
        return QStringLiteral("répéter");
    case CommandeHote::Etat:
        return QStringLiteral("état");
    case CommandeHote::Inconnue:
        break;
    }
    return QStringLiteral("octet inconnu %1").arg(QString::fromLatin1(c.octets.toHex(' ')));
}
