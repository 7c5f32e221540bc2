#pragma once
// Un seul soffice pour tout le programme de test qui inclut ce fichier ; arrêté, profil et tuyaux
// effacés à la fin, même quand un test échoue ou que le programme plante.
#include "workbooks/uno/TableurLibreOffice.h"
#include <csignal>
#include <gtest/gtest.h>

class EnvironnementLibreOffice : public ::testing::Environment {
public:
    void SetUp() override {
        for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGTERM, SIGINT, SIGHUP})
            std::signal(s, [](int sig) {
                NettoyerEnUrgence();
                std::signal(sig, SIG_DFL);
                std::raise(sig);
            });
        PrechaufferTableur();
    }
    void TearDown() override { ArreterTableur(); }
};

// Inscrit une fois par programme, quel que soit le nombre de fichiers qui l'incluent.
inline ::testing::Environment* const EnvironnementLibreOfficeInscrit =
    ::testing::AddGlobalTestEnvironment(new EnvironnementLibreOffice);
