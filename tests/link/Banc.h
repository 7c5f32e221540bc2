#pragma once
// Banc d'essai de la liaison : un dossier de programme temporaire dont ports/com1 pointe sur le
// pseudo-terminal d'un décodeur simulé, les réglages par défaut et des courses prêtes à
// chronométrer.
#include "tests/common/Repondeur.h"
#include "tools/simulateur/Enregistrement.h"
#include "tools/simulateur/Simulateur.h"
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Fait tourner la boucle d'événements jusqu'à ce que la condition soit vraie (false après le
// délai).
bool AttendreQue(const std::function<bool()>& condition, int delaiMs = 3000);

// Course n : en marche ou non, 10 tours, minimum 5 s, les codes aux lignes 2, 3...
void PreparerCourse(int n, const QStringList& codes, bool enMarche = true);
// Un code à une ligne donnée d'une course (les autres lignes portent des codes qui ne passent pas).
void PreparerCourseAvec(int n, const QString& code, int ligne, bool enMarche = true);
// Tours comptés (colonne 5) et dernier passage (colonne 6) d'une ligne.
QString Tours(int n, int ligne);
QString DernierPassage(int n, int ligne);
// Lignes de la course qui ont au moins un tour compté.
QList<int> LignesEnregistrees(int n);

// Un enregistrement du décodeur en texte, avec ou sans CR LF.
QString Rec(const QByteArray& code, int64_t ms, bool finDeLigne = true);

class BancLiaison : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString dossier() const { return m_dossier->path(); }
    QString lien(int n = 1) const;

    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<SimulateurDecodeur> sim;
    Repondeur repondeur;
};
