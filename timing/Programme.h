#pragma once
// Les valeurs de tout le programme qui appartiennent au modèle des courses.
#include "timing/Course.h"
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

struct Programme {
    Programme();

    // Index 1 à 4 ; l'index 0 n'est pas utilisé.
    std::array<QString, 5> CheminClasseur;
    std::array<QString, 5> NomCourse;
    QString HeureReferenceDecodeur = QStringLiteral("00:00:00");
    QString ProchainClassementPassage = QStringLiteral("00:00:00");
    QString ProchainClassementProvisoire = QStringLiteral("00:00:00");
    QString ProchainEnregistrement;
    QString ResultatTours;

    Course& course(int n) { return *m_courses.at(static_cast<size_t>(n - 1)); }
    const Course& course(int n) const { return *m_courses.at(static_cast<size_t>(n - 1)); }
    // Les courses qui tiennent le décodeur (en marche) : il est arrêté quand il n'y en a plus.
    int NbCoursesEnCours() const;
    // Valeurs de départ et quatre courses neuves.
    void reinitialiser();

private:
    std::array<std::unique_ptr<Course>, 4> m_courses;
};

// L'instance installée par la composition du programme (ou par les tests) ; sans elle, le
// programme s'arrête au premier appel en le disant.
Programme& programme();
// Rend celle qui était installée.
Programme* InstallerProgramme(Programme* p);
// Remet l'instance à neuf sur place (tests) : ceux qui la tiennent la gardent.
void ReinitialiserProgramme();
