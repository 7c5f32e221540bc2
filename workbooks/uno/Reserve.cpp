#include "workbooks/uno/Reserve.h"
#include "workbooks/uno/Ouvrier.h"

#include <QFileInfo>

#include <cstdlib>

namespace lo {

Reserve& Reserve::elle() {
    // Jamais détruite : un programme qui n'appelle pas ArreterTableur arrête son soffice à la
    // sortie, avant que le contexte UNO (créé avant) ne disparaisse.
    static Reserve* r = [] {
        contexteLocal();
        auto* reserve = new Reserve;
        std::atexit([] { Reserve::elle().arreter(false); });
        return reserve;
    }();
    return *r;
}

void Reserve::prechauffer() {
    std::lock_guard v(m_mutex);
    demarrerSiBesoin();
}

std::shared_ptr<Instance> Reserve::prendre() {
    QFuture<std::shared_ptr<Instance>> attente;
    {
        std::lock_guard v(m_mutex);
        if (m_prete && !m_prete->vivante()) m_prete.reset();
        if (m_prete) return m_prete;
        demarrerSiBesoin();
        attente = *m_demarrage;
    }
    std::shared_ptr<Instance> inst;
    try {
        // Le démarrage prend près d'une seconde : la boucle d'événements reste servie.
        Attendre(attente);
        inst = attente.result();
    } catch (...) {
        std::lock_guard v(m_mutex);
        m_demarrage.reset();
        throw;
    }
    std::lock_guard v(m_mutex);
    m_demarrage.reset();
    m_prete = inst;
    return inst;
}

void Reserve::rendre(const std::shared_ptr<Instance>& inst) {
    if (inst->vivante()) return;
    std::lock_guard v(m_mutex);
    if (m_prete == inst) m_prete.reset();
    inst->arreter();
    demarrerSiBesoin();
}

void Reserve::arreter(bool poli) {
    std::shared_ptr<Instance> inst;
    std::optional<QFuture<std::shared_ptr<Instance>>> attente;
    {
        std::lock_guard v(m_mutex);
        inst.swap(m_prete);
        attente.swap(m_demarrage);
    }
    if (attente) {
        try {
            // Sans boucle : l'arrêt se fait à la fin du programme.
            attente->waitForFinished();
            auto enCours = attente->result();
            if (enCours) enCours->arreter(poli);
            if (!poli && enCours) garder(std::move(enCours));
        } catch (...) {
        }
    }
    if (inst) inst->arreter(poli);
    if (!poli && inst) garder(std::move(inst));
}

void Reserve::garder(std::shared_ptr<Instance> inst) {
    std::lock_guard v(m_mutex);
    m_gardees.push_back(std::move(inst));
}

bool Reserve::tient(const QString& chemin) {
    std::shared_ptr<Instance> inst;
    {
        std::lock_guard v(m_mutex);
        inst = m_prete;
    }
    if (!inst) return false;
    std::lock_guard v(inst->mutexOuverts);
    return inst->ouverts.count(QFileInfo(chemin).absoluteFilePath()) > 0;
}

pid_t Reserve::pid() {
    std::lock_guard v(m_mutex);
    return m_prete ? m_prete->pid.load() : 0;
}

void Reserve::demarrerSiBesoin() {
    if (m_prete || m_demarrage) return;
    auto inst = NouvelleInstance();
    m_demarrage = Lancer([inst] {
        try {
            Demarrer(*inst);
        } catch (...) {
            inst->arreter();
            throw;
        }
        return inst;
    });
}

} // namespace lo
