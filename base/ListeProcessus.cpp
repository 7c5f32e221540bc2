#include "base/ListeProcessus.h"
#include "base/Couture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ListeInstallee : Couture<ListeInstallee, std::function<QList<InfoProcessus>()>> {};

QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Le nom de l'exécutable ; vide pour un zombie. Un programme remplacé sur le disque pendant
// qu'il tourne garde son nom.
QString nomExecutable(const QString& dossier) {
    QString cible = QFile::symLinkTarget(dossier + QStringLiteral("/exe"));
    if (cible.isEmpty()) {
        // Autre lien illisible (processus noyau, ou d'un autre utilisateur) : le nom court du
        // noyau, tronqué à 15 octets.
        return QString::fromLocal8Bit(lire(dossier + QStringLiteral("/comm"))).trimmed();
    }
    const QString supprime = QStringLiteral(" (deleted)");
    if (cible.endsWith(supprime)) cible.chop(supprime.size());
    return QFileInfo(cible).fileName();
}

QList<InfoProcessus> lireProc() {
    QList<InfoProcessus> liste;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entree : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const long pid = entree.toLong(&ok);
        if (!ok || pid <= 0 || ProcessusTermine(static_cast<pid_t>(pid))) continue;
        const QString dossier = proc.filePath(entree);
        struct stat infos {};
        if (stat(QFile::encodeName(dossier).constData(), &infos) != 0) continue;
        liste.append({static_cast<pid_t>(pid), infos.st_uid, nomExecutable(dossier),
                      lire(dossier + QStringLiteral("/cmdline"))});
    }
    return liste;
}

} // namespace

QList<InfoProcessus> ListeProcessus() {
    return ListeInstallee::Appeler(lireProc);
}

void InstallerListeProcessus(std::function<QList<InfoProcessus>()> liste) {
    ListeInstallee::Installer(std::move(liste));
}

bool ProcessusTermine(pid_t pid) {
    char chemin[64];
    std::snprintf(chemin, sizeof chemin, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(chemin, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    char tampon[512];
    const ssize_t n = ::read(fd, tampon, sizeof tampon - 1);
    ::close(fd);
    if (n <= 0) return true;
    tampon[n] = 0;
    // "pid (nom) état ..." : le nom peut contenir des parenthèses, l'état suit la dernière.
    const char* fin = std::strrchr(tampon, ')');
    return fin && fin[1] == ' ' && (fin[2] == 'Z' || fin[2] == 'X');
}
