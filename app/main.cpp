#include "BoiteMessage.h"
#include "Fenetres.h"
#include "Frm_Transpondeur.h"
#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    // Les fenêtres sont dessinées en twips pour une police de 8 points.
    QFont police = QApplication::font();
    police.setPointSize(8);
    QApplication::setFont(police);
    InstallerBoiteMessage();
    // Toutes les fenêtres se ferment avec la principale, après sa confirmation.
    QApplication::setQuitOnLastWindowClosed(false);
    Frm_Transpondeur principale;
    if (!principale.Form_Load()) return 0;
    principale.show();
    const int code = QApplication::exec();
    LibererFenetres();
    return code;
}
