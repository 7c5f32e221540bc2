#include "publication/Publication.h"

Publication::Publication(Programme& prog, const ReglagesPublication& reglages)
    : m_prog(prog), m_reglages(reglages) {}

Publication::~Publication() {
    arreter();
}

QString Publication::demarrer() {
    if (enService()) return {};
    // La diffusion n'écoute les courses que pendant le service : arrêtée, la publication ne coûte
    // rien au chronométrage.
    m_diffusion = std::make_unique<Diffusion>(m_prog, m_reglages.periodeMs);
    m_serveur = std::make_unique<ServeurResultats>(*m_diffusion, m_reglages);
    const QString echec = m_serveur->demarrer();
    if (!echec.isEmpty()) {
        arreter();
        return echec;
    }
    if (!m_reglages.site.dossier.isEmpty())
        m_export = std::make_unique<ExportSite>(m_prog, *m_diffusion, m_reglages.site);
    if (m_quandChange) m_quandChange();
    return {};
}

void Publication::arreter() {
    const bool enMarche = enService();
    m_export.reset();
    m_serveur.reset();
    m_diffusion.reset();
    if (enMarche && m_quandChange) m_quandChange();
}
