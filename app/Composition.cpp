#include "app/Composition.h"
#include "racecontrol/ActionTableur.h"
#include "shell/BoiteMessage.h"
#include "shell/Ecran.h"
#include "shell/Fenetres.h"
#include "shell/MesurePolice.h"
#include "shell/chronometrage/Frm_Chronometrage.h"
#include "shell/classeurs/Frm_EchangeDonnees.h"
#include "shell/classeurs/Frm_SelectionClasseurEpreuves.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QFont>

Composition::Composition() {
    if (ChargerTraductionsQt(m_traductionQt))
        m_traductionInstallee = QApplication::installTranslator(&m_traductionQt);
    // Les fenêtres sont dessinées en twips pour une police de 8 points.
    QFont police = QApplication::font();
    police.setPointSize(8);
    QApplication::setFont(police);

    InstallerTwipsEcran();
    InstallerMesurePolice(police);
    InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});

    m_publication = std::make_unique<Publication>(programme(), LireReglagesPublication());
    m_fluxTableau = std::make_unique<FluxTableau>(programme(), LireReglagesFlux());
    EnregistrerFenetre(QStringLiteral("Frm_Chronometrage"), [this] {
        m_chronometrage = new Frm_Chronometrage;
        m_chronometrage->setPublication(m_publication.get());
        return m_chronometrage.data();
    });
    EnregistrerFenetre(QStringLiteral("Frm_SelectionClasseurEpreuves"),
                       [] { return new Frm_SelectionClasseurEpreuves; });
    EnregistrerFenetre(QStringLiteral("Frm_EchangeDonnees"), [] { return new Frm_EchangeDonnees; });
    // Toutes les fenêtres se ferment avec la principale, après sa confirmation.
    QApplication::setQuitOnLastWindowClosed(false);
}

QString Composition::demarrerPublicationSelonReglages() {
    QString echec = m_publication->reglages().actif ? m_publication->demarrer() : QString();
    if (m_fluxTableau->reglages().actif)
        if (const QString flux = m_fluxTableau->demarrer(); !flux.isEmpty())
            echec += (echec.isEmpty() ? QString() : QStringLiteral("\n")) + flux;
    return echec;
}

Composition::~Composition() {
    m_fluxTableau.reset();
    m_publication.reset();
    ArreterTableur();
    InstallerServiceTableur({});
    if (m_traductionInstallee) QApplication::removeTranslator(&m_traductionQt);
}
