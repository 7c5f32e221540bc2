#include "Processus.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Le nom du fichier exécutable d'un processus ; " (deleted)" quand le programme a été remplacé
// sur le disque pendant qu'il tourne : c'est toujours le même programme.
QString NomExecutable(const QString& dossierProcessus) {
    QString cible = QFile::symLinkTarget(dossierProcessus + QStringLiteral("/exe"));
    if (cible.isEmpty()) {
        // Un zombie a fini : il ne tourne plus et ne peut plus être terminé, il ne compte pas.
        QFile stat(dossierProcessus + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) return {};
        const QByteArray ligne = stat.readAll();
        const qsizetype fin = ligne.lastIndexOf(')');
        if (fin < 0 || fin + 2 >= ligne.size() || ligne.at(fin + 2) == 'Z' ||
            ligne.at(fin + 2) == 'X')
            return {};
        // Autre lien illisible (processus noyau) : le nom court du noyau, tronqué à 15 octets.
        QFile comm(dossierProcessus + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    const QString supprime = QStringLiteral(" (deleted)");
    if (cible.endsWith(supprime)) cible.chop(supprime.size());
    return QFileInfo(cible).fileName();
}

QString SansExtensionExe(const QString& nom) {
    const QString exe = QStringLiteral(".exe");
    return nom.endsWith(exe) ? nom.left(nom.size() - exe.size()) : nom;
}

} // namespace

QList<pid_t> ProcessusNommes(const QString& nom) {
    QList<pid_t> trouves;
    const QString cherche = SansExtensionExe(nom);
    if (cherche.isEmpty()) return trouves;
    const uid_t moi = getuid();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entrees = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entree : entrees) {
        bool ok = false;
        const long pid = entree.toLong(&ok);
        if (!ok || pid <= 0) continue;
        const QString dossier = proc.filePath(entree);
        struct stat infos {};
        if (stat(QFile::encodeName(dossier).constData(), &infos) != 0 || infos.st_uid != moi)
            continue;
        if (NomExecutable(dossier) == cherche) trouves.append(static_cast<pid_t>(pid));
    }
    return trouves;
}

QString GererProcessus(const QString& nom, const QString& action) {
    const QList<pid_t> trouves = ProcessusNommes(nom);
    if (action == QStringLiteral("Compte"))
        return trouves.isEmpty() ? QString() : QString::number(trouves.size());
    if (action == QStringLiteral("Détruire")) {
        // Les autres d'abord : se terminer soi-même en premier laisserait les autres tourner.
        const pid_t moi = getpid();
        bool soiMeme = false;
        for (pid_t pid : trouves) {
            if (pid == moi)
                soiMeme = true;
            else
                kill(pid, SIGTERM);
        }
        if (soiMeme) kill(moi, SIGTERM);
        return {};
    }
    return trouves.isEmpty() ? QString() : QStringLiteral("Oui");
}
