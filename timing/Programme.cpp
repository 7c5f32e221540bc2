#include "timing/Programme.h"
#include <utility>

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
    // Une composition qui l'aurait oubliée tournerait sans bruit sur une copie à elle.
    if (!installe()) qFatal("Les courses du programme ne sont pas installées (InstallerProgramme)");
    return *installe();
}

Programme* InstallerProgramme(Programme* p) {
    return std::exchange(installe(), p);
}

void ReinitialiserProgramme() {
    programme().reinitialiser();
}
