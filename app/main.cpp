#include "BoiteMessage.h"
#include "Frm_Transpondeur.h"
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    InstallerBoiteMessage();
    // Toutes les fenêtres se ferment avec la principale, après sa confirmation.
    QApplication::setQuitOnLastWindowClosed(false);
    Frm_Transpondeur principale;
    if (!principale.Form_Load())
        return 0;
    principale.show();
    return QApplication::exec();
}
