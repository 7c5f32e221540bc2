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

} // namespace lo
