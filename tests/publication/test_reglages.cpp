// Publication.ini : à côté de Setup.ini ; sans lui, arrêtée et n'écoutant que ce poste ; une
// valeur illisible garde son défaut, une valeur hors bornes y est ramenée.
#include "base/Parametres.h"
#include "publication/Publication.h"
#include "publication/Reglages.h"
#include "timing/Programme.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ReglagesPublication Lire(const QByteArray& contenu) {
    QTemporaryDir dossier;
    if (!contenu.isNull()) {
        QFile f(QDir(dossier.path()).filePath(FichierPublication));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    DefinirDossierProgramme(dossier.path());
    const ReglagesPublication r = LireReglagesPublication();
    DefinirDossierProgramme(QString());
    return r;
}

} // namespace

TEST(ReglagesPublication, FichierDuDossierDesReglages) {
    struct Cas {
        const char* nom;
        QByteArray contenu;
        bool actif;
        const char* adresse;
        int port, connexions, delai, periode;
    };
    const Cas cas[] = {
        {"sans fichier", QByteArray(), false, "127.0.0.1", 8080, 200, 10000, 100},
        {"vide", "", false, "127.0.0.1", 8080, 200, 10000, 100},
        {"tout écrit",
         "[publication]\nactif=oui\nadresse=0.0.0.0\nport=8123\nconnexions=50\ndelai_ms=4000\n"
         "periode_ms=500\n",
         true, "0.0.0.0", 8123, 50, 4000, 500},
        {"port libre", "[publication]\nactif=1\nport=0\n", true, "127.0.0.1", 0, 200, 10000, 100},
        {"illisibles",
         "[publication]\nactif=peut-être\nadresse=\nport=huit\nconnexions=\ndelai_ms=x\n", false,
         "127.0.0.1", 8080, 200, 10000, 100},
        {"hors bornes",
         "[publication]\nactif=non\nport=70000\nconnexions=5000\ndelai_ms=1\nperiode_ms=5\n", false,
         "127.0.0.1", 65535, 900, 500, 100},
        {"autre groupe", "[reseau]\nactif=oui\nport=9000\n", false, "127.0.0.1", 8080, 200, 10000,
         100},
    };
    for (const Cas& c : cas) {
        const ReglagesPublication r = Lire(c.contenu);
        EXPECT_EQ(r.actif, c.actif) << c.nom;
        EXPECT_EQ(r.adresse, QString::fromLatin1(c.adresse)) << c.nom;
        EXPECT_EQ(r.port, c.port) << c.nom;
        EXPECT_EQ(r.connexionsMax, c.connexions) << c.nom;
        EXPECT_EQ(r.delaiRequeteMs, c.delai) << c.nom;
        EXPECT_EQ(r.periodeMs, c.periode) << c.nom;
    }
    // Les deux budgets et la part d'une adresse.
    ReglagesPublication r = Lire("[publication]\nrequetes=32\npar_adresse=4\ninactif_ms=900\n");
    EXPECT_EQ(r.requetesMax, 32);
    EXPECT_EQ(r.parAdresse, 4);
    EXPECT_EQ(r.delaiInactifMs, 900);
    r = Lire("[publication]\nrequetes=0\npar_adresse=9999\ninactif_ms=1\n");
    EXPECT_EQ(r.requetesMax, 1);
    EXPECT_EQ(r.parAdresse, 900);
    EXPECT_EQ(r.delaiInactifMs, 200);
    // L'export en site statique et son envoi.
    r = Lire("[export]\ndossier=/srv/site\nadresse_site=https://r.exemple.fr/\n"
             "cible=moi@hote:www/\ncle=/home/moi/.ssh/envoi\nport_ssh=2222\nperiode_ms=1\n");
    EXPECT_EQ(r.site.dossier, QStringLiteral("/srv/site"));
    EXPECT_EQ(r.site.adresseSite, QStringLiteral("https://r.exemple.fr/"));
    EXPECT_EQ(r.site.cible, QStringLiteral("moi@hote:www/"));
    EXPECT_EQ(r.site.cle, QStringLiteral("/home/moi/.ssh/envoi"));
    EXPECT_EQ(r.site.portSsh, 2222);
    EXPECT_EQ(r.site.periodeMs, 500);
    EXPECT_EQ(r.site.repriseMs, 5000);
    r = Lire(QByteArray());
    EXPECT_TRUE(r.site.dossier.isEmpty());
    EXPECT_EQ(r.requetesMax, 64);
    EXPECT_EQ(r.parAdresse, 16);
    EXPECT_EQ(r.delaiInactifMs, 2000);
}

// Une adresse qui n'en est pas une, un port déjà pris : la raison est dite, rien n'écoute.
TEST(ReglagesPublication, LancementRefuseDit) {
    ReglagesPublication r;
    r.adresse = QStringLiteral("poste-chrono");
    Publication nom(programme(), r);
    EXPECT_EQ(nom.demarrer(), QStringLiteral("Adresse de publication illisible : poste-chrono"));
    EXPECT_FALSE(nom.enService());
    EXPECT_EQ(nom.adresse(), QString());

    r.adresse = QStringLiteral("127.0.0.1");
    r.port = 0;
    Publication premiere(programme(), r);
    ASSERT_EQ(premiere.demarrer(), QString());
    r.port = premiere.serveur()->serverPort();
    Publication seconde(programme(), r);
    const QString echec = seconde.demarrer();
    EXPECT_TRUE(echec.startsWith(
        QStringLiteral("La publication ne peut pas écouter 127.0.0.1:%1 : ").arg(r.port)))
        << echec.toStdString();
    EXPECT_FALSE(seconde.enService());
    EXPECT_TRUE(premiere.enService());
}
