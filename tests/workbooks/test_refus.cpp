// Une action refusée laisse le classeur identique octet pour octet, et son message en dit la vraie
// cause et ce qu'il faut faire : classeur en lecture seule, disque plein (un petit tmpfs), feuille
// renommée, feuille protégée par un mot de passe, classeur ouvert dans un autre LibreOffice,
// fichier verrou laissé par un poste arrêté. Sur de vrais .xls dans LibreOffice.
#include "base/Parametres.h"
#include "tests/common/LecteursExternes.h"
#include "tests/common/Repondeur.h"
#include "tests/workbooks/Banc.h"
#include "timing/Programme.h"
#include "workbooks/Classeurs.h"
#include "workbooks/Verrou.h"
#include "workbooks/uno/ClasseurExemple.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

class Refus : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        ReinitialiserProgramme();
        parametres().VitesseMoyenne = QStringLiteral("55");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Un classeur de course dans ce dossier, et la course chargée avec un temps à enregistrer.
    QString classeur(const QString& dossier, Course& course) {
        const QString chemin = dossier + QStringLiteral("/course.xls");
        auto t = CreerTableur();
        ModeleClasseur m;
        m.inscrits = 3;
        FabriquerClasseur(*t, chemin, m);
        EXPECT_TRUE(ChargerCourse(course, barre, chemin, *t));
        t->Quitter();
        course.MSFlexGrid.setTextMatrix(2, 5, QStringLiteral("1"));
        course.MSFlexGrid.setTextMatrix(2, 6, QStringLiteral("00:05:00,000"));
        course.MSFlexGrid.setTextMatrix(2, 8, QStringLiteral("00:05:00,000"));
        return chemin;
    }
    // Une feuille du classeur changée hors du programme.
    static void changer(const QString& chemin, const QString& feuille,
                        const std::function<void(Feuille&)>& quoi) {
        auto t = CreerTableur();
        auto c = t->Ouvrir(chemin);
        quoi(c->feuille(feuille));
        c->Enregistrer();
        c->Fermer();
        t->Quitter();
    }
    bool enregistrer(Course& course, const QString& chemin) {
        auto t = CreerTableur();
        const bool ok = EnregistrerClassement(course, barre, chemin, *t);
        t->Quitter();
        return ok;
    }

    ProgressionMemoire barre;
    Repondeur repondeur;
};

struct Cas {
    const char* nom;
    // Prépare le refus ; rend ce qu'il faut défaire ensuite.
    std::function<std::function<void()>(const QString& chemin)> preparer;
    QStringList attendu; // chaque morceau du message
};

} // namespace

TEST_F(Refus, ChaqueRefusDitSaCauseEtLaisseLeClasseurIntact) {
    QTemporaryDir dossier;
    const std::vector<Cas> cas = {
        {"lecture seule",
         [](const QString& c) {
             QFile::setPermissions(c, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return [c] { QFile::setPermissions(c, QFile::ReadOwner | QFile::WriteOwner); };
         },
         {"est en lecture seule", "droit d'écriture"}},
        {"feuille renommée",
         [](const QString& c) {
             changer(c, FeuilleClassement,
                     [](Feuille& f) { RenommerFeuille(f, QStringLiteral("Classement")); });
             return std::function<void()>();
         },
         {"La feuille « Classement_Transpondeur » n'existe pas", "renommée"}},
        {"mot de passe",
         [](const QString& c) {
             changer(c, FeuilleClassement, [](Feuille& f) {
                 f.Deproteger();
                 ProtegerAvecMotDePasse(f, QStringLiteral("secret"));
             });
             return std::function<void()>();
         },
         {"protégée par un mot de passe", "ôtez ce mot de passe"}},
        {"autre LibreOffice",
         [&dossier](const QString& c) {
             auto* autre = new QProcess;
             autre->start(QStringLiteral("soffice"),
                          {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                           QStringLiteral("-env:UserInstallation=file://") + dossier.path() +
                               QStringLiteral("/profil-autre"),
                           c});
             const QString verrou = FichierVerrouLibreOffice(c);
             for (int i = 0; i < 600 && !QFile::exists(verrou); ++i)
                 QThread::msleep(100);
             const QString profil = dossier.path() + QStringLiteral("/profil-autre");
             return std::function<void()>([autre, verrou, profil] {
                 autre->kill();
                 autre->waitForFinished(10000);
                 delete autre;
                 // Le script soffice a lancé soffice.bin à part : lui aussi doit finir, sans quoi
                 // il resterait un LibreOffice de l'utilisateur pour les essais suivants.
                 QProcess::execute(QStringLiteral("pkill"),
                                   {QStringLiteral("-KILL"), QStringLiteral("-f"), profil});
                 for (int i = 0; i < 100 && QProcess::execute(QStringLiteral("pgrep"),
                                                              {QStringLiteral("-f"), profil}) == 0;
                      ++i)
                     QThread::msleep(100);
                 QFile::remove(verrou);
             });
         },
         {"est ouvert dans un autre programme", "LibreOffice tourne sur ce poste",
          "fermez-y le classeur"}},
        {"verrou d'un poste arrêté",
         [](const QString& c) {
             const QString verrou = FichierVerrouLibreOffice(c);
             QFile v(verrou);
             v.open(QIODevice::WriteOnly);
             v.write(",Marie,poste-2,13.12.2026 10:00,file:///home/marie/.config/libreoffice/4;");
             return std::function<void()>([verrou] { QFile::remove(verrou); });
         },
         {"ouvert dans un autre programme (Marie sur poste-2)",
          "Si ce LibreOffice s'est arrêté sans fermer le classeur, supprimez le fichier verrou"}},
    };
    int i = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString sous = dossier.filePath(QString::number(++i));
        ASSERT_TRUE(QDir().mkpath(sous));
        Course course(1);
        const QString chemin = classeur(sous, course);
        const std::function<void()> defaire = c.preparer(chemin);
        const QByteArray avant = Empreinte(chemin);
        repondeur.vider();
        EXPECT_FALSE(enregistrer(course, chemin));
        EXPECT_EQ(Empreinte(chemin), avant);
        ASSERT_EQ(repondeur.messages().size(), 1);
        const QString texte = repondeur.messages()[0].texte;
        for (const QString& morceau : c.attendu)
            EXPECT_TRUE(texte.contains(morceau)) << texte.toStdString();
        if (defaire) defaire();
    }
}

// Le disque du classeur est plein : un petit tmpfs monté ici, rempli, puis démonté.
TEST_F(Refus, DisquePleinDitQueLeDisqueEstPlein) {
    if (::geteuid() != 0) GTEST_SKIP() << "il faut monter un tmpfs";
    QTemporaryDir dossier;
    const QString point = dossier.filePath(QStringLiteral("petit-disque"));
    ASSERT_TRUE(QDir().mkpath(point));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=512k"), 0);
    struct Demonter {
        QByteArray p;
        ~Demonter() { ::umount2(p.constData(), MNT_DETACH); }
    } demonter{QFile::encodeName(point)};
    Course course(1);
    const QString chemin = classeur(point, course);
    // Le reste du disque rempli.
    {
        QFile remplissage(point + QStringLiteral("/remplissage"));
        ASSERT_TRUE(remplissage.open(QIODevice::WriteOnly));
        const QByteArray bloc(4096, 'x');
        while (remplissage.write(bloc) == bloc.size() && remplissage.flush()) {
        }
    }
    const QByteArray avant = Empreinte(chemin);
    for (const char* action : {"enregistrement", "chargement"}) {
        SCOPED_TRACE(action);
        repondeur.vider();
        if (QByteArray(action) == "enregistrement") {
            EXPECT_FALSE(enregistrer(course, chemin));
        } else {
            Course autre(2);
            auto t = CreerTableur();
            EXPECT_FALSE(ChargerCourse(autre, barre, chemin, *t));
            t->Quitter();
        }
        EXPECT_EQ(Empreinte(chemin), avant);
        ASSERT_EQ(repondeur.messages().size(), 1);
        const QString texte = repondeur.messages()[0].texte;
        EXPECT_TRUE(texte.contains(QStringLiteral("est plein"))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("libérez de la place"))) << texte.toStdString();
    }
}
