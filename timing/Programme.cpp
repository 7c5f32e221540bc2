#include "timing/Programme.h"

Programme::Programme() {
    reinitialiser();
}

int Programme::NbCoursesEnCours() const {
    int n = 0;
    for (const auto& c : m_courses)
        if (c->tientLeDecodeur()) ++n;
    return n;
}

void Programme::reinitialiser() {
    CheminClasseur = {};
    NomCourse = {};
    HeureReferenceDecodeur = QStringLiteral("00:00:00");
    ProchainClassementPassage = QStringLiteral("00:00:00");
    ProchainClassementProvisoire = QStringLiteral("00:00:00");
    ProchainEnregistrement.clear();
    ResultatTours.clear();
    for (int i = 0; i < 4; ++i)
        m_courses[size_t(i)] = std::make_unique<Course>(i + 1);
}

namespace {
Programme*& installe() {
    static Programme* p = nullptr;
    return p;
}
} // namespace

Programme& programme() {
    if (!installe()) {
        // Programmes de test : une instance qui vit jusqu'à la fin du processus.
        static Programme parDefaut;
        return parDefaut;
    }
    return *installe();
}

void InstallerProgramme(Programme* p) {
    installe() = p;
}

void ReinitialiserProgramme() {
    programme().reinitialiser();
}
