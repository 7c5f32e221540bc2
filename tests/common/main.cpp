// main() des tests : une QApplication (plate-forme offscreen par défaut) pour les dossiers à
// fenêtres, une QCoreApplication pour les dossiers du cœur, qui prouvent ainsi qu'ils n'en ont
// pas besoin.
#ifdef VIVO_TESTS_COEUR
#include <QCoreApplication>
using Application = QCoreApplication;
#else
#include <QApplication>
using Application = QApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
