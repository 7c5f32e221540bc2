#include "shell/Processus.h"
#include "base/ListeProcessus.h"
#include <csignal>
#include <unistd.h>

namespace {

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
    for (const InfoProcessus& p : ListeProcessus())
        if (p.uid == moi && p.executable == cherche) trouves.append(p.pid);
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
