// Chargement, actualisation, enregistrement et récupération d'une course, sur le banc du programme
// de test : tableur en mémoire, ou vrais classeurs .xls dans LibreOffice.
#include "base/Parametres.h"
#include "tests/common/PhotoCourse.h"
#include "tests/common/Repondeur.h"
#include "tests/workbooks/Banc.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "timing/Temps.h"
#include "workbooks/Classeurs.h"
#include "workbooks/MesureTexte.h"
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString Guillemet = QStringLiteral("\"");

class Classeurs : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        ReinitialiserProgramme();
        parametres().VitesseMoyenne = QStringLiteral("55");
        banc = CreerBanc();
    }
    void TearDown() override { banc->finAction(); }

    bool charger(Course& c, const QString& chemin) {
        const bool ok = ChargerCourse(c, barre, chemin, banc->tableur());
        banc->finAction();
        return ok;
    }
    bool actualiser(Course& c, const QString& chemin) {
        const bool ok = ActualiserConcurrents(c, barre, chemin, banc->tableur());
        banc->finAction();
        return ok;
    }
    bool enregistrer(Course& c, const QString& chemin) {
        const bool ok = EnregistrerClassement(c, barre, chemin, banc->tableur());
        banc->finAction();
        return ok;
    }
    bool restaurer(Course& c, const QString& chemin) {
        const bool ok = RestaurerClassement(c, barre, chemin, banc->tableur());
        banc->finAction();
        return ok;
    }
    QStringList ligne(const GrilleConcurrents& g, int r, int c1, int c2) {
        QStringList l;
        for (int c = c1; c <= c2; ++c)
            l.append(g.TextMatrix(r, c));
        return l;
    }
    // Un tableau de course comme en laisse le chronométrage : 2 tours à faire (13 colonnes).
    void tableauEnCours(Course& c, int lignes) {
        auto& g = c.MSFlexGrid;
        g.setRows(lignes);
        g.setCols(13);
        g.setFixedRows(2);
        g.setFixedCols(7);
        c.L_NbrTours.Caption = QStringLiteral("2");
    }
    void concurrent(Course& c, int r, const QStringList& colonnes2a8) {
        for (int i = 0; i < colonnes2a8.size(); ++i)
            c.MSFlexGrid.setTextMatrix(r, 2 + i, colonnes2a8[i]);
        c.MSFlexGrid.setTextMatrix(r, 0, QString::number(r - 1));
        c.MSFlexGrid.setTextMatrix(r, 1, QStringLiteral("clé"));
    }

    // Le classeur d'une course de `tours` tours, tous sur le circuit A.
    QString classeurDe(int inscrits, int tours, const QString& nom = QStringLiteral("course.xls")) {
        ModeleClasseur m;
        m.inscrits = inscrits;
        m.toursA = tours;
        m.toursB = 0;
        return banc->fabriquer(m, nom);
    }

    std::unique_ptr<Banc> banc;
    ProgressionMemoire barre;
    Repondeur repondeur;
    Course course{1};
};

TEST_F(Classeurs, ChargementDeTroisInscritsDUnePlageDeDixLignes) {
    ModeleClasseur m;
    m.inscrits = 3;
    const QString chemin = banc->fabriquer(m);
    const QStringList feuilles{FeuilleRenseignements, FeuilleEmarg, FeuilleClassement,
                               QStringLiteral("Notes")};
    std::vector<BlocCellules> avant;
    for (const QString& f : feuilles)
        avant.push_back(banc->lire(chemin, f, 1, 1, 25, 14));
    ASSERT_TRUE(charger(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    // Le chargement ne fait que lire : aucune cellule du classeur ne change.
    for (int i = 0; i < feuilles.size(); ++i)
        EXPECT_TRUE(banc->lire(chemin, feuilles[i], 1, 1, 25, 14) == avant[size_t(i)])
            << feuilles[i].toStdString();

    EXPECT_EQ(course.L_NbrTours.Caption, "8");
    EXPECT_EQ(course.L_NbrTourCircuitA.Caption, "5");
    EXPECT_EQ(course.L_TailleCircuitA.Caption, "1,2");
    EXPECT_EQ(course.L_NbrTourCircuitB.Caption, "3");
    EXPECT_EQ(course.L_TailleCircuitB.Caption, "0,8");
    EXPECT_EQ(course.L_MinimumA.Caption, "00:01:18");
    EXPECT_EQ(course.L_MinimumB.Caption, TempsMinimumTour(QStringLiteral("0,8"), 55));

    const auto& g = course.MSFlexGrid;
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.Cols(), 25);
    EXPECT_EQ(g.FixedRows(), 2);
    EXPECT_EQ(g.FixedCols(), 7);
    // DURAND, dossard 12, code 4521, 0 tour, en ligne 7.
    EXPECT_EQ(ligne(g, 2, 0, 6), (QStringList{"1", "101200:00'00" + Guillemet + "000", "004521",
                                              "12", "DURAND", "0", ""}));
    EXPECT_EQ(g.TextMatrix(4, 0), "3");
    EXPECT_EQ(g.TextMatrix(4, 3), "14");

    EXPECT_EQ(g.CellBackColor(0, 3), 64250u);
    EXPECT_TRUE(g.CellFontBold(1, 10));
    EXPECT_EQ(g.CellBackColor(2, 0), 64250u);
    EXPECT_TRUE(g.CellFontBold(2, 0));
    EXPECT_EQ(g.BackColorFixed(), 15785682u);
    EXPECT_EQ(g.ForeColorFixed(), 0u);
    EXPECT_EQ(g.BackColorSel(), 12632256u);
    EXPECT_EQ(g.ForeColorSel(), 0u);
    EXPECT_EQ(g.CellForeColor(2, 5), 255u);
    EXPECT_EQ(g.CellBackColor(2, 5), 16776960u);
    EXPECT_EQ(g.CellForeColor(2, 6), 16711680u);
    EXPECT_EQ(g.CellAlignment(3, 3), GrilleConcurrents::CentreCentre);

    // En-têtes vides : 50 twips ; "Temps" et les temps au tour : + 400.
    EXPECT_EQ(g.ColWidth(1), 50);
    EXPECT_EQ(g.ColWidth(2), 50);
    EXPECT_EQ(g.ColWidth(6), LargeurTexteTwips(QStringLiteral("Temps")) + 200 + 400);
    EXPECT_EQ(g.ColWidth(7), LargeurTexteTwips(QStringLiteral("-Place-")) + 200);
    EXPECT_GE(g.ColWidth(4), LargeurTexteTwips(QStringLiteral("Nom du coureur")) + 200);

    EXPECT_EQ(barre.Value(), 4);
    EXPECT_EQ(barre.Max, 3);
    EXPECT_FALSE(barre.Visible);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 6);
    EXPECT_TRUE(banc->protegee(chemin, FeuilleEmarg));
}

TEST_F(Classeurs, EnTetesSelonLeNombreDeTours) {
    ModeleClasseur m;
    m.inscrits = 1;
    m.toursA = 6;
    m.toursB = 4;
    ASSERT_TRUE(charger(course, banc->fabriquer(m)));
    EXPECT_EQ(course.MSFlexGrid.Cols(), 29);
    EXPECT_EQ(course.MSFlexGrid.TextMatrix(0, 27), "-Place-");
    EXPECT_EQ(course.MSFlexGrid.TextMatrix(0, 28), "Tour 11");

    m.toursA = 1;
    m.toursB = 1;
    Course deux(2);
    ASSERT_TRUE(charger(deux, banc->fabriquer(m, QStringLiteral("deux.xls"))));
    EXPECT_EQ(deux.MSFlexGrid.FormatString(),
              "Place|||Dossards|Nom du coureur|Tours fait|Temps|-Place-|Tour 1|-Place-|Tour "
              "2|-Place-|Tour 3");
}

TEST_F(Classeurs, CodesTranspondeurEtExclusion) {
    ModeleClasseur m;
    m.inscrits = 5;
    const QString chemin = banc->fabriquer(m);
    banc->ecrire(chemin, FeuilleEmarg, 8, 12, QStringLiteral("7"));
    banc->ecrire(chemin, FeuilleEmarg, 9, 12, QStringLiteral("12"));
    banc->ecrire(chemin, FeuilleEmarg, 10, 12, QStringLiteral("12345678"));
    banc->ecrire(chemin, FeuilleEmarg, 11, 8, QStringLiteral("x"));
    ASSERT_TRUE(charger(course, chemin));
    const auto& g = course.MSFlexGrid;
    // Les inscrits retenus d'abord, numérotés sans trou ; les lignes des autres, libres et sans
    // numéro, en bas.
    struct Cas {
        int ligne;
        QString place, cle, code, dossard;
    } cas[] = {
        {2, "1", "101200:00'00" + Guillemet + "000", "004521", "12"},
        {3, "2", "101400:00'00" + Guillemet + "000", "000012", "14"},
        {4, "3", "101500:00'00" + Guillemet + "000", "345678", "15"},
        {5, "", "201300:00'00" + Guillemet + "000", "", ""}, // "7" : un seul caractère
        {6, "", "201600:00'00" + Guillemet + "000", "", ""}, // marque en H
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ligne);
        EXPECT_EQ(g.TextMatrix(c.ligne, 0), c.place);
        EXPECT_EQ(g.TextMatrix(c.ligne, 1), c.cle);
        if (c.code.isEmpty()) {
            EXPECT_EQ(ligne(g, c.ligne, 2, 5), (QStringList{"", "", "", ""}));
        } else {
            EXPECT_EQ(g.TextMatrix(c.ligne, 2), c.code);
            EXPECT_EQ(g.TextMatrix(c.ligne, 3), c.dossard);
        }
    }
    // Le chargement dit une fois qui n'est pas au tableau, et pourquoi.
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].texte,
              "2 inscrit(s) sur 5 du classeur " + chemin +
                  " ne sont pas dans le tableau de la course :\r\n"
                  "- dossard 13 (MARTIN) : code de transpondeur « 7 » trop court (colonne L)\r\n"
                  "- dossard 16 (ROBERT) : exclu (colonne H)");
    // Le classement ne numérote pas les lignes libres.
    course.MSFlexGrid.setTextMatrix(2, 1, CleClassement(1, QStringLiteral("10:00:00,000")));
    ClassementProvisoire(course.MSFlexGrid);
    EXPECT_EQ(ligne(g, 2, 0, 0) + ligne(g, 5, 0, 0) + ligne(g, 6, 0, 0),
              (QStringList{"1", "", ""}));
}

// Le premier inscrit sans transpondeur n'est qu'un inscrit laissé hors du tableau : les autres
// sont chargés.
TEST_F(Classeurs, PremierInscritSansTranspondeurLesAutresCharges) {
    ModeleClasseur m;
    m.inscrits = 4;
    m.sansTranspondeur = {1};
    const QString chemin = banc->fabriquer(m);
    EXPECT_TRUE(charger(course, chemin));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].texte,
              "1 inscrit(s) sur 4 du classeur " + chemin +
                  " ne sont pas dans le tableau de la course :\r\n"
                  "- dossard 12 (DURAND) : sans code de transpondeur (colonne L)");
    const GrilleConcurrents& g = course.MSFlexGrid;
    EXPECT_EQ(g.Rows(), 6);
    EXPECT_EQ(ligne(g, 2, 2, 4), (QStringList{"004522", "13", "MARTIN"}));
    EXPECT_EQ(ligne(g, 4, 3, 4), (QStringList{"15", "PETIT"}));
    EXPECT_EQ(ligne(g, 5, 2, 4), (QStringList{"", "", ""})); // la ligne libre, en bas
}

// Aucun inscrit n'a de transpondeur : le refus de l'épreuve, le tableau mis en page et vide.
TEST_F(Classeurs, AucunTranspondeurLeTableauResteVide) {
    ModeleClasseur m;
    m.inscrits = 4;
    m.sansTranspondeur = {1, 2, 3, 4};
    const QString chemin = banc->fabriquer(m);
    const QByteArray empreinte = banc->empreinte(chemin);
    EXPECT_FALSE(charger(course, chemin));
    EXPECT_EQ(banc->empreinte(chemin), empreinte);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].texte,
              "Il n'y a pas de transpondeurs affecté à l'épreuve : \r\n" + chemin);
    EXPECT_EQ(repondeur.messages()[0].boutons, 48);
    EXPECT_EQ(course.L_NbrTours.Caption, "8");
    EXPECT_EQ(course.MSFlexGrid.Rows(), 6);
    EXPECT_EQ(course.MSFlexGrid.TextMatrix(0, 4), "Nom du coureur");
    EXPECT_EQ(ligne(course.MSFlexGrid, 2, 0, 4), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(course.MSFlexGrid.Row(), 1);
    EXPECT_TRUE(banc->protegee(chemin, FeuilleEmarg));
}

// Un classeur qui n'est pas celui d'une course lisible : un seul avis, et la place de la course
// (déjà chargée d'une autre course) reste exactement telle qu'elle était, au chargement comme à
// l'actualisation.
TEST_F(Classeurs, EntreesInvalidesUnMessageEtLaCourseResteTelleQuelle) {
    struct Cas {
        const char* nom;
        std::function<void(ModeleClasseur&)> modele;
        std::function<void(const QString&)> apres;
        QString attendu;
        // l'actualisation l'accepte (elle ne compte pas les inscrits, ne lit pas la règle)
        bool actualisable = false;
    };
    const std::vector<Cas> cas = {
        {"absent", {}, {}, "introuvable"},
        {"sans Emarg",
         [](ModeleClasseur& m) { m.sansFeuilleEmarg = true; },
         {},
         "La feuille « Emarg » n'existe pas"},
        {"mot de passe",
         [](ModeleClasseur& m) { m.motDePasseEmarg = QStringLiteral("secret"); },
         {},
         "protégée par un mot de passe"},
        {"C16", [](ModeleClasseur& m) { m.toursA = QStringLiteral("dix"); }, {}, "C16"},
        {"C18", [](ModeleClasseur& m) { m.toursB = QStringLiteral("3 tours"); }, {}, "C18"},
        {"1000 tours",
         [](ModeleClasseur& m) {
             m.toursA = 600;
             m.toursB = 400;
         },
         {},
         "Le nombre de tours de la course (1000) doit être compris entre 0 et 999"},
        {"dossard",
         {},
         [this](const QString& c) { banc->ecrire(c, FeuilleEmarg, 8, 1, QStringLiteral("12a")); },
         "Le dossard « 12a » de la ligne 8"},
        {"aucun inscrit", [](ModeleClasseur& m) { m.inscrits = 0; }, {}, "aucune ligne", true},
        {"règle C21",
         [](ModeleClasseur& m) { m.regle = QStringLiteral("Chrono"); },
         {},
         "règle d'arrivée de la cellule C21",
         true},
        {"durée C22",
         [](ModeleClasseur& m) {
             m.regle = QStringLiteral("Temps");
             m.duree = QStringLiteral("45 min");
         },
         {},
         "durée de course de la cellule C22",
         true},
        {"clôture C25",
         [](ModeleClasseur& m) {
             m.regle = QStringLiteral("Drapeau");
             m.cloture = QStringLiteral("Jamais");
         },
         {},
         "clôture de la cellule C25",
         true},
    };
    ModeleClasseur bon;
    bon.inscrits = 4;
    bon.toursA = 2;
    ASSERT_TRUE(charger(course, banc->fabriquer(bon, QStringLiteral("bon.xls"))));
    course.L_Toursfait.Caption = course.L_NbrTours.Caption;
    const QStringList avant = PhotoCourse(course);
    int i = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        repondeur.vider();
        ModeleClasseur m;
        m.inscrits = 3;
        if (c.modele) c.modele(m);
        QString chemin = banc->fabriquer(m, QStringLiteral("cas%1.xls").arg(++i));
        if (c.apres) c.apres(chemin);
        if (QString(c.nom) == "absent") chemin += QStringLiteral(".absent.xls");
        const QByteArray empreinte = banc->empreinte(chemin);
        EXPECT_FALSE(charger(course, chemin));
        EXPECT_EQ(PhotoCourse(course), avant);
        // Refusé, le classeur n'est pas réécrit.
        EXPECT_EQ(banc->empreinte(chemin), empreinte);
        ASSERT_EQ(repondeur.messages().size(), 1);
        EXPECT_TRUE(repondeur.messages()[0].texte.contains(c.attendu))
            << repondeur.messages()[0].texte.toStdString();
        EXPECT_FALSE(barre.Visible);

        if (c.actualisable) continue;
        repondeur.vider();
        EXPECT_FALSE(actualiser(course, chemin));
        EXPECT_EQ(PhotoCourse(course), avant);
        EXPECT_EQ(repondeur.messages().size(), 1);
    }
    // Le programme continue : le classeur suivant se charge.
    repondeur.vider();
    ModeleClasseur m;
    m.inscrits = 2;
    EXPECT_TRUE(charger(course, banc->fabriquer(m, QStringLiteral("autre.xls"))));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    EXPECT_EQ(course.MSFlexGrid.Rows(), 4);
}

TEST_F(Classeurs, ActualisationDesInscrits) {
    ModeleClasseur m;
    m.inscrits = 4;
    m.exclus = {2};
    const QString chemin = banc->fabriquer(m);
    ASSERT_TRUE(charger(course, chemin));
    repondeur.vider(); // l'inscrit 2, exclu, n'est pas au tableau : dit au chargement
    auto& g = course.MSFlexGrid;
    // Lignes : 1, 3, 4 retenus, puis la ligne libre laissée par 2.
    g.setTextMatrix(4, 5, QStringLiteral("2")); // l'inscrit 4 a fait deux tours
    g.setTextMatrix(4, 6, QStringLiteral("10:00:00,000"));
    g.setTextMatrix(4, 9, QStringLiteral("00:04:00,000"));
    course.L_Toursfait.Caption = QStringLiteral("0");
    banc->ecrire(chemin, FeuilleEmarg, 8, 8, QString());           // 2 n'est plus exclu
    banc->ecrire(chemin, FeuilleEmarg, 9, 8, QStringLiteral("X")); // 3 l'est maintenant
    banc->ecrire(chemin, FeuilleEmarg, 7, 2, QStringLiteral("DURAND Paul"));
    banc->ecrire(chemin, FeuilleEmarg, 10, 11, 3);

    ASSERT_TRUE(actualiser(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    EXPECT_EQ(ligne(g, 2, 0, 5), (QStringList{"1", "101200:00'00" + Guillemet + "000", "004521",
                                              "12", "DURAND Paul", "0"}));
    // 2 prend la première ligne libre, la sienne, avec la place qui suit les autres.
    EXPECT_EQ(ligne(g, 5, 0, 5), (QStringList{"4", "101300:00'00" + Guillemet + "000", "004522",
                                              "13", "MARTIN", "0"}));
    // 3 perd clé, code, dossard, nom et tours (pas de passage).
    EXPECT_EQ(ligne(g, 3, 0, 5), (QStringList{"2", "", "", "", "", ""}));
    // 4 a un passage : ses tours et ses temps ne bougent pas.
    EXPECT_EQ(ligne(g, 4, 2, 6), (QStringList{"004524", "15", "PETIT", "2", "10:00:00,000"}));
    EXPECT_EQ(g.TextMatrix(4, 9), "00:04:00,000");
    // "Reste" suit le tableau : 8 tours à faire, 2 faits par le premier.
    EXPECT_EQ(course.L_Toursfait.Caption, "6");
    EXPECT_EQ(barre.Value(), 191);
    EXPECT_TRUE(banc->protegee(chemin, FeuilleEmarg));
}

TEST_F(Classeurs, EnregistrementDesLignesAvecTemps) {
    ModeleClasseur m;
    const QString chemin = banc->fabriquer(m);
    const BlocCellules renseignementsAvant =
        banc->lire(chemin, FeuilleRenseignements, 1, 1, 30, 10);
    const BlocCellules emargAvant = banc->lire(chemin, FeuilleEmarg, 1, 1, 30, 14);
    const BlocCellules notesAvant = banc->lire(chemin, QStringLiteral("Notes"), 1, 1, 5, 5);
    const BlocCellules enteteAvant = banc->lire(chemin, FeuilleClassement, 1, 1, 3, 14);

    tableauEnCours(course, 6);
    course.L_HeureDebut.Caption = QStringLiteral("10:00:00");
    course.L_HeureDebutDecodeur.Caption = QStringLiteral("09:59:58,120");
    course.S_Duree.Caption = QStringLiteral("00:00:000000");
    course.L_Duree.Caption = QStringLiteral("00:09:06,000");
    concurrent(course, 2,
               {"004521", "12", "O'Brien \"Jo\"", "2", "10:05:00,000", "1", "00:02:30,000", "1",
                "00:02:30,000"});
    concurrent(course, 3, {"", "13", "MARTIN", "1", "Abandon", "2", "00:02'40\"000"});
    concurrent(course, 4, {"004523", "14", "BERNARD", "0"}); // pas de temps : pas écrit
    concurrent(course, 5, {"004524", "15", "PETIT", "0", "10:03:00,000"});
    course.MSFlexGrid.setTextMatrix(1, 5, QStringLiteral("25,3")); // ligne de la course
    ASSERT_TRUE(enregistrer(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    EXPECT_EQ(barre.Value(), 7);
    EXPECT_EQ(barre.Max, 0);

    const BlocCellules f = banc->lire(chemin, FeuilleClassement, 1, 1, 8, 13);
    auto texte = [&](int l, int c) { return TexteDe(f[size_t(l - 1)][size_t(c - 1)]); };
    EXPECT_EQ(texte(3, 6), "10:00:00");
    EXPECT_EQ(texte(3, 8), "09:59:58,120");
    EXPECT_EQ(texte(3, 10), "00:00:000000");
    EXPECT_EQ(texte(3, 12), "00:09:06,000"); // la durée, relue par les résultats
    EXPECT_EQ(texte(4, 2), "004521");
    // Les séparateurs du décodeur sont changés dans les temps seulement ; un nom garde son texte.
    EXPECT_EQ(texte(4, 4), "O'Brien \"Jo\"");
    EXPECT_EQ(texte(5, 8), "00:02:40,000");
    EXPECT_EQ(texte(4, 8), "00:02:30,000");
    EXPECT_EQ(texte(4, 10), "00:02:30,000");
    EXPECT_EQ(texte(5, 2), "");
    EXPECT_EQ(texte(5, 6), "Abandon");
    for (int c = 1; c <= 13; ++c)
        EXPECT_EQ(texte(6, c), "") << c; // ligne 4 du tableau : pas de temps
    EXPECT_EQ(texte(7, 6), "10:03:00,000");
    EXPECT_EQ(texte(4, 1), "");
    EXPECT_EQ(texte(8, 2), "");
    // Le reste du classeur n'a pas bougé.
    EXPECT_TRUE(banc->lire(chemin, FeuilleRenseignements, 1, 1, 30, 10) == renseignementsAvant);
    EXPECT_TRUE(banc->lire(chemin, FeuilleEmarg, 1, 1, 30, 14) == emargAvant);
    EXPECT_TRUE(banc->lire(chemin, QStringLiteral("Notes"), 1, 1, 5, 5) == notesAvant);
    const BlocCellules enteteApres = banc->lire(chemin, FeuilleClassement, 1, 1, 3, 14);
    for (int l = 1; l <= 3; ++l)
        for (int c = 1; c <= 14; ++c)
            if (!(l == 3 && (c == 6 || c == 8 || c == 10 || c == 12))) {
                EXPECT_TRUE(enteteApres[size_t(l - 1)][size_t(c - 1)] ==
                            enteteAvant[size_t(l - 1)][size_t(c - 1)])
                    << l << "," << c;
            }
    EXPECT_TRUE(banc->protegee(chemin, FeuilleClassement));
}

TEST_F(Classeurs, LaRecuperationRendCeQueLeDernierEnregistrementAEcrit) {
    const QString chemin = banc->fabriquer(ModeleClasseur{});
    tableauEnCours(course, 7);
    concurrent(course, 2, {"004521", "12", "DURAND", "2", "10:05:00,000"});
    concurrent(course, 3, {"004522", "13", "MARTIN", "1", "10:03:00,000"});
    concurrent(course, 4, {"004523", "14", "BERNARD", "1", "10:04:00,000"});
    concurrent(course, 5, {"004524", "15", "PETIT", "1", "10:04:30,000"});
    concurrent(course, 6, {"004525", "16", "ROBERT", "1", "10:04:40,000"});
    ASSERT_TRUE(enregistrer(course, chemin));

    // Une note de l'organisateur sous le tableau, hors des lignes enregistrées.
    banc->ecrire(chemin, FeuilleClassement, 20, 3, QStringLiteral("Note du jury"));
    // Remise à zéro de la course, puis un tableau plus court : rien d'ancien ne doit revenir.
    Course apres(1);
    tableauEnCours(apres, 5);
    concurrent(apres, 2, {"004523", "14", "BERNARD", "0", ""});
    concurrent(apres, 3, {"004521", "12", "DURAND", "1", "11:00:01,000"});
    concurrent(apres, 4, {"004522", "13", "MARTIN", "0", ""});
    ASSERT_TRUE(enregistrer(apres, chemin));

    Course relue(1);
    tableauEnCours(relue, 7);
    ASSERT_TRUE(restaurer(relue, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    const auto& g = relue.MSFlexGrid;
    EXPECT_EQ(ligne(g, 2, 1, 6), (QStringList{"200400:00,00", "", "", "", "", ""}));
    EXPECT_EQ(ligne(g, 3, 2, 6), (QStringList{"004521", "12", "DURAND", "1", "11:00:01,000"}));
    for (int r : {4, 5, 6})
        EXPECT_EQ(ligne(g, r, 2, 6), (QStringList{"", "", "", "", ""})) << r;
    EXPECT_EQ(g.TextMatrix(6, 1), "200800:00,00");
    EXPECT_EQ(relue.L_Toursfait.Caption, "1");
    // Les lignes 7 et 8 de la feuille (l'ancien tableau) sont vides ; la note est restée.
    for (const auto& l : banc->lire(chemin, FeuilleClassement, 7, 2, 8, 12))
        for (const auto& v : l)
            EXPECT_TRUE(v.estVide());
    EXPECT_EQ(TexteDe(banc->valeur(chemin, FeuilleClassement, 20, 3)), "Note du jury");
}

TEST_F(Classeurs, AllerRetourDUneCourseEnCoursAvecUnAbandon) {
    ModeleClasseur m;
    m.inscrits = 5;
    const QString chemin = banc->fabriquer(m);
    ASSERT_TRUE(charger(course, chemin));
    ASSERT_EQ(course.L_NbrTours.Caption, "8");
    const int K = course.MSFlexGrid.Cols();
    auto& g = course.MSFlexGrid;
    course.L_HeureDebut.Caption = QStringLiteral("10:00:00");
    course.L_HeureDebutDecodeur.Caption = QStringLiteral("09:59:58,120");
    course.S_Duree.Caption = QStringLiteral("-00:00:05,250");
    // DURAND 3 tours ; MARTIN abandonne (code vidé) ; BERNARD hors course avec 0 tour ;
    // PETIT 2 tours ; ROBERT pas encore passé.
    g.setTextMatrix(2, 5, QStringLiteral("3"));
    g.setTextMatrix(2, 6, QStringLiteral("10:12:03,456"));
    g.setTextMatrix(2, 8, QStringLiteral("00:04:01,000"));
    g.setTextMatrix(2, 9, QStringLiteral("1"));
    g.setTextMatrix(2, 10, QStringLiteral("00:04:02,000"));
    g.setTextMatrix(3, 2, QString());
    g.setTextMatrix(3, 5, QStringLiteral("1"));
    g.setTextMatrix(3, 6, QStringLiteral("Abandon"));
    g.setTextMatrix(4, 2, QString());
    g.setTextMatrix(4, 6, QStringLiteral("Hors Course"));
    g.setTextMatrix(5, 5, QStringLiteral("2"));
    g.setTextMatrix(5, 6, QStringLiteral("10:09:00,000"));
    QList<QStringList> attendu;
    for (int r = 2; r <= 5; ++r)
        attendu.append(ligne(g, r, 2, K - 1));
    ASSERT_TRUE(enregistrer(course, chemin));

    // Après l'interruption : importation puis récupération.
    Course reprise(1);
    ASSERT_TRUE(charger(reprise, chemin));
    reprise.L_Toursfait.Caption = reprise.L_NbrTours.Caption;
    ASSERT_TRUE(restaurer(reprise, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    const auto& h = reprise.MSFlexGrid;
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(ligne(h, r, 2, K - 1), attendu[r - 2]) << r;
    EXPECT_EQ(h.TextMatrix(2, 1), CleClassement(3, QStringLiteral("10:12:03,456")));
    EXPECT_EQ(h.TextMatrix(2, 1), "099610:12:03,456");
    EXPECT_EQ(h.TextMatrix(3, 1), CleClassement(1, QStringLiteral("Abandon")));
    EXPECT_EQ(h.TextMatrix(4, 1), CleClassement(0, QStringLiteral("Hors Course")));
    EXPECT_EQ(h.TextMatrix(5, 1), CleClassement(2, QStringLiteral("10:09:00,000")));
    // ROBERT n'était pas encore passé : le chargement l'a remis, la récupération le garde avec
    // sa clé de chargement (ses passages après la reprise sont encore reconnus).
    EXPECT_EQ(ligne(h, 6, 1, 5), (QStringList{"101600:00'00\"000", "004525", "16", "ROBERT", "0"}));
    EXPECT_EQ(h.TextMatrix(6, 0), "5"); // la place donnée au chargement reste
    EXPECT_EQ(reprise.L_Toursfait.Caption, "5");
    EXPECT_EQ(reprise.L_Meilleur.Caption, "00:04:01,000"); // meilleur tour des lignes relues
    EXPECT_EQ(reprise.L_HeureDebut.Caption, "10:00:00");
    EXPECT_EQ(reprise.L_HeureDebutDecodeur.Caption, "09:59:58,120"); // au millième
    EXPECT_EQ(reprise.S_Duree.Caption, "-00:00:05,250");
    EXPECT_EQ(reprise.Bt_Suspendre.Caption, "Reprise");
    EXPECT_TRUE(reprise.Bt_Suspendre.Enabled);
    EXPECT_EQ(reprise.Bt_Suspendre.BackColor, 16776960u);
    EXPECT_EQ(reprise.Bt_Depart_Arret.Caption, "Arrêt");
    EXPECT_EQ(reprise.Bt_Depart_Arret.BackColor, 255u);
    EXPECT_FALSE(reprise.Bt_Depart_Arret.Enabled);
    EXPECT_TRUE(reprise.enCours());

    // Les tris comparent les clés en texte : 3 tours devant 2, devant 1, devant 0.
    reprise.MSFlexGrid.Trier(1);
    EXPECT_EQ(reprise.MSFlexGrid.TextMatrix(2, 3), "12");
    EXPECT_EQ(reprise.MSFlexGrid.TextMatrix(3, 3), "15");
}

// Un tableau sans ligne de concurrent (course pas encore importée) : rien ne revient, et
// l'opérateur l'apprend même pour un seul concurrent enregistré.
TEST_F(Classeurs, RecuperationDansUnTableauVide) {
    const QString chemin = banc->fabriquer(ModeleClasseur{});
    tableauEnCours(course, 3);
    concurrent(course, 2, {"004521", "12", "DURAND", "1", "10:05:00,000"});
    ASSERT_TRUE(enregistrer(course, chemin));

    Course vide(1);
    tableauEnCours(vide, 2);
    ASSERT_TRUE(restaurer(vide, chemin));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.startsWith("1 concurrent(s) enregistré(s)"))
        << repondeur.messages()[0].texte.toStdString();
}

TEST_F(Classeurs, RecuperationSansLigneEnregistree) {
    const QString chemin = banc->fabriquer(ModeleClasseur{});
    tableauEnCours(course, 5);
    concurrent(course, 2, {"004521", "12", "DURAND", "0"});
    course.L_NbrTours.Caption = QStringLiteral("8");
    const QStringList durand = ligne(course.MSFlexGrid, 2, 1, 11);
    ASSERT_TRUE(restaurer(course, chemin));
    // L'inscrit du tableau reste (en tête des lignes non relues) ; les autres lignes sont vidées.
    EXPECT_EQ(ligne(course.MSFlexGrid, 2, 1, 11), durand);
    EXPECT_EQ(course.MSFlexGrid.TextMatrix(3, 1), "200500:00,00");
    EXPECT_EQ(course.MSFlexGrid.TextMatrix(4, 1), "200600:00,00");
    EXPECT_EQ(ligne(course.MSFlexGrid, 3, 2, 11), QStringList(10, QString()));
    EXPECT_EQ(course.L_Toursfait.Caption, "8");
    EXPECT_EQ(course.L_HeureDebut.Caption, "00:00:00");
    EXPECT_EQ(barre.Value(), 4);
}

// Une course longue : la feuille .xls s'arrête à la colonne IV (tour 125), les tours suivants vont
// dans les feuilles de suite ; tout revient à la récupération.
TEST_F(Classeurs, UneCourseDeTroisCentsToursEstGardeeEntiere) {
    const QString chemin = classeurDe(4, 300);
    ASSERT_TRUE(charger(course, chemin));
    ASSERT_EQ(course.L_NbrTours.Caption, "300");
    auto& g = course.MSFlexGrid;
    const int K = g.Cols();
    ASSERT_EQ(K, 609);
    course.L_HeureDebut.Caption = QStringLiteral("10:00:00");
    course.L_HeureDebutDecodeur.Caption = QStringLiteral("09:59:58,120");
    course.S_Duree.Caption = QStringLiteral("00:00:00");
    // DURAND a fait les 301 colonnes de tours ; MARTIN abandonne après 200 tours (code vidé) ;
    // BERNARD entre à peine dans la deuxième feuille ; PETIT n'est pas passé.
    auto tours = [&](int r, int n, const QString& temps) {
        g.setTextMatrix(r, 5, QString::number(n));
        g.setTextMatrix(r, 6, temps);
        for (int k = 1; k <= n; ++k) {
            g.setTextMatrix(r, 2 * k + 5, QString::number(r - 1));
            g.setTextMatrix(r, 2 * k + 6,
                            QStringLiteral("00:01:%1,%2")
                                .arg(k % 60, 2, 10, QChar(u'0'))
                                .arg(r * 100 + k % 100, 3, 10, QChar(u'0')));
        }
    };
    tours(2, 301, QStringLiteral("15:01:02,003"));
    tours(3, 200, QStringLiteral("Abandon"));
    g.setTextMatrix(3, 2, QString());
    tours(4, 126, QStringLiteral("12:30:00,500"));
    QList<QStringList> attendu;
    for (int r = 2; r <= 5; ++r)
        attendu.append(ligne(g, r, 2, K - 1));
    ASSERT_TRUE(enregistrer(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    // La ligne de PETIT, sans "Temps", est écrite vide sur chaque feuille.
    const QStringList sansTemps = attendu[3];
    attendu[3] = QStringList(K - 2, QString());

    // Les feuilles, relues telles que l'organisateur les ouvre.
    const QString suite1 = QStringLiteral("Classement_Tours_126-250");
    const QString suite2 = QStringLiteral("Classement_Tours_251-375");
    EXPECT_TRUE(banc->contient(chemin, suite1));
    EXPECT_TRUE(banc->contient(chemin, suite2));
    EXPECT_FALSE(banc->contient(chemin, QStringLiteral("Classement_Tours_376-500")));
    auto texte = [](const BlocCellules& b) {
        QList<QStringList> t;
        for (const auto& l : b) {
            t.append(QStringList());
            for (const auto& v : l)
                t.back().append(TexteDe(v));
        }
        return t;
    };
    const auto premiere = texte(banc->lire(chemin, FeuilleClassement, 4, 2, 7, 256));
    const auto s1 = texte(banc->lire(chemin, suite1, 2, 2, 7, 256));
    const auto s2 = texte(banc->lire(chemin, suite2, 2, 2, 7, 256));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(premiere[i], attendu[i].mid(0, 255)) << i;
        // Colonnes B à F du concurrent, puis les tours 126 à 250 et 251 à 301.
        EXPECT_EQ(s1[i + 2], attendu[i].mid(0, 5) + attendu[i].mid(255, 250)) << i;
        EXPECT_EQ(s2[i + 2].mid(0, 107), attendu[i].mid(0, 5) + attendu[i].mid(505, 102)) << i;
        EXPECT_EQ(s2[i + 2].mid(107), QStringList(148, QString())) << i;
    }
    EXPECT_EQ(premiere[0][254], "00:01:05,225"); // tour 125 de DURAND, en colonne IV
    EXPECT_EQ(s1[2].mid(5, 2), (QStringList{"1", "00:01:06,226"})); // tour 126 en G et H
    EXPECT_EQ(s1[0].mid(5, 2), (QStringList{"-Place-", "Tour 126"}));
    EXPECT_EQ(s2[0].back(), "Tour 375");
    EXPECT_EQ(s1[1][4], ""); // F3 : les références ne sont que sur la première feuille
    EXPECT_TRUE(banc->protegee(chemin, suite1));

    // Une sauvegarde suivante : seul BERNARD a un tour de plus, dans la première feuille de suite
    // (les autres feuilles portent déjà ce qu'elles doivent).
    tours(4, 127, QStringLiteral("12:35:00,500"));
    attendu[2] = ligne(g, 4, 2, K - 1);
    ASSERT_TRUE(enregistrer(course, chemin));
    EXPECT_EQ(texte(banc->lire(chemin, suite1, 6, 2, 6, 256))[0],
              attendu[2].mid(0, 5) + attendu[2].mid(255, 250));
    EXPECT_EQ(TexteDe(banc->valeur(chemin, suite1, 6, 10)), "00:01:07,427");

    // Dans un programme neuf : importation puis récupération, tableau identique.
    Course reprise(1);
    ASSERT_TRUE(charger(reprise, chemin));
    ASSERT_TRUE(restaurer(reprise, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    attendu[3] = sansTemps; // gardée telle que le chargement l'a mise
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(ligne(reprise.MSFlexGrid, r, 2, K - 1), attendu[r - 2]) << r;
    EXPECT_EQ(reprise.MSFlexGrid.TextMatrix(2, 1),
              CleClassement(301, QStringLiteral("15:01:02,003")));
    EXPECT_EQ(reprise.L_Toursfait.Caption, "-1");

    // Une ligne de feuille de suite qui ne porte pas le même concurrent n'est pas reprise.
    banc->ecrire(chemin, suite1, 6, 3, QStringLiteral("99"));
    Course autre(1);
    ASSERT_TRUE(charger(autre, chemin));
    ASSERT_TRUE(restaurer(autre, chemin));
    EXPECT_EQ(ligne(autre.MSFlexGrid, 4, 2, 256), attendu[2].mid(0, 255));
    EXPECT_EQ(ligne(autre.MSFlexGrid, 4, 257, 258), (QStringList{"", ""}));
    EXPECT_EQ(ligne(autre.MSFlexGrid, 2, 2, K - 1), attendu[0]);
}

// Jusqu'à 124 tours, le tableau tient dans la première feuille et rien d'autre n'est créé ; dès
// 125, la feuille de suite porte la dernière colonne de tours.
TEST_F(Classeurs, LaFeuilleDeSuiteNaitAuCentVingtCinquiemeTour) {
    for (int n : {124, 125}) {
        const QString chemin = classeurDe(2, n, QStringLiteral("course%1.xls").arg(n));
        Course c(1);
        ASSERT_TRUE(charger(c, chemin));
        auto& g = c.MSFlexGrid;
        g.setTextMatrix(2, 5, QString::number(n + 1));
        g.setTextMatrix(2, 6, QStringLiteral("11:00:00,000"));
        g.setTextMatrix(2, g.Cols() - 1, QStringLiteral("00:02:00,000"));
        ASSERT_TRUE(enregistrer(c, chemin));
        const QString suite = QStringLiteral("Classement_Tours_126-250");
        EXPECT_EQ(banc->contient(chemin, suite), n == 125) << n;
        const QString derniere = TexteDe(n == 124 ? banc->valeur(chemin, FeuilleClassement, 4, 256)
                                                  : banc->valeur(chemin, suite, 4, 8));
        EXPECT_EQ(derniere, "00:02:00,000") << n;
    }
}

// Une course de 999 tours, le plus long possible : sa dernière feuille de suite s'arrête au tour
// 999, de nom comme d'en-tête.
TEST_F(Classeurs, LaDerniereFeuilleDeSuiteFinitAuTour999) {
    const QString chemin = classeurDe(2, 999);
    ASSERT_TRUE(charger(course, chemin));
    course.MSFlexGrid.setTextMatrix(2, 5, QStringLiteral("1"));
    course.MSFlexGrid.setTextMatrix(2, 6, QStringLiteral("11:00:00,000"));
    ASSERT_TRUE(enregistrer(course, chemin));
    EXPECT_FALSE(banc->contient(chemin, QStringLiteral("Classement_Tours_876-1000")));
    const QString derniere = QStringLiteral("Classement_Tours_876-999");
    ASSERT_TRUE(banc->contient(chemin, derniere));
    const BlocCellules entete = banc->lire(chemin, derniere, 2, 253, 2, 256);
    EXPECT_EQ(TexteDe(entete[0][0]), "-Place-");
    EXPECT_EQ(TexteDe(entete[0][1]), "Tour 999");
    EXPECT_EQ(TexteDe(entete[0][2]) + TexteDe(entete[0][3]), "");
}

// Un classeur sans feuille de suite (écrit avant qu'elles existent) : la récupération d'une longue
// course reprend la première feuille sans message, les tours suivants restent vides.
TEST_F(Classeurs, RecuperationDUneLongueCourseSansFeuilleDeSuite) {
    const QString chemin = classeurDe(2, 300);
    ASSERT_TRUE(charger(course, chemin));
    const QStringList cellules{"004521", "12", "DURAND", "1", "10:05:00,000", "1", "00:05:00,000"};
    for (int i = 0; i < cellules.size(); ++i)
        banc->ecrire(chemin, FeuilleClassement, 4, 2 + i, cellules[i]);
    ASSERT_TRUE(restaurer(course, chemin));
    EXPECT_TRUE(repondeur.messages().isEmpty());
    EXPECT_EQ(ligne(course.MSFlexGrid, 2, 2, 8), cellules);
    EXPECT_EQ(ligne(course.MSFlexGrid, 2, 9, course.MSFlexGrid.Cols() - 1),
              QStringList(course.MSFlexGrid.Cols() - 9, QString()));
    EXPECT_EQ(course.L_Toursfait.Caption, "299");
}

} // namespace

// La règle d'arrivée vient des cellules facultatives C21 à C25 (absentes : aux tours) ; elle part
// avec l'horloge de la course à l'enregistrement et revient à la récupération, avec le drapeau et
// les passages gardés ; un classeur enregistré sans elle se récupère comme avant.
TEST_F(Classeurs, RegleDArriveeDuClasseurEtArriveeEnregistree) {
    struct Cas {
        const char* regle;
        const char* duree;
        int apres;
        const char* delai;
        const char* cloture;
        QString attendu;
    };
    for (const Cas& c : std::vector<Cas>{
             {"", "", 0, "", "", QStringLiteral("Tours")},
             {"Drapeau", "", 0, "", "", QStringLiteral("Drapeau")},
             {"Temps", "00:45:00", 0, "", "", "Temps 00:45:00"},
             {"Temps", "01:30:00", 2, "00:05:00", "Opérateur", "Temps 01:30:00 + 2 tours"}}) {
        SCOPED_TRACE(c.regle);
        ModeleClasseur m;
        m.inscrits = 3;
        m.toursA = 4;
        m.toursB = 0;
        m.regle = QString::fromUtf8(c.regle);
        m.duree = QString::fromUtf8(c.duree);
        m.toursApres = c.apres;
        m.delai = QString::fromUtf8(c.delai);
        m.cloture = QString::fromUtf8(c.cloture);
        const QString chemin = banc->fabriquer(m, QStringLiteral("regle-%1.xls").arg(c.apres));
        Course lue{1};
        ASSERT_TRUE(charger(lue, chemin));
        EXPECT_EQ(lue.Regle.texte(), c.attendu);
        EXPECT_EQ(lue.Regle.clotureOperateur, QString::fromUtf8(c.cloture) == u"Opérateur");
        EXPECT_EQ(lue.Regle.delaiClotureMs.value_or(-1), *c.delai ? 300000 : -1);

        // Enregistrée sans horloge (jamais partie) : rien n'est écrit de l'arrivée ; récupérée,
        // la course garde la règle de son chargement.
        concurrent(lue, 2,
                   {QStringLiteral("004521"), QStringLiteral("12"), QStringLiteral("DURAND"),
                    QStringLiteral("1"), QStringLiteral("00:01:00,000")});
        ASSERT_TRUE(enregistrer(lue, chemin));
        EXPECT_FALSE(banc->contient(chemin, FeuilleHorloge));
        Course ancienne{1};
        ASSERT_TRUE(charger(ancienne, chemin));
        ASSERT_TRUE(restaurer(ancienne, chemin));
        EXPECT_EQ(ancienne.Regle, lue.Regle);
        EXPECT_FALSE(ancienne.Arrivee.drapeau);

        // Partie, drapeau tombé, un passage gardé : tout revient, la règle changée au panneau
        // comprise.
        lue.Horloge.partir({1, 0});
        if (lue.Regle.genre == RegleArrivee::Tours) lue.Regle.genre = RegleArrivee::Drapeau;
        lue.Arrivee.drapeau = 60000;
        lue.Arrivee.garder(QStringLiteral("004521"), 95000);
        lue.Arrivee.annulations = 1;
        ASSERT_TRUE(enregistrer(lue, chemin));
        Course recuperee{1};
        ASSERT_TRUE(charger(recuperee, chemin));
        ASSERT_TRUE(restaurer(recuperee, chemin));
        EXPECT_EQ(recuperee.Regle, lue.Regle);
        EXPECT_EQ(recuperee.Arrivee, lue.Arrivee);
        EXPECT_TRUE(recuperee.arrive(2));
    }
}
