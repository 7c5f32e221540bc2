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
#include "base/Parametres.h"
#if defined(VIVO_TESTS_CONTROLE)
#include "racecontrol/ControleCourses.h"
#elif defined(VIVO_TESTS_LIAISON)
#include "link/Liaison.h"
#elif defined(VIVO_TESTS_COURSES)
#include "timing/Programme.h"
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // Les pièces du programme que les tests de ce dossier atteignent, installées une fois comme la
    // composition du programme le fait ; chaque banc les remet à neuf.
#if defined(VIVO_TESTS_CONTROLE)
    PiecesDuControle pieces;
#elif defined(VIVO_TESTS_LIAISON)
    PiecesDuProgramme pieces;
#else
    Parametres reglages;
    InstallerParametres(&reglages);
#if defined(VIVO_TESTS_COURSES)
    Programme courses;
    InstallerProgramme(&courses);
#endif
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int resultat = RUN_ALL_TESTS();
#if !defined(VIVO_TESTS_LIAISON)
#if defined(VIVO_TESTS_COURSES)
    InstallerProgramme(nullptr);
#endif
    InstallerParametres(nullptr);
#endif
    return resultat;
}
