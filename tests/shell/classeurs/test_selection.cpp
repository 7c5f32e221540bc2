// La fenêtre de sélection des classeurs, vraie fenêtre (offscreen), boîte de fichier scriptée.
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/Fenetres.h"
#include "shell/Frm_Transpondeur.h"
#include "shell/classeurs/Frm_EchangeDonnees.h"
#include "shell/classeurs/Frm_SelectionClasseurEpreuves.h"
#include "tests/common/Repondeur.h"
#include "tests/shell/classeurs/Outils.h"
#include "timing/Programme.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class Selection : public ::testing::Test {
protected:
    void SetUp() override { ReinitialiserProgramme(); }
    void TearDown() override { ReinitialiserProgramme(); }
    QStringList champs() const {
        QStringList l;
        for (int k = 1; k <= 4; ++k)
            l << f.T_Classeur[size_t(k)]->text();
        return l;
    }
    void parcourir(int k) { f.Parcourir[size_t(k)]->click(); }
    void ok() { CliquerControle(BoutonBarre(&f, QStringLiteral("O0"))); }
    void annuler() { CliquerControle(BoutonBarre(&f, QStringLiteral("A1"))); }

    Repondeur repondeur;
    ChoixScripte choix;
    Frm_SelectionClasseurEpreuves f;
};

const QString A = QStringLiteral("/home/club/courses/Trail 2008.xls");
const QString B = QStringLiteral("/home/club/courses/Relais.xls");
const QString C = QStringLiteral("/srv/epreuves/Cross des écoles.xls");

} // namespace

// With no saved paths, only the first field gets "/" and the other three stay empty; the message
// list stays empty, so opening the window shows nothing to the operator.
TEST_F(Selection, OuvertureSansCheminLeLecteurDansLePremierChampSeulement) {
    f.show();
    EXPECT_EQ(champs(), QStringList({"/", "", "", ""}));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Sélection des classeurs de épreuves simultanées"));
    EXPECT_EQ(f.F_ListeCourse->title(), QStringLiteral("Classeurs des courses"));
    const char16_t* titres[] = {u"1ère course", u"2ème course", u"3ème course", u"4ème course"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(f.F_Course[size_t(k)]->title(), QString::fromUtf16(titres[k - 1]));
        EXPECT_EQ(f.L_Classeur[size_t(k)]->text(), QStringLiteral("Classeur Excel"));
        EXPECT_TRUE(f.Parcourir[size_t(k)]->isVisible());
    }
    EXPECT_EQ(f.F_Course[1]->objectName(), QStringLiteral("Frame1"));
    // The expected size is written in twips and converted with EnPixels, so the test follows the
    // same rounding as the window.
    EXPECT_EQ(f.size(), QSize(EnPixels(8950), EnPixels(5360)));
    // La barre de boutons : "Ok" puis "Annuler", Ok par défaut, Annuler sur Échap.
    QWidget* ok = BoutonBarre(&f, QStringLiteral("O0"));
    QWidget* annuler = BoutonBarre(&f, QStringLiteral("A1"));
    ASSERT_TRUE(ok && annuler);
    EXPECT_EQ(Legende(ok), QStringLiteral("Ok"));
    EXPECT_EQ(Legende(annuler), QStringLiteral("Annuler"));
    EXPECT_LT(ok->x(), annuler->x());
    EXPECT_TRUE(ok->property("Default").toBool());
    EXPECT_TRUE(annuler->property("Cancel").toBool());
    EXPECT_TRUE(repondeur.messages().isEmpty());
}

// Cancel throws away the text typed into field 2: the program still holds B, and the next show
// refills the fields from the program rather than from the old field texts.
TEST_F(Selection, ChaqueOuvertureRepartDesCheminsDuProgramme) {
    programme().CheminClasseur[1] = A;
    programme().CheminClasseur[2] = B;
    f.show();
    // Le lecteur du troisième champ reste : un champ libre n'a rien à tasser derrière lui.
    EXPECT_EQ(champs(), QStringList({A, B, "/", ""}));
    // Taper changes the text and Quitter moves the focus away; the tidying of the fields is done
    // only on leaving.
    Taper(f.T_Classeur[2], C);
    Quitter(f.T_Classeur[2]);
    annuler();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(programme().CheminClasseur[2], B);
    f.show();
    EXPECT_EQ(champs(), QStringList({A, B, "/", ""}));
}

// The two scripted choices are used in click order. Button 3 is clicked while field 2 is still
// empty, so B lands in field 2. Base1 ends up with the folder (with a trailing "/") and the file
// name of the last choice only.
TEST_F(Selection, ParcourirPoseLeDossierEtLeNomDuFichierChoisi) {
    f.show();
    choix.choisir(A);
    choix.choisir(B);
    parcourir(1);
    parcourir(3);
    EXPECT_EQ(champs(), QStringList({A, B, "", ""})); // le 3 remonte en 2
    EXPECT_EQ(f.Base1.Tag, QStringLiteral("/home/club/courses/"));
    EXPECT_EQ(f.Base1.Text, QStringLiteral("Relais.xls"));
    // The start folder asked of the dialog stays empty, even for the second request after a file
    // has been chosen.
    ASSERT_EQ(choix.demandes.size(), 2);
    for (const DemandeFichier& d : choix.demandes) {
        // Les quatre boutons passent le même titre, celui de la 1ère course.
        EXPECT_EQ(d.titre, QStringLiteral("Sélection du fichier du classeur de la 1ère course"));
        EXPECT_EQ(d.filtre, QStringLiteral("Fichier Excel (*.xls)"));
        EXPECT_EQ(d.fichier, QStringLiteral("*.xls"));
        EXPECT_EQ(d.dossier, QString());
        EXPECT_EQ(d.fenetre, &f);
    }
    EXPECT_TRUE(repondeur.messages().isEmpty());
}

// Choosing for field 3 the file already held by field 1 leaves field 3 empty instead of holding a
// duplicate.
TEST_F(Selection, LeMemeFichierPourLesCourses1Et3VideLeChamp3) {
    programme().CheminClasseur[1] = A;
    programme().CheminClasseur[2] = B;
    programme().CheminClasseur[3] = C;
    f.show();
    EXPECT_EQ(champs(), QStringList({A, B, C, "/"}));
    choix.choisir(A);
    parcourir(3);
    // Le champ 3 vidé, le lecteur du champ 4 y remonte.
    EXPECT_EQ(champs(), QStringList({A, B, "/", ""}));
}

// Clearing the "/" in field 1 leaves four empty fields. A file chosen from button 3 then moves up
// past the two empty fields into field 1.
TEST_F(Selection, ChampsUnEtDeuxVidesLeTroisiemeRemonteEnPremier) {
    f.show();
    Taper(f.T_Classeur[1], QString());
    Quitter(f.T_Classeur[1]);
    ASSERT_EQ(champs(), QStringList({"", "", "", ""}));
    choix.choisir(C);
    parcourir(3);
    EXPECT_EQ(champs(), QStringList({C, "", "", ""}));
}

// A path ending in "/" counts as an empty field. B chosen from button 2 therefore replaces
// "/home/club/" in field 1, and field 2 stays empty.
TEST_F(Selection, UnChampQuiNeTientQuUnDossierEstLibre) {
    f.show();
    Taper(f.T_Classeur[1], QStringLiteral("/home/club/"));
    Quitter(f.T_Classeur[1]);
    choix.choisir(B);
    parcourir(2);
    EXPECT_EQ(champs(), QStringList({B, "", "", ""}));
}

// When field 1 is left, the later field that equals it (field 2) is emptied, and the "/" in field
// 3 shifts up into field 2. The window stays open throughout.
TEST_F(Selection, UnCheminTapeNEstRangeQuAuDepartDuChamp) {
    programme().CheminClasseur[1] = A;
    programme().CheminClasseur[2] = B;
    f.show();
    // Pendant la frappe, le premier champ finit par "/" plusieurs fois : il garde ce qui est tapé.
    Taper(f.T_Classeur[1], C);
    EXPECT_EQ(champs(), QStringList({C, B, "/", ""}));
    Quitter(f.T_Classeur[1]);
    EXPECT_EQ(champs(), QStringList({C, B, "/", ""}));
    // Un chemin tapé égal à un champ suivant le vide, une fois la saisie finie.
    Taper(f.T_Classeur[1], B);
    EXPECT_EQ(champs(), QStringList({B, B, "/", ""}));
    Quitter(f.T_Classeur[1]);
    EXPECT_EQ(champs(), QStringList({B, "/", "", ""}));
    EXPECT_TRUE(f.isVisible());
}

// A cancelled dialog gives exactly one "Erreur" message with the text TexteAnnulationChoix and the
// button value 48. The field keeps its path, and Ok still stores B with the course name "Relais".
TEST_F(Selection, AnnulerLaBoiteGardeLeCheminDuChamp) {
    programme().CheminClasseur[1] = A;
    programme().CheminClasseur[2] = B;
    f.show();
    choix.annuler();
    parcourir(2);
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Erreur"));
    EXPECT_EQ(repondeur.messages()[0].texte, TexteAnnulationChoix);
    EXPECT_EQ(repondeur.messages()[0].boutons, 48);
    EXPECT_EQ(champs(), QStringList({A, B, "/", ""}));
    ok();
    EXPECT_EQ(programme().CheminClasseur[2], B);
    EXPECT_EQ(programme().NomCourse[2], QStringLiteral("Relais"));
}

// The course name is the file name without its folder and without ".xls". For example,
// "/srv/epreuves/Cross des écoles.xls" gives "Cross des écoles". A path typed without a folder is
// stored as typed, and an empty field stores an empty path and name.
TEST_F(Selection, OkRangeLesCheminsEtLesNomsDeCourse) {
    f.show();
    choix.choisir(A);
    choix.choisir(C);
    parcourir(1);
    parcourir(2);
    Taper(f.T_Classeur[3], QStringLiteral("Relais.xls")); // tapé sans dossier
    Quitter(f.T_Classeur[3]);
    ok();
    EXPECT_FALSE(f.isVisible());
    Programme& p = programme();
    EXPECT_EQ(p.CheminClasseur[1], A);
    EXPECT_EQ(p.CheminClasseur[2], C);
    EXPECT_EQ(p.CheminClasseur[3], QStringLiteral("Relais.xls"));
    EXPECT_EQ(p.CheminClasseur[4], QString());
    EXPECT_EQ(p.NomCourse[1], QStringLiteral("Trail 2008"));
    EXPECT_EQ(p.NomCourse[2], QStringLiteral("Cross des écoles"));
    EXPECT_EQ(p.NomCourse[3], QStringLiteral("Relais"));
    EXPECT_EQ(p.NomCourse[4], QString());
}

// Enter in a field closes the window and stores its text, with no Quitter, so the typed text is
// taken even though focus never left.
TEST_F(Selection, EntreeDansUnChampValideLaFenetre) {
    programme().CheminClasseur[1] = A;
    f.show();
    Taper(f.T_Classeur[2], C);
    Entree(f.T_Classeur[2]);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(programme().CheminClasseur[2], C);
    EXPECT_EQ(programme().NomCourse[2], QStringLiteral("Cross des écoles"));
}

// A field holding only "/" is stored as a path but gives no course name.
TEST_F(Selection, OkAvecLeLecteurSeulRangeLeLecteurSansNom) {
    f.show();
    ok();
    EXPECT_EQ(programme().CheminClasseur[1], QStringLiteral("/"));
    EXPECT_EQ(programme().NomCourse[1], QString());
    for (size_t k = 2; k <= 4; ++k) {
        EXPECT_EQ(programme().CheminClasseur[k], QString());
        EXPECT_EQ(programme().NomCourse[k], QString());
    }
}

// A course name saved beforehand is cleared once its field is empty, so Ok rewrites every
// NomCourse and not only the non-empty ones.
TEST_F(Selection, OkAvecQuatreChampsVidesPlusAucuneCourse) {
    programme().CheminClasseur[1] = A;
    programme().NomCourse[1] = QStringLiteral("Trail 2008");
    f.show();
    ASSERT_EQ(champs(), QStringList({A, "/", "", ""}));
    Taper(f.T_Classeur[2], QString());
    Quitter(f.T_Classeur[2]);
    // Le texte tapé dans le champ qui a encore le focus compte aussi.
    Taper(f.T_Classeur[1], QString());
    ok();
    for (size_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(programme().CheminClasseur[k], QString());
        EXPECT_EQ(programme().NomCourse[k], QString());
    }
}

// La fenêtre principale ouvre les deux fenêtres en modale ; dès que la course 1 a un classeur,
// "Chronométrage" et "Echange des données" sont actifs.
TEST(FenetrePrincipaleEtClasseurs, ChoixDesEpreuvesPuisEchangeDesDonnees) {
    // There is no fixture here, so the program is reset by hand; the LibererFenetres call at the
    // end frees the windows registered below.
    ReinitialiserProgramme();
    Repondeur repondeur;
    ChoixScripte choix;
    // The main window creates these two windows by name through the registered factories.
    EnregistrerFenetre(QStringLiteral("Frm_SelectionClasseurEpreuves"),
                       [] { return new Frm_SelectionClasseurEpreuves; });
    EnregistrerFenetre(QStringLiteral("Frm_EchangeDonnees"), [] { return new Frm_EchangeDonnees; });
    Frm_Transpondeur principale;
    principale.show();
    // Events are processed first so the button states read below are those after the window has
    // opened.
    QApplication::processEvents();
    EXPECT_FALSE(Actif(principale.Bouton3));
    EXPECT_FALSE(Actif(principale.Bouton4));

    choix.choisir(A);
    choix.choisir(B);
    bool modale = false;
    // The click on Bouton2 only returns once the selection window closes. This callback runs
    // inside that window's event loop, and it clicks Ok to end it.
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<Frm_SelectionClasseurEpreuves*>(
            Fenetre(QStringLiteral("Frm_SelectionClasseurEpreuves")));
        // An ASSERT inside a lambda only leaves the lambda. A missing window then ends this
        // callback, not the test, and the checks after the click fail instead.
        ASSERT_TRUE(s);
        modale = s->isVisible() && s->isModal();
        s->Parcourir[1]->click();
        s->Parcourir[2]->click();
        CliquerControle(BoutonBarre(s, QStringLiteral("O0")));
    });
    CliquerControle(principale.Bouton2);
    EXPECT_TRUE(modale);
    EXPECT_EQ(programme().NomCourse[1], QStringLiteral("Trail 2008"));
    EXPECT_EQ(programme().NomCourse[2], QStringLiteral("Relais"));
    EXPECT_TRUE(Actif(principale.Bouton3));
    EXPECT_TRUE(Actif(principale.Bouton4));

    QStringList cases;
    QTimer::singleShot(0, [&] {
        auto* e = qobject_cast<Frm_EchangeDonnees*>(Fenetre(QStringLiteral("Frm_EchangeDonnees")));
        ASSERT_TRUE(e);
        modale = e->isVisible() && e->isModal();
        // Only visible check boxes are read, so two filled courses give two labels.
        for (size_t k = 1; k <= 4; ++k)
            if (e->C_Course[k]->isVisible()) cases << e->C_Course[k]->text();
        e->close();
    });
    // modale is reset so the check after the click proves it for the exchange window and not for
    // the earlier one.
    modale = false;
    CliquerControle(principale.Bouton4);
    EXPECT_TRUE(modale);
    EXPECT_EQ(cases, QStringList({"Trail 2008", "Relais"}));

    // Les deux chemins effacés : le lecteur du champ 3 remonte en tête, la course 1 n'a plus de
    // classeur ".xls", les deux boutons se grisent.
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<Frm_SelectionClasseurEpreuves*>(
            Fenetre(QStringLiteral("Frm_SelectionClasseurEpreuves")));
        ASSERT_TRUE(s);
        // Reopening the window refills field 1 from the saved program path.
        EXPECT_EQ(s->T_Classeur[1]->text(), A);
        // Field 1 gets a bare folder and field 2 is emptied, and Ok is clicked without Quitter.
        // The path stored for course 1 comes out as "/".
        Taper(s->T_Classeur[1], QStringLiteral("/home/club/"));
        Taper(s->T_Classeur[2], QString());
        CliquerControle(BoutonBarre(s, QStringLiteral("O0")));
    });
    CliquerControle(principale.Bouton2);
    EXPECT_EQ(programme().CheminClasseur[1], QStringLiteral("/"));
    EXPECT_EQ(programme().CheminClasseur[2], QString());
    EXPECT_FALSE(Actif(principale.Bouton3));
    EXPECT_FALSE(Actif(principale.Bouton4));
    LibererFenetres();
}

// La vraie boîte : titre, filtre et dossier de départ de la demande ; le fichier choisi rend son
// chemin complet, le dossier suivant part de là ; une annulation est une panne dite à l'opérateur.
TEST(BoiteOuverture, VraieBoiteDeFichiers) {
    // An empty file is created in a temporary folder so the real dialog has a file to select.
    Repondeur repondeur;
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("Trail 2008.xls"));
    QFile(chemin).open(QIODevice::WriteOnly);
    // Looks for the file dialog among the visible top-level windows, and returns null when none is
    // shown.
    const auto boite = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QFileDialog*>(w); b && b->isVisible()) return b;
        return static_cast<QFileDialog*>(nullptr);
    };
    QStringList vu;
    QTimer::singleShot(0, [&] {
        QFileDialog* b = boite();
        ASSERT_TRUE(b);
        // Records what the dialog shows: its title, its filters, and its start folder as an
        // absolute path.
        vu << b->windowTitle() << b->nameFilters().join(u';')
           << QDir(b->directory()).absolutePath();
        b->selectFile(chemin);
        // accept is called through the meta-object system, as the callback would call any slot.
        QMetaObject::invokeMethod(b, "accept");
    });
    ChampTravail base1;
    // The filter string is passed as "label|pattern", and the dialog shows only the label part.
    // The call returns the file name alone, while base1.Tag receives the absolute folder followed
    // by '/'.
    EXPECT_EQ(ChoisirFichier(QStringLiteral("Sélection du fichier"), dossier.path(),
                             QStringLiteral("Fichier Excel (*.xls)|*.xls"), nullptr, base1),
              QStringLiteral("Trail 2008.xls"));
    EXPECT_EQ(base1.Tag, QDir(dossier.path()).absolutePath() + u'/');
    EXPECT_EQ(vu, QStringList({"Sélection du fichier", "Fichier Excel (*.xls)",
                               QDir(dossier.path()).absolutePath()}));
    EXPECT_TRUE(repondeur.messages().isEmpty());

    vu.clear();
    QTimer::singleShot(0, [&] {
        QFileDialog* b = boite();
        ASSERT_TRUE(b);
        vu << QDir(b->directory()).absolutePath();
        b->reject();
    });
    // Tag is emptied and no start folder is given, yet the dialog opens in the temporary folder,
    // the one of the previous choice.
    base1.Tag.clear();
    EXPECT_EQ(ChoisirFichier(QStringLiteral("Sélection du fichier"), QString(),
                             QStringLiteral("Fichier Excel (*.xls)|*.xls"), nullptr, base1),
              QString());
    EXPECT_EQ(vu, QStringList({QDir(dossier.path()).absolutePath()}));
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_EQ(repondeur.messages()[0].titre, QStringLiteral("Erreur"));
    EXPECT_EQ(repondeur.messages()[0].texte, TexteAnnulationChoix);
}
