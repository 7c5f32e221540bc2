#include "tests/common/Repondeur.h"
#include "base/Message.h"

Repondeur::Repondeur() {
    InstallerAfficheur([this](const QString& titre, const QString& texte, int boutons) {
        m_messages.append({titre, texte, boutons});
        if (pendant) pendant(m_messages.back());
        if (m_reponses.empty()) return Reponse::Ok;
        int r = m_reponses.front();
        m_reponses.pop_front();
        return r;
    });
}

Repondeur::~Repondeur() {
    InstallerAfficheur(nullptr);
}
