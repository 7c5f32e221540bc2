#pragma once
// La publication des résultats, installée par la composition du programme : la diffusion des
// courses et le serveur des lecteurs, lancés selon Publication.ini ou à la demande de l'opérateur,
// et avec eux l'export en site statique quand Publication.ini lui donne un dossier.
#include "publication/Diffusion.h"
#include "publication/ExportSite.h"
#include "publication/Reglages.h"
#include "publication/Serveur.h"
#include <functional>
#include <memory>

class Publication {
public:
    Publication(Programme& prog, const ReglagesPublication& reglages);
    ~Publication();

    // Lance le serveur ; rend la raison d'un échec (adresse occupée...), vide sinon.
    QString demarrer();
    void arreter();
    bool enService() const { return m_serveur && m_serveur->isListening(); }
    // "http://adresse:port/" en service, vide sinon.
    QString adresse() const { return enService() ? m_serveur->adresseLecteurs() : QString(); }
    const ReglagesPublication& reglages() const { return m_reglages; }
    // Appelée quand la publication est lancée ou arrêtée (la fenêtre qui montre son adresse) ;
    // nulle : personne.
    void quandChange(std::function<void()> f) { m_quandChange = std::move(f); }
    Diffusion& diffusion() { return *m_diffusion; }
    ServeurResultats* serveur() { return m_serveur.get(); }
    // L'export en site statique (nul sans dossier d'export, ou hors service).
    ExportSite* exportSite() { return m_export.get(); }

private:
    Programme& m_prog;
    ReglagesPublication m_reglages;
    std::unique_ptr<Diffusion> m_diffusion;
    std::unique_ptr<ServeurResultats> m_serveur;
    std::unique_ptr<ExportSite> m_export;
    std::function<void()> m_quandChange;
};
