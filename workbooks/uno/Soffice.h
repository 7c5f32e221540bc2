#pragma once
// Une instance de soffice : son processus (dans son propre groupe), son profil privé, son tuyau ;
// son démarrage, son arrêt, et l'effacement de ce qu'elle laisse (profil, tuyaux, verrous).
#include "workbooks/uno/Uno.h"

#include <QString>
#include <QStringList>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <sys/types.h>

namespace lo {

struct Instance {
    std::atomic<pid_t> pid{0};
    QString profil;
    QString tuyau;
    // Les tuyaux de soffice (le nôtre et celui de son instance unique), à effacer s'il est tué.
    QStringList fichiersTuyaux;
    Reference<css::frame::XDesktop2> bureau;
    std::atomic<bool> morte{false};
    std::atomic<bool> bloquee{false};
    // Classeurs ouverts dans cette instance : chemin -> modèle (un chemin n'est ouvert qu'une
    // fois).
    std::mutex mutexOuverts;
    std::map<QString, Reference<css::lang::XComponent>> ouverts;

    ~Instance() { arreter(); }

    bool vivante();
    void tuer();
    // poli : fermer les classeurs et demander à soffice de s'arrêter ; sinon le tuer (à la sortie
    // du programme, le pont UNO n'est plus sûr).
    void arreter(bool poli = true);
    void effacerFichiers();
};

// Une instance pas encore lancée : son profil neuf et le nom de son tuyau.
std::shared_ptr<Instance> NouvelleInstance();
// Lance soffice et s'y relie. Seulement sur le fil de travail : soffice meurt avec le fil qui l'a
// lancé.
void Demarrer(Instance& inst);
// Tue le soffice courant et efface profil et tuyaux, sans allouer (gestionnaire de signal).
void NettoyerSofficeEnUrgence();

} // namespace lo
