#include "workbooks/uno/Garde.h"
#include "workbooks/uno/Soffice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

namespace lo {

namespace {

std::atomic<int> g_delaiReponseMs{30000};

// Son propre fil : celui de la file de travail est justement celui qui reste bloqué.
class ChienDeGarde {
public:
    static ChienDeGarde& lui() {
        // Jamais détruit : son fil tourne jusqu'à la fin du processus.
        static ChienDeGarde* c = new ChienDeGarde;
        return *c;
    }
    uint64_t armer(Instance* inst, int delaiMs) {
        std::lock_guard verrou(m_mutex);
        const uint64_t id = ++m_suivant;
        m_gardes[id] = {inst,
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs)};
        m_cv.notify_all();
        return id;
    }
    void desarmer(uint64_t id) {
        std::lock_guard verrou(m_mutex);
        m_gardes.erase(id);
    }

private:
    struct Echeance {
        Instance* inst;
        std::chrono::steady_clock::time_point quand;
    };
    ChienDeGarde() {
        std::thread([this] { tourner(); }).detach();
    }
    void tourner() {
        std::unique_lock verrou(m_mutex);
        for (;;) {
            if (m_gardes.empty()) {
                m_cv.wait(verrou);
                continue;
            }
            auto prochaine = m_gardes.begin();
            for (auto it = m_gardes.begin(); it != m_gardes.end(); ++it)
                if (it->second.quand < prochaine->second.quand) prochaine = it;
            // Copiés : pendant l'attente, desarmer() peut effacer cette garde.
            const uint64_t id = prochaine->first;
            const auto quand = prochaine->second.quand;
            if (m_cv.wait_until(verrou, quand) == std::cv_status::timeout) {
                auto it = m_gardes.find(id);
                if (it != m_gardes.end() && std::chrono::steady_clock::now() >= it->second.quand) {
                    Instance* inst = it->second.inst;
                    m_gardes.erase(it);
                    inst->bloquee = true;
                    inst->morte = true;
                    // Le processus est récolté par son propriétaire.
                    if (inst->pid > 0) ::kill(-inst->pid, SIGKILL);
                }
            }
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<uint64_t, Echeance> m_gardes;
    uint64_t m_suivant = 0;
};

} // namespace

int DelaiReponseMs() {
    return g_delaiReponseMs;
}

void DefinirDelaiReponseMs(int ms) {
    g_delaiReponseMs = ms;
}

Garde::Garde(Instance& inst, int delaiMs) : m_id(ChienDeGarde::lui().armer(&inst, delaiMs)) {}

Garde::~Garde() {
    ChienDeGarde::lui().desarmer(m_id);
}

} // namespace lo
