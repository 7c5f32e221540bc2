// L'offre par l'index des codes contre l'offre de chaque ligne (celle de la liaison d'avant), sur
// des grilles et des corrections tirées au hasard : mêmes écritures, dans le même ordre.
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "tests/timing/CourseDeTest.h"
#include "timing/Programme.h"
#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>
#include <random>

namespace {

// L'offre de référence : chaque ligne de 2 à 191, chaque course, jusqu'à ce qu'aucune ne reste.
// Une course dont l'horloge ne marchait pas à l'instant du passage répond comme une course
// arrêtée : rien, et son défilement suit le meneur.
void OffrirLigneParLigne(Programme& prog, const QString& code, const InstantDecodeur& instant,
                         QString& minimum) {
    std::array<bool, 5> aOffrir{false, true, true, true, true};
    for (int ligne = 2; ligne <= 191; ++ligne) {
        bool encore = false;
        for (int n = 1; n <= 4; ++n) {
            if (!aOffrir[size_t(n)]) continue;
            Course& course = prog.course(n);
            const std::optional<int64_t> t = course.Horloge.tempsDeCourse(instant);
            QString tempsPassage = t ? TexteTempsDeCourse(*t) : QString();
            const QString reponse =
                t ? EnregistrerPassage(course, code, minimum, tempsPassage, ligne) : QString();
            SuiviGrille(course);
            if (reponse.isEmpty() || ligne + 1 >= course.MSFlexGrid.Rows())
                aOffrir[size_t(n)] = false;
            else
                encore = true;
        }
        if (!encore) break;
    }
}

// Tout ce que la fenêtre verrait changer, dans l'ordre : cellules, défilement, champs signalés.
struct Journal {
    QStringList evenements;
    void suivre(Programme& p) {
        for (int n = 1; n <= 4; ++n) {
            Course& c = p.course(n);
            QObject::connect(&c.MSFlexGrid, &QAbstractItemModel::dataChanged,
                             [this, n](const QModelIndex& a, const QModelIndex& b) {
                                 evenements << QString("%1 cellules %2,%3-%4,%5")
                                                   .arg(n)
                                                   .arg(a.row())
                                                   .arg(a.column())
                                                   .arg(b.row())
                                                   .arg(b.column());
                             });
            QObject::connect(
                &c.MSFlexGrid, &GrilleConcurrents::premiereColonneChangee,
                [this, n](int col) { evenements << QString("%1 col %2").arg(n).arg(col); });
            QObject::connect(&c, &Course::modifie,
                             [this, n] { evenements << QString("%1 modifie").arg(n); });
        }
    }
};

QString Etat(Programme& p) {
    QString s;
    for (int n = 1; n <= 4; ++n) {
        const Course& c = p.course(n);
        const GrilleConcurrents& g = c.MSFlexGrid;
        s += QString("course %1 : %2x%3 col %4 | %5 %6 %7 %8 %9 %10,%11\n")
                 .arg(n)
                 .arg(g.Rows())
                 .arg(g.Cols())
                 .arg(g.LeftCol())
                 .arg(c.L_Toursfait.Caption, c.L_HeureDebutTour.Caption, c.L_Meilleur.Caption)
                 .arg(c.L_MinimumA.Visible)
                 .arg(c.L_MinimumB.Visible)
                 .arg(c.L_MinimumB.Left)
                 .arg(c.L_MinimumB.Top);
        for (int r = 0; r < g.Rows(); ++r) {
            QStringList ligne;
            for (int col = 0; col < g.Cols(); ++col)
                ligne << g.TextMatrix(r, col);
            s += ligne.join(u'|') + u'\n';
        }
    }
    return s;
}

// Les mêmes tirages sont appliqués aux deux programmes : chaque opération reçoit une copie du
// générateur, pour que les deux côtés voient les mêmes nombres.
const QStringList codes{"000101", "000102", "000103", "110104", "000105", "000106", "000107"};

QString codeAuHasard(std::mt19937& a) {
    // Un code vide sur huit : abandon ou hors course.
    const int i = std::uniform_int_distribution<int>(0, int(codes.size()))(a);
    return i == codes.size() ? QString() : codes[i];
}

int tirer(std::mt19937& a, int de, int jusqua) {
    return std::uniform_int_distribution<int>(de, jusqua)(a);
}

void Remplir(Course& c, std::mt19937& a, int premiere) {
    GrilleConcurrents& g = c.MSFlexGrid;
    for (int r = premiere; r < g.Rows(); ++r) {
        g.setTextMatrix(r, 1, CleDossard(1000 + r));
        g.setTextMatrix(r, 2, codeAuHasard(a));
        g.setTextMatrix(r, 3, QString::number(r - 1));
        g.setTextMatrix(r, 5, "0");
    }
}

void Charger(Course& c, std::mt19937& a) {
    const int tours = tirer(a, 1, 6);
    const int lignes = tirer(a, 0, 9) == 0 ? tirer(a, 0, 3) : tirer(a, 3, 200);
    c.L_NbrTours.Caption = c.L_Toursfait.Caption = QString::number(tours);
    c.L_NbrTourCircuitA.Caption = QString::number(tirer(a, 0, tours));
    c.L_TailleCircuitA.Caption = "1,2";
    c.L_TailleCircuitB.Caption = "0,8";
    c.L_MinimumA.Caption = "00:00:20";
    c.L_MinimumB.Caption = "00:00:10";
    c.L_MinimumA.Visible = true;
    c.L_MinimumB.Visible = false;
    c.L_Meilleur.Caption = "00:00:00";
    GrilleConcurrents& g = c.MSFlexGrid;
    g.setRows(0);
    g.setCols(2 * (tours + 1) + 7);
    g.setRows(lignes);
    g.setFixedRows(std::min(2, lignes));
    g.setFixedCols(std::min(7, g.Cols()));
    g.Effacer();
    Remplir(c, a, 2);
    const EtatCourse etats[] = {EtatCourse::EnMarche, EtatCourse::EnMarche, EtatCourse::EnMarche,
                                EtatCourse::Arretee, EtatCourse::Suspendue};
    // Partie à la remise à zéro du décodeur, ou pendant qu'il tournait pour une autre.
    const int64_t debuts[] = {0, 0, 30000, 60000};
    PoserEtat(c, etats[tirer(a, 0, 4)], debuts[tirer(a, 0, 3)]);
}

// Une modification de la grille entre deux enregistrements, comme celles des opérations et des
// corrections de l'opérateur.
void Modifier(Course& c, std::mt19937& a) {
    GrilleConcurrents& g = c.MSFlexGrid;
    const int r = tirer(a, 0, std::max(0, g.Rows() + 1));
    switch (tirer(a, 0, 10)) {
    case 0: // correction : abandon, hors course, ou un autre transpondeur
    case 1:
        g.setTextMatrix(r, 2, codeAuHasard(a));
        break;
    case 2: // classements périodiques
        ClassementPassage(c);
        break;
    case 3:
        ClassementProvisoire(g);
        break;
    case 4: { // inscrits ajoutés ou retirés
        const int avant = g.Rows();
        g.setRows(tirer(a, 0, 9) == 0 ? tirer(a, 0, 3) : tirer(a, 2, 200));
        Remplir(c, a, std::max(2, avant));
        break;
    }
    case 5: // remise à zéro puis rechargement
        Charger(c, a);
        break;
    case 6: // rafraîchissement : tous les codes relus
        for (int i = 2; i < g.Rows(); ++i)
            g.setTextMatrix(i, 2, codeAuHasard(a));
        break;
    case 7: { // course arrêtée, suspendue ou reprise
        const EtatCourse etats[] = {EtatCourse::EnMarche, EtatCourse::Arretee,
                                    EtatCourse::Suspendue};
        PoserEtat(c, etats[tirer(a, 0, 2)], tirer(a, 0, 40) * 1000);
        break;
    }
    case 8: // tours faits faux : l'enregistrement s'arrête sur une erreur
        if (tirer(a, 0, 4) == 0) g.setTextMatrix(r, 5, "-1");
        break;
    case 9: // l'opérateur fait défiler le tableau ; le prochain passage le ramène au meneur
        g.setLeftCol(tirer(a, 0, g.Cols()));
        break;
    default: // lot de corrections
    {
        GrilleConcurrents::Lot lot(g);
        for (int k = 0; k < 4; ++k)
            g.setTextMatrix(tirer(a, 0, g.Rows()), 2, codeAuHasard(a));
        break;
    }
    }
}

QString Offrir(Programme& p, bool parIndex, const QString& code, const InstantDecodeur& temps,
               QString& minimum) {
    try {
        if (parIndex)
            OffrirPassage(p, code, temps, minimum);
        else
            OffrirLigneParLigne(p, code, temps, minimum);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

class OffreParIndex : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French));
        InstallerHorloge([] { return QTime(14, 30, 5); });
    }
    void TearDown() override {
        InstallerHorloge(nullptr);
        QLocale::setDefault(QLocale::c());
    }
};

TEST_P(OffreParIndex, MemeResultatQueChaqueLigneOfferte) {
    Programme reference, indexe;
    Journal jr, ji;
    std::mt19937 alea(GetParam());
    for (int n = 1; n <= 4; ++n) {
        std::mt19937 copie = alea;
        Charger(reference.course(n), alea);
        Charger(indexe.course(n), copie);
    }
    jr.suivre(reference);
    ji.suivre(indexe);
    int secondes = 0;
    qsizetype evenementsVus = -1;
    for (int i = 0; i < 150; ++i) {
        if (tirer(alea, 0, 2) == 0) {
            const int n = tirer(alea, 1, 4);
            std::mt19937 copie = alea;
            Modifier(reference.course(n), alea);
            Modifier(indexe.course(n), copie);
        }
        secondes += tirer(alea, 0, 40);
        const InstantDecodeur temps{0, secondes * 1000LL};
        // Un code sur dix est inconnu de toutes les courses.
        const QString code = tirer(alea, 0, 9) == 0 ? QString("999999") : codeAuHasard(alea);
        QString mr = "avant", mi = "avant";
        const QString er = Offrir(reference, false, code, temps, mr);
        const QString ei = Offrir(indexe, true, code, temps, mi);
        ASSERT_EQ(ei, er) << "enregistrement " << i << " code " << code.toStdString();
        ASSERT_EQ(mi, mr) << "enregistrement " << i;
        ASSERT_EQ(ji.evenements, jr.evenements)
            << "enregistrement " << i << " code " << code.toStdString();
        // Les champs ne changent qu'avec des cellules écrites : le tableau entier n'est comparé
        // qu'après un passage qui a écrit quelque chose, une erreur, ou de temps en temps.
        if (jr.evenements.size() != evenementsVus || !er.isEmpty() || i % 25 == 0) {
            ASSERT_EQ(Etat(indexe), Etat(reference)) << "enregistrement " << i;
            evenementsVus = jr.evenements.size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Graines, OffreParIndex, ::testing::Range<uint32_t>(1, 61));

// Cas nommés : ce que l'offre doit enregistrer, course par course et ligne par ligne.
TEST(OffreParIndexCas, PlusieursLignesEtPlusieursCourses) {
    QLocale::setDefault(QLocale(QLocale::French));
    InstallerHorloge([] { return QTime(14, 30, 5); });
    struct Cas {
        const char* nom;
        QList<QList<QString>> codes; // codes des lignes 2... de chaque course
        std::array<EtatCourse, 4> etats;
        QList<QList<int>> comptes; // lignes dont le tour est compté, par course
    };
    const auto M = EtatCourse::EnMarche, A = EtatCourse::Arretee, S = EtatCourse::Suspendue;
    const QList<Cas> cas{
        {"deux lignes d'une course et une autre course",
         {{"000101", "000102", "000101"}, {"000103"}, {"000102", "000101"}, {}},
         {M, M, M, M},
         {{2, 4}, {}, {3}, {}}},
        {"course arrêtée ou suspendue",
         {{"000101"}, {"000101"}, {"000101"}, {"000101"}},
         {A, S, M, A},
         {{}, {}, {2}, {}}},
        {"code vidé par un abandon",
         {{"", "000101"}, {"000101", ""}, {}, {}},
         {M, M, M, M},
         {{3}, {2}, {}, {}}},
    };
    for (const Cas& k : cas) {
        Programme p;
        for (int n = 1; n <= 4; ++n) {
            QList<Inscrit> inscrits;
            for (int i = 0; i < k.codes[n - 1].size(); ++i)
                inscrits.append({QString::number(i + 1), "X", k.codes[n - 1][i]});
            PreparerCourse(p.course(n), 5, 3, "1,2", "0,8", inscrits);
            PoserEtat(p.course(n), k.etats[size_t(n - 1)]);
        }
        QString minimum;
        OffrirPassage(p, "000101", {0, 300000}, minimum);
        for (int n = 1; n <= 4; ++n) {
            QList<int> comptees;
            const GrilleConcurrents& g = p.course(n).MSFlexGrid;
            for (int r = 2; r < g.Rows(); ++r)
                if (g.TextMatrix(r, 5) == "1") comptees << r;
            EXPECT_EQ(comptees, k.comptes[n - 1]) << k.nom << " course " << n;
        }
    }
    InstallerHorloge(nullptr);
    QLocale::setDefault(QLocale::c());
}

} // namespace
