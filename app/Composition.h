#pragma once
// Les objets de tout le programme et ses vraies coutures (traductions de Qt, police, réglages,
// courses, liaison, écran, mesure des textes, LibreOffice, fenêtres), installés dans l'ordre où
// le programme en a besoin et désinstallés à la destruction. main() et la démonstration
// automatique composent ainsi le même programme ; la boîte de message reste à chacun.
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "publication/FluxTableau.h"
#include "publication/Publication.h"
#include "racecontrol/ControleCourses.h"
#include "timing/Programme.h"
#include <QPointer>
#include <QTranslator>

class Frm_Chronometrage;

class Composition {
public:
    // Après QApplication ; le dossier du programme (DefinirDossierProgramme) est déjà choisi.
    Composition();
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    // La fenêtre de chronométrage une fois créée par Fenetre() (nulle avant, et après sa
    // destruction).
    QPointer<Frm_Chronometrage>& chronometrage() { return m_chronometrage; }
    // La publication des résultats, réglée par Publication.ini ; lancée au démarrage quand le
    // fichier le demande (rend alors la raison d'un échec, vide sinon), et de même le flux des
    // tableaux d'affichage selon FluxTableau.ini.
    Publication& publication() { return *m_publication; }
    QString demarrerPublicationSelonReglages();

private:
    QTranslator m_traductionQt;
    bool m_traductionInstallee = false;
    PiecesDuControle m_pieces;
    std::unique_ptr<Publication> m_publication;
    std::unique_ptr<FluxTableau> m_fluxTableau;
    QPointer<Frm_Chronometrage> m_chronometrage;
};
