#include "Verrou.h"
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString FichierVerrouLibreOffice(const QString& chemin) {
    const QFileInfo info(chemin);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + u'#';
}

QString OccupantClasseur(const QString& chemin) {
    const QString verrou = FichierVerrouLibreOffice(chemin);
    if (QFileInfo::exists(verrou)) {
        // ",utilisateur,poste,date,profil;" : on montre qui le tient.
        QFile f(verrou);
        QString qui;
        if (f.open(QIODevice::ReadOnly))
            qui = QString::fromUtf8(f.read(512)).section(u',', 1, 2).trimmed();
        return qui.isEmpty()
                   ? QStringLiteral("Le classeur %1 est ouvert dans un autre programme").arg(chemin)
                   : QStringLiteral("Le classeur %1 est ouvert dans un autre programme (%2)")
                         .arg(chemin, qui.replace(u',', QStringLiteral(" sur ")));
    }
    const QByteArray nom = QFile::encodeName(chemin);
    const int fd = ::open(nom.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {}; // absent ou illisible : l'ouverture le dira
    QString raison;
    struct flock question {};
    question.l_type = F_WRLCK;
    question.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &question) == 0 && question.l_type != F_UNLCK)
        raison =
            QStringLiteral("Le classeur %1 est verrouillé par un autre programme (processus %2)")
                .arg(chemin)
                .arg(question.l_pid);
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        raison = QStringLiteral("Le classeur %1 est verrouillé par un autre programme").arg(chemin);
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return raison;
}
