// La racine de composition : les objets de tout le programme sont créés ici et détruits ici, les
// vraies coutures (boîte de message, écran, mesure des textes, LibreOffice) installées ici.
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "racecontrol/ActionTableur.h"
#include "shell/BoiteMessage.h"
#include "shell/Ecran.h"
#include "shell/Fenetres.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/MesurePolice.h"
#include "timing/Programme.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    // Les fenêtres sont dessinées en twips pour une police de 8 points.
    QFont police = QApplication::font();
    police.setPointSize(8);
    QApplication::setFont(police);

    Parametres reglages;
    InstallerParametres(&reglages);
    Programme courses;
    InstallerProgramme(&courses);
    Liaison liaisonDecodeur(courses);
    InstallerLiaison(&liaisonDecodeur);

    InstallerBoiteMessage();
    InstallerTwipsEcran();
    InstallerMesurePolice(police);
    InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});

    // Toutes les fenêtres se ferment avec la principale, après sa confirmation.
    QApplication::setQuitOnLastWindowClosed(false);
    int code = 0;
    {
        Frm_Transpondeur principale;
        if (principale.Form_Load()) {
            principale.show();
            // La première action sur un classeur n'attend pas le démarrage de soffice.
            PrechaufferTableur();
            code = QApplication::exec();
        }
        LibererFenetres();
    }
    ArreterTableur();
    InstallerLiaison(nullptr);
    InstallerProgramme(nullptr);
    InstallerParametres(nullptr);
    return code;
}
