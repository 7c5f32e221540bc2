#include "link/PortSerie.h"
#include "base/Erreur.h"
#include "base/ErreurSysteme.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString lienPort(int numero) {
    return QDir(DossierProgramme()).filePath(QStringLiteral("ports/com%1").arg(numero));
}

// Un lien ports/comN existe, même s'il pointe dans le vide (lstat, pas stat).
bool lienPresent(const QString& lien) {
    struct stat st {};
    return ::lstat(QFile::encodeName(lien).constData(), &st) == 0;
}

// Le texte de QSerialPort est en anglais : la cause en français, du système quand il en donne une.
QString causeQt(QSerialPort::SerialPortError erreur, int code) {
    if (code != 0) return TexteErreurSysteme(code);
    switch (erreur) {
    case QSerialPort::OpenError:
        return QStringLiteral("le port est déjà ouvert");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("le périphérique ne permet pas cette opération");
    case QSerialPort::ResourceError:
        return QStringLiteral("le périphérique n'est plus disponible");
    default:
        return QStringLiteral("erreur inconnue");
    }
}

// Le fichier verrou que la couche série pose pour un périphérique ("LCK..ttyUSB0", "LCK..pts_3")
// dans le premier dossier de verrous du système qui le porte ; vide quand il n'y en a pas.
QString fichierVerrouPort(const QString& peripherique) {
    QString nom =
        peripherique.startsWith(QLatin1String("/dev/")) ? peripherique.mid(5) : peripherique;
    nom.replace(u'/', u'_');
    for (const char* d : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                          "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QString chemin = QString::fromLatin1(d) + QStringLiteral("/LCK..") + nom;
        if (QFileInfo::exists(chemin)) return chemin;
    }
    return {};
}

QString nomUtilisateur(uid_t uid) {
    struct passwd pw {};
    struct passwd* trouve = nullptr;
    char tampon[4096];
    if (::getpwuid_r(uid, &pw, tampon, sizeof tampon, &trouve) == 0 && trouve)
        return QString::fromLocal8Bit(trouve->pw_name);
    return QString::number(uid);
}

// Le port refusé parce que verrouillé : par un programme qui tourne, ou par le fichier verrou
// d'un processus mort que l'utilisateur ne peut pas effacer (posé par un autre utilisateur).
QString causeVerrouPort(const QString& port, const QString& peripherique) {
    const QString verrou = fichierVerrouPort(peripherique);
    QFile f(verrou);
    bool lu = false;
    const qint64 pid = f.open(QIODevice::ReadOnly)
                           ? QString::fromLatin1(f.readLine()).trimmed().toLongLong(&lu)
                           : 0;
    if (verrou.isEmpty() || !lu || pid <= 0)
        return QStringLiteral("Le port %1 (%2) est déjà utilisé par un autre programme")
            .arg(port, peripherique);
    struct stat st {};
    const QString proprietaire = ::stat(QFile::encodeName(verrou).constData(), &st) == 0
                                     ? nomUtilisateur(st.st_uid)
                                     : QString();
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
        return QStringLiteral("Le port %1 (%2) est déjà utilisé par un autre programme "
                              "(processus %3 de l'utilisateur %4) : arrêtez ce programme, puis "
                              "recommencez")
            .arg(port, peripherique)
            .arg(pid)
            .arg(proprietaire);
    return QStringLiteral("Le port %1 (%2) est marqué comme utilisé par le fichier verrou %3, "
                          "laissé par le processus %4 de l'utilisateur %5, qui ne tourne plus : "
                          "ce programme ne peut pas le supprimer. Demandez à l'utilisateur %5 ou "
                          "à l'administrateur de supprimer %3, puis recommencez")
        .arg(port, peripherique, verrou)
        .arg(pid)
        .arg(proprietaire);
}

Erreur erreurReglages(const QString& texte, const QString& cause) {
    return Erreur(QStringLiteral("Réglages du port non valides « %1 » : %2").arg(texte, cause));
}

} // namespace

ReglagesSerie LireReglages(const QString& texte) {
    const QStringList champs = texte.split(u',');
    if (champs.size() != 4)
        throw erreurReglages(texte, QStringLiteral("il faut vitesse,parité,bits de données,bits "
                                                   "d'arrêt, par exemple 19200,n,8,1"));
    ReglagesSerie r;
    bool ok = false;
    const int vitesse = champs[0].trimmed().toInt(&ok);
    if (!ok || vitesse <= 0)
        throw erreurReglages(texte, QStringLiteral("vitesse « %1 » inconnue").arg(champs[0]));
    r.vitesse = vitesse;

    // "y" est la lettre que porte le réglage "Paire" : parité paire, comme "e".
    const QString p = champs[1].trimmed().toLower();
    if (p == u"n")
        r.parite = QSerialPort::NoParity;
    else if (p == u"e" || p == u"y")
        r.parite = QSerialPort::EvenParity;
    else if (p == u"o")
        r.parite = QSerialPort::OddParity;
    else if (p == u"m")
        r.parite = QSerialPort::MarkParity;
    else if (p == u"s")
        r.parite = QSerialPort::SpaceParity;
    else
        throw erreurReglages(texte, QStringLiteral("parité « %1 » inconnue").arg(champs[1]));

    const int bits = champs[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        throw erreurReglages(texte,
                             QStringLiteral("bits de données « %1 » (5 à 8)").arg(champs[2]));
    r.bits = static_cast<QSerialPort::DataBits>(bits);

    const QString a = champs[3].trimmed();
    if (a == u"1")
        r.arret = QSerialPort::OneStop;
    else if (a == u"1.5" || a == u"1,5")
        r.arret = QSerialPort::OneAndHalfStop;
    else if (a == u"2")
        r.arret = QSerialPort::TwoStop;
    else
        throw erreurReglages(texte,
                             QStringLiteral("bits d'arrêt « %1 » (1, 1.5 ou 2)").arg(champs[3]));
    return r;
}

PortSerie::PortSerie(QObject* parent) : QObject(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &PortSerie::surDonnees);
    connect(&m_port, &QSerialPort::errorOccurred, this, &PortSerie::surErreur);
}

PortSerie::~PortSerie() {
    if (m_port.isOpen()) m_port.close();
}

void PortSerie::setCommPort(int numero) {
    if (m_port.isOpen()) throw Erreur(QStringLiteral("Port déjà ouvert"));
    m_numero = numero;
}

void PortSerie::setSettings(const QString& texte) {
    const ReglagesSerie r = LireReglages(texte);
    m_reglages = texte;
    if (m_port.isOpen()) {
        // Un changement s'applique aussi au port ouvert : pas besoin de le fermer pour le régler.
        m_port.setBaudRate(r.vitesse);
        m_port.setParity(r.parite);
        m_port.setDataBits(r.bits);
        m_port.setStopBits(r.arret);
    }
}

QString PortSerie::nomPort() const {
    return QStringLiteral("Com%1").arg(m_numero);
}

QString PortSerie::Peripherique() const {
    if (m_port.isOpen() && !m_ouvert.isEmpty()) return m_ouvert;
    const QString lien = lienPort(m_numero);
    if (lienPresent(lien)) {
        const QFileInfo info(lien);
        return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    }
    return QStringLiteral("/dev/ttyS%1").arg(m_numero - 1);
}

// Pourquoi le périphérique ne peut pas être ouvert, vu du système ; vide si rien ne s'y oppose.
QString PortSerie::causeOuverture(const QString& peripherique) const {
    const QByteArray chemin = QFile::encodeName(peripherique);
    struct stat st {};
    if (::stat(chemin.constData(), &st) != 0) {
        if (errno == EACCES)
            return QStringLiteral("Le port %1 ne peut pas être ouvert : l'utilisateur n'a pas la "
                                  "permission d'accéder à %2")
                .arg(nomPort(), peripherique);
        const QString lien = lienPort(m_numero);
        if (lienPresent(lien))
            return QStringLiteral("Le port %1 est introuvable : le périphérique %2 (lien %3) "
                                  "n'existe pas, le décodeur est peut-être débranché")
                .arg(nomPort(), peripherique, lien);
        return QStringLiteral("Le port %1 est introuvable : le périphérique %2 n'existe pas "
                              "(ou créez le lien %3 vers le bon périphérique)")
            .arg(nomPort(), peripherique, lien);
    }
    if (::access(chemin.constData(), R_OK | W_OK) != 0)
        return QStringLiteral("Le port %1 ne peut pas être ouvert : l'utilisateur n'a pas la "
                              "permission d'utiliser %2 (il doit faire partie du groupe dialout)")
            .arg(nomPort(), peripherique);
    return {};
}

void PortSerie::setPortOpen(bool ouvert) {
    if (!ouvert) {
        if (m_port.isOpen()) m_port.close();
        m_ouvert.clear();
        return;
    }
    if (m_port.isOpen()) throw Erreur(QStringLiteral("Port déjà ouvert"));
    if (m_numero < 1)
        throw Erreur(QStringLiteral("Numéro de port non valide (%1) : le port doit s'écrire Com "
                                    "suivi d'un numéro à partir de 1, par exemple Com1")
                         .arg(m_numero));
    const ReglagesSerie r = LireReglages(m_reglages);
    const QString peripherique = Peripherique();
    const QString cause = causeOuverture(peripherique);
    if (!cause.isEmpty()) throw Erreur(cause);

    m_port.setPortName(peripherique);
    // Aucune limite : un tampon borné déborderait pendant les rafales d'arrivée.
    m_port.setReadBufferSize(0);
    errno = 0;
    if (!m_port.open(QIODevice::ReadWrite)) {
        const int code = errno;
        const auto erreur = m_port.error();
        m_port.clearError();
        if (erreur == QSerialPort::DeviceNotFoundError)
            throw Erreur(QStringLiteral("Le port %1 est introuvable : le périphérique %2 n'existe "
                                        "pas, le décodeur est peut-être débranché")
                             .arg(nomPort(), peripherique));
        if (erreur == QSerialPort::PermissionError)
            throw Erreur(causeVerrouPort(nomPort(), peripherique));
        throw Erreur(QStringLiteral("Le port %1 (%2) ne peut pas être ouvert : %3")
                         .arg(nomPort(), peripherique, causeQt(erreur, code)));
    }
    if (!m_port.setBaudRate(r.vitesse) || !m_port.setParity(r.parite) ||
        !m_port.setDataBits(r.bits) || !m_port.setStopBits(r.arret)) {
        m_port.close();
        m_port.clearError();
        throw Erreur(QStringLiteral("Le port %1 (%2) refuse les réglages « %3 » : le périphérique "
                                    "ne sait pas les appliquer")
                         .arg(nomPort(), peripherique, m_reglages));
    }
    // Ce que le système gardait d'avant l'ouverture (décodeur laissé en marche port fermé)
    // appartient à une autre session : le port part vide, comme une ligne que personne n'écoutait.
    m_port.clear(QSerialPort::Input);
    m_ouvert = peripherique;
    m_pertePrevue = false;
}

void PortSerie::Output(const QByteArray& octets) {
    if (!m_port.isOpen())
        throw Erreur(QStringLiteral("Le port %1 est fermé : rien ne peut être envoyé au décodeur")
                         .arg(nomPort()));
    m_port.clearError();
    m_port.write(octets);
    // Partir tout de suite, sans attendre le retour à la boucle d'événements.
    m_port.flush();
    const auto erreur = m_port.error();
    if (erreur == QSerialPort::ResourceError || m_pertePrevue)
        throw ErreurPortPerdu(QStringLiteral("Le port %1 (%2) n'accepte plus d'envoi : le décodeur "
                                             "est peut-être débranché")
                                  .arg(nomPort(), m_ouvert));
    if (erreur == QSerialPort::WriteError)
        throw Erreur(QStringLiteral("Le port %1 (%2) n'accepte plus d'envoi : le décodeur est "
                                    "peut-être débranché")
                         .arg(nomPort(), m_ouvert));
}

QString PortSerie::Input(int attenteMs) {
    if (!m_port.isOpen()) return {};
    // Ce que le système a déjà reçu mais que la boucle d'événements n'a pas encore lu.
    m_dansInput = true;
    for (int i = 0; i < 64 && m_port.isOpen(); ++i) {
        if (m_port.waitForReadyRead(i == 0 ? attenteMs : 0)) continue;
        // Une écriture en cours peut masquer la lecture : un tour de plus tant qu'elle n'est pas
        // finie.
        if (m_port.bytesToWrite() == 0) break;
    }
    m_dansInput = false;
    return QString::fromLatin1(m_port.readAll());
}

void PortSerie::surDonnees() {
    if (m_dansInput || m_seuil <= 0) return;
    m_evenement = EvenementCom::Reception;
    emit OnComm();
}

void PortSerie::surErreur(QSerialPort::SerialPortError erreur) {
    if (erreur != QSerialPort::ResourceError && erreur != QSerialPort::ReadError) return;
    if (!m_port.isOpen() || m_pertePrevue) return;
    m_pertePrevue = true;
    // Fermer hors de la notification de QSerialPort, qui continue après ce signal.
    QMetaObject::invokeMethod(this, &PortSerie::perdre, Qt::QueuedConnection);
}

void PortSerie::perdre() {
    if (!m_port.isOpen()) return;
    const QString peripherique = m_ouvert;
    m_port.close();
    m_port.clearError();
    m_ouvert.clear();
    emit PortPerdu(QStringLiteral("Le périphérique du port %1 (%2) ne répond plus : il a été "
                                  "débranché ou éteint, le port est fermé")
                       .arg(nomPort(), peripherique));
}

void SignalerProblemeConnexion(const QString& description, const QString& conseil) {
    if (description.isEmpty()) return;
    AfficherMessage(QStringLiteral("Problème de connexion au périphérique"),
                    Boutons::Ok + Boutons::Information,
                    description + QStringLiteral(" !\r") + conseil);
}
