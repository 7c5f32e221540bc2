#pragma once
// Banc de la publication : le banc de la liaison (décodeur simulé sur un pseudo-terminal), une
// course 1 en marche avec son classeur, et la publication lancée sur un port libre de ce poste.
#include "publication/Publication.h"
#include "tests/link/Banc.h"
#include <memory>

class BancPublication : public BancLiaison {
protected:
    void SetUp() override;
    void TearDown() override;
    // Course 1 en marche : inscrits dossards 1 à n, codes 000101..., 10 tours, minimum 5 s.
    void PreparerCourseA(int inscrits);
    // Le passage du concurrent i (0 ...) au tour "tour" (1 ...), envoyé par le décodeur.
    static QByteArray Passage(int i, int tour);
    quint16 port() const { return m_publication->serveur()->serverPort(); }
    ServeurResultats& serveur() { return *m_publication->serveur(); }

    ReglagesPublication reglages;
    std::unique_ptr<Publication> m_publication;
};
