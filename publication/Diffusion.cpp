#include "publication/Diffusion.h"
#include "timing/Programme.h"

QByteArray EvenementFlux(const QByteArray& nom, const QByteArray& donnees) {
    // Le JSON compact ne contient pas de fin de ligne : une seule ligne de données.
    return "event: " + nom + "\ndata: " + donnees + "\n\n";
}

Diffusion::Diffusion(Programme& prog, int periodeMs, QObject* parent)
    : QObject(parent), m_prog(prog) {
    m_minuteur.setSingleShot(true);
    m_minuteur.setInterval(periodeMs);
    connect(&m_minuteur, &QTimer::timeout, this, &Diffusion::publier);
    for (int n = 1; n <= 4; ++n) {
        m_courses[size_t(n - 1)].photo = Photographier(prog, n);
    }
    SuivreCourses(prog, this, [this](int n) { marquer(n); });
    // Le nom et le classeur d'une course (choix des épreuves) changent sans signal : une revue
    // de toutes les courses toutes les deux secondes les rattrape.
    m_revue.setInterval(2000);
    connect(&m_revue, &QTimer::timeout, this, [this] {
        for (int n = 1; n <= 4; ++n)
            marquer(n);
    });
    m_revue.start();
}

void Diffusion::marquer(int n) {
    m_courses[size_t(n - 1)].change = true;
    // Le minuteur déjà armé n'est pas relancé : une course qui change sans cesse est annoncée à
    // chaque période, pas repoussée.
    if (!m_minuteur.isActive()) m_minuteur.start();
}

void Diffusion::publierMaintenant() {
    m_minuteur.stop();
    publier();
}

void Diffusion::publier() {
    for (int n = 1; n <= 4; ++n) {
        Suivi& s = m_courses[size_t(n - 1)];
        if (!s.change) continue;
        s.change = false;
        InstantaneCourse photo = Photographier(m_prog, n);
        bool complet = false;
        const QByteArray difference = JsonDifference(s.photo, photo, &complet);
        if (difference.isEmpty()) continue;
        s.photo = std::move(photo);
        s.complet.clear();
        ++m_annonces;
        emit evenement(n, EvenementFlux(complet ? "complet" : "maj", difference));
    }
}

QByteArray Diffusion::evenementComplet(int n) {
    Suivi& s = m_courses[size_t(n - 1)];
    if (s.complet.isEmpty()) s.complet = EvenementFlux("complet", JsonComplet(s.photo));
    return s.complet;
}
