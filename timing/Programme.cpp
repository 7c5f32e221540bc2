#include "Programme.h"

Programme::Programme() {
    for (int i = 0; i < 4; ++i)
        m_courses[size_t(i)] = std::make_unique<Course>(i + 1);
}

namespace {
std::unique_ptr<Programme>& instance() {
    static std::unique_ptr<Programme> p = std::make_unique<Programme>();
    return p;
}
} // namespace

Programme& programme() { return *instance(); }

void ReinitialiserProgramme() { instance() = std::make_unique<Programme>(); }
