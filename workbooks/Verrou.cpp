#include "workbooks/Verrou.h"
#include "base/ListeProcessus.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString FichierVerrouLibreOffice(const QString& chemin) {
    const QFileInfo info(chemin);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + u'#';
}

namespace {

// Verrou laissé par un soffice du programme mort avec lui (programme tué, coupure de courant) :
// posé sur ce poste, il nomme un profil temporaire du programme qu'aucun processus n'utilise plus.
// Sans cela le classeur resterait refusé, la récupération de la course comprise.
bool verrouOrphelin(const QString& contenu) {
    static const QRegularExpression profil(QStringLiteral("/(vivo-soffice-[A-Za-z0-9]{6});?\\s*$"));
    const auto m = profil.match(contenu);
    if (!m.hasMatch() || contenu.section(u',', 2, 2) != QSysInfo::machineHostName()) return false;
    const QByteArray nom = m.captured(1).toUtf8();
    for (const InfoProcessus& p : ListeProcessus())
        if (p.ligneCommande.contains(nom)) return false;
    return true;
}

} // namespace

QString OccupantClasseur(const QString& chemin) {
    const QString verrou = FichierVerrouLibreOffice(chemin);
    QString contenu;
    if (QFile f(verrou); f.open(QIODevice::ReadOnly)) contenu = QString::fromUtf8(f.read(512));
    if (QFileInfo::exists(verrou) && !(verrouOrphelin(contenu) && QFile::remove(verrou))) {
        // ",utilisateur,poste,date,profil;" : on montre qui le tient.
        QString qui = contenu.section(u',', 1, 2).trimmed();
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
