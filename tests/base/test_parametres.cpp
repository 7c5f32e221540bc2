#include "base/Erreur.h"
#include "base/Parametres.h"
#include "tests/common/Repondeur.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ecrire(const QString& chemin, const QByteArray& contenu) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
}

class Reglages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        DefinirDossierProgramme(dossier.path());
        parametres() = {};
        ValeursParDefautTemps();
    }
    void TearDown() override { DefinirDossierProgramme({}); }
    QString setup() const { return dossier.filePath("Setup.ini"); }
    QTemporaryDir dossier;
};

QStringList valeurs(const Parametres& p) {
    return {p.Port,      p.Vitesse,    p.Parite,     p.BitsDonnees, p.StopBit,  p.MMLecture,
            p.SSLecture, p.MMClasseur, p.SSClasseur, p.MMEnregt,    p.SSEnregt, p.VitesseMoyenne};
}

} // namespace

TEST_F(Reglages, SansFichierLesValeursParDefautRestent) {
    LireSetup();
    EXPECT_EQ(valeurs(parametres()), QStringList({"Com1", "19200", "Impaire", "8", "1", "05", "00",
                                                  "00", "30", "10", "00", "55"}));
    EXPECT_FALSE(QFile::exists(setup()));
}

TEST_F(Reglages, EcritureIdentiqueAuFichierFaitALaMainEtRelue) {
    Parametres& p = parametres();
    LireSetup();
    p.Port = "Com3";
    p.Parite = "Aucune";
    ASSERT_TRUE(EcrireSetup());
    EXPECT_EQ(lire(setup()), lire(QStringLiteral(FIXTURES "/Setup.ini")));

    const QStringList ecrites = valeurs(p);
    parametres() = {};
    LireSetup();
    EXPECT_EQ(valeurs(parametres()), ecrites);
}

TEST_F(Reglages, ValeurTropLongueCoupeeEtEspacesRetires) {
    parametres().Port = QString(30, 'x');
    parametres().Vitesse = "  9600 ";
    ASSERT_TRUE(EcrireSetup());
    EXPECT_TRUE(lire(setup()).startsWith(QByteArray(25, 'x') + " */Port de communication\r\n"));
    LireSetup();
    EXPECT_EQ(parametres().Port, QString(25, 'x'));
    EXPECT_EQ(parametres().Vitesse, "9600");
}

TEST_F(Reglages, LigneRetoucheeEtLignesEnTrop) {
    QByteArray contenu = lire(QStringLiteral(FIXTURES "/Setup.ini"));
    contenu.replace(0, contenu.indexOf("\r\n"), "Com7 */ mon port à moi");
    contenu += "ligne 13 */ ignorée\r\nencore du texte\r\n";
    ecrire(setup(), contenu);
    LireSetup();
    EXPECT_EQ(parametres().Port, "Com7");
    EXPECT_EQ(parametres().VitesseMoyenne, "55");
}

TEST_F(Reglages, FichierCourtGardeCeQuiEstLuEtLesDefauts) {
    ecrire(setup(), "Com2                      */Port\r\n38400 */Vitesse\r\nPaire */Parité\r\n");
    parametres().MMLecture = "07";
    EXPECT_THROW(LireSetup(), Erreur);
    EXPECT_EQ(parametres().Port, "Com2");
    EXPECT_EQ(parametres().Vitesse, "38400");
    EXPECT_EQ(parametres().Parite, "Paire");
    EXPECT_EQ(parametres().BitsDonnees, "8");
    EXPECT_EQ(parametres().MMLecture, "07");

    ecrire(setup(), "Com2 */Port\r\nsans marque\r\n");
    EXPECT_THROW(LireSetup(), Erreur);
    EXPECT_EQ(parametres().Port, "Com2");
    EXPECT_EQ(parametres().Vitesse, "19200");
}

TEST_F(Reglages, DossierNonInscriptiblePrevientEtGardeLesValeurs) {
    // Un "dossier" qui est un fichier : même root ne peut rien y créer.
    ecrire(dossier.filePath("fichier"), "x");
    DefinirDossierProgramme(dossier.filePath("fichier"));
    Repondeur repondeur;
    parametres().Port = "Com4";
    EXPECT_FALSE(EcrireSetup());
    ASSERT_EQ(repondeur.messages().size(), 1);
    EXPECT_TRUE(repondeur.messages()[0].texte.contains("n'ont pas pu être enregistrés"));
    // La cause du système en français, pas le texte anglais de la bibliothèque C.
    EXPECT_TRUE(
        repondeur.messages()[0].texte.contains("(un élément du chemin n'est pas un dossier)"))
        << repondeur.messages()[0].texte.toStdString();
    EXPECT_EQ(parametres().Port, "Com4");
}

TEST(DossierReglages, ACoteDeLExecutableSinonChezLUtilisateur) {
    QTemporaryDir d;
    const QString utilisateur = d.filePath("config/Vivozorozozuv");
    // Dossier de l'exécutable inscriptible : rien ne change, le dossier de l'utilisateur n'est pas
    // créé.
    EXPECT_EQ(ChoisirDossierReglages(d.path(), utilisateur), d.path());
    EXPECT_FALSE(QDir(utilisateur).exists());
    // Où l'on ne peut pas écrire (un "dossier" qui est un fichier, même pour root) : le dossier de
    // l'utilisateur, créé, où Setup.ini s'écrit et se relit.
    ecrire(d.filePath("fichier"), "x");
    const QString bin = d.filePath("fichier/bin");
    EXPECT_EQ(ChoisirDossierReglages(bin, utilisateur), utilisateur);
    EXPECT_TRUE(QDir(utilisateur).exists());
    DefinirDossierProgramme(ChoisirDossierReglages(bin, utilisateur));
    parametres() = {};
    ValeursParDefautTemps();
    ValeursParDefautSerie();
    parametres().Port = "Com3";
    EXPECT_TRUE(EcrireSetup());
    parametres().Port.clear();
    LireSetup();
    EXPECT_EQ(parametres().Port, "Com3");
    EXPECT_TRUE(QFile::exists(QDir(utilisateur).filePath("Setup.ini")));
    DefinirDossierProgramme({});
}

TEST(FichierExiste, RegleDuChemin) {
    QTemporaryDir d;
    ecrire(d.filePath("a.xls"), "x");
    EXPECT_TRUE(FichierExiste("  " + d.path() + " ", " a.xls"));
    EXPECT_TRUE(FichierExiste(d.path() + "/", "a.xls"));
    EXPECT_TRUE(FichierExiste("", d.filePath("a.xls")));
    EXPECT_TRUE(FichierExiste(d.filePath("a.xls"), ""));
    EXPECT_FALSE(FichierExiste(d.path(), "b.xls"));
    EXPECT_FALSE(FichierExiste(d.path(), "")); // un dossier n'est pas un fichier
}

TEST(Windows1252, AccentsEtSignesSurUnOctet) {
    const QString t = QStringLiteral("Parité données € œ");
    const QByteArray b = VersWindows1252(t);
    EXPECT_EQ(b, QByteArray("Parit\xe9 donn\xe9"
                            "es \x80 \x9c"));
    EXPECT_EQ(DeWindows1252(b), t);
    // Les cinq octets sans caractère reviennent tels quels ; un caractère absent devient "?".
    const QByteArray vides("\x81\x8d\x8f\x90\x9d");
    EXPECT_EQ(VersWindows1252(DeWindows1252(vides)), vides);
    EXPECT_EQ(VersWindows1252(QStringLiteral("\u0080\u0100")), QByteArray("??"));
}
