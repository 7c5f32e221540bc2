#include "workbooks/uno/Ouvrier.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lo {

namespace {

struct File {
    std::mutex mutex;
    std::condition_variable arrivee;
    std::deque<std::function<void()>> travaux;
    std::mutex mutexFin;
    std::condition_variable fin;
};

File& file() {
    // Jamais détruite : son fil tourne jusqu'à la fin du processus (soffice meurt avec lui).
    static File* f = [] {
        auto* nouvelle = new File;
        std::thread([nouvelle] {
            for (;;) {
                std::unique_lock v(nouvelle->mutex);
                nouvelle->arrivee.wait(v, [nouvelle] { return !nouvelle->travaux.empty(); });
                auto travail = std::move(nouvelle->travaux.front());
                nouvelle->travaux.pop_front();
                v.unlock();
                travail();
            }
        }).detach();
        return nouvelle;
    }();
    return *f;
}

} // namespace

void Poster(std::function<void()> travail) {
    File& f = file();
    {
        std::lock_guard v(f.mutex);
        f.travaux.push_back(std::move(travail));
    }
    f.arrivee.notify_one();
}

void AttendreSansBoucle(const std::function<bool()>& fini) {
    File& f = file();
    std::unique_lock v(f.mutexFin);
    f.fin.wait(v, fini);
}

void SignalerFin() {
    File& f = file();
    { std::lock_guard v(f.mutexFin); }
    f.fin.notify_all();
}

} // namespace lo
