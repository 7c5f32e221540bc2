#pragma once
// Les processus du poste, lus dans /proc : le test d'unicité, la détection des verrous laissés
// par un soffice mort et la garde du tableur les demandent tous ici.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <sys/types.h>

struct InfoProcessus {
    pid_t pid = 0;
    uid_t uid = 0;
    // Nom du fichier exécutable (" (deleted)" retiré) ; pour un processus noyau, son nom court.
    QString executable;
    // Arguments séparés par des NUL.
    QByteArray ligneCommande;
};

// Processus vivants (les zombies, finis mais pas encore recueillis, n'y sont pas).
QList<InfoProcessus> ListeProcessus();
// nullptr rétablit la lecture de /proc (les tests posent leur liste).
void InstallerListeProcessus(std::function<QList<InfoProcessus>()> liste);

// Processus fini ou absent (zombie compris). Sans allocation : appelable depuis n'importe quel fil.
bool ProcessusTermine(pid_t pid);
