#include "BoiteMessage.h"
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallerBoiteMessage();
    QMainWindow fenetre;
    fenetre.setWindowTitle(QStringLiteral("Vivozorozozuv"));
    fenetre.resize(640, 400);
    fenetre.show();
    return app.exec();
}
