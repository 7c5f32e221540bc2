// resultats_pdf : les résultats d'une course en PDF A4, lus du classeur où le programme les a
// enregistrés ; sans décodeur ni programme, après l'épreuve.
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Liaison.h"
#include "publication/Instantane.h"
#include "publication/ResultatsPdf.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "workbooks/Classeurs.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <cstdio>

namespace {

const char* const Usage =
    "Usage : resultats_pdf [--provisoire] [--adresse URL] CLASSEUR [SORTIE.pdf]\n"
    "  CLASSEUR     classeur de la course (.xls), fermé, dont la feuille Classement_Transpondeur\n"
    "               tient le classement enregistré par le programme\n"
    "  SORTIE.pdf   fichier écrit ; par défaut NOM-resultats-AAAAMMJJ-hhmmss.pdf à côté du\n"
    "               classeur\n"
    "  --provisoire la course n'est pas finie : « PROVISOIRE » barre chaque page\n"
    "  --adresse URL  l'adresse des résultats en ligne, imprimée avec son code QR\n"
    "La date de la course est celle du dernier enregistrement du classeur. Une colonne Club,\n"
    "Catégorie ou Équipe de la feuille Emarg (titre en ligne 6) est imprimée après le nom.\n"
    "Le nom de la course est celui du classeur sans .xls. Le classement est relu comme\n"
    "« Récupération » le relit, puis imprimé trié (places, tours, temps, écarts, dernier et\n"
    "meilleur tour, tours restants). Rend 0 quand le PDF est écrit.\n";

// La colonne du club ou de la catégorie des inscrits, quand la feuille "Emarg" en a une (son
// titre en ligne 6, entre les colonnes C et G) : son titre et la valeur de chaque dossard. Le
// classeur est lu, refermé sans être enregistré.
struct ColonneEnPlus {
    QString titre;
    QHash<QString, QString> parDossard;
};

ColonneEnPlus LireColonneEnPlus(const QString& chemin) {
    ColonneEnPlus c;
    AvecTableur([&](Tableur& reel) {
        // Lu sans rien écrire, comme la course : un classeur en lecture seule s'imprime aussi.
        TableurLectureSeule t(reel);
        auto classeur = t.Ouvrir(chemin);
        Feuille& emarg = classeur->feuille(QStringLiteral("Emarg"));
        const int inscrits = emarg.LignesUtilisees() - 7;
        if (inscrits <= 0) return true;
        const BlocCellules b = emarg.Lire(6, 1, 6 + inscrits, 7);
        for (int k = 2; k < 7 && c.titre.isEmpty(); ++k) {
            const QString titre = TexteDe(b[0][size_t(k)]).simplified();
            const QString cle = titre.toLower()
                                    .normalized(QString::NormalizationForm_D)
                                    .remove(QRegularExpression(QStringLiteral("[^a-z]")));
            if (cle.startsWith(u"club") || cle.startsWith(u"cat") || cle.startsWith(u"equipe")) {
                c.titre = titre;
                for (int i = 1; i <= inscrits; ++i)
                    c.parDossard.insert(TexteDe(b[size_t(i)][0]).trimmed(),
                                        TexteDe(b[size_t(i)][size_t(k)]).simplified());
            }
        }
        classeur->Fermer();
        return true;
    });
    return c;
}

int Echec(const QString& texte) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(texte));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Sans écran : le PDF n'a besoin que des polices.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const bool provisoire = args.removeAll(QStringLiteral("--provisoire")) > 0;
    QString adresse;
    if (const qsizetype a = args.indexOf(QStringLiteral("--adresse")); a >= 0) {
        if (a + 1 >= args.size()) {
            std::fputs(Usage, stderr);
            return 2;
        }
        adresse = args[a + 1];
        args.remove(a, 2);
    }
    if (args.isEmpty() || args.size() > 2 || args[0].startsWith(u'-') ||
        (args.size() == 2 && args[1].startsWith(u'-'))) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!QFileInfo(args[0]).isFile())
        return Echec(QStringLiteral("Classeur introuvable : %1").arg(args[0]));

    PiecesDuControle pieces;
    InstallerAfficheur([](const QString& titre, const QString& texte, int) {
        std::fprintf(stderr, "%s : %s\n", qUtf8Printable(titre), qUtf8Printable(texte));
        return Reponse::Ok;
    });
    ValeursParDefautTemps();
    InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
    Programme& p = programme();
    const QFileInfo classeur(args[0]);
    p.CheminClasseur[1] = classeur.absoluteFilePath();
    p.NomCourse[1] = classeur.completeBaseName();
    Course& course = p.course(1);
    CadreProgressionMemoire cadre;
    // Relu sans rien écrire : le classeur reste tel que le programme l'a enregistré.
    if (!ActionTableur(
            [&](Tableur& t) { return RelireCourse(course, cadre, p.CheminClasseur[1], t); }))
        return Echec(QStringLiteral("Le classeur n'a pas pu être lu : aucun PDF n'est écrit, le "
                                    "classeur n'est pas modifié."));
    const ColonneEnPlus enPlus = LireColonneEnPlus(classeur.absoluteFilePath());
    ArreterTableur();
    // Relu d'un classeur, le classement est celui d'une course arrêtée sauf avis contraire ; ses
    // lignes sont triées et numérotées comme à l'écran.
    ClassementPassage(course);
    ClassementProvisoire(course.MSFlexGrid);
    // Arrêtée, ses statuts sont ceux de la fin : qui n'a pas pris l'arrivée n'est pas arrivé.
    if (!provisoire) course.setEtat(EtatCourse::Arretee);
    InstantaneCourse i = Photographier(p, 1);
    i.provisoire = provisoire;
    if (!provisoire) i.etat = QStringLiteral("Arrêtée");
    i.jour = classeur.lastModified().date();
    i.titreEnPlus = enPlus.titre;
    for (const QStringList& l : i.lignes)
        i.enPlus << enPlus.parDossard.value(l.value(1).trimmed());
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QString sortie = args.size() == 2
                               ? args[1]
                               : CheminResultatsPdf(classeur.absoluteFilePath(), i.nom, maintenant);
    const QString echec = EcrireResultatsPdf(i, sortie, maintenant, adresse);
    if (!echec.isEmpty()) return Echec(echec);
    std::printf("%s\n", qUtf8Printable(sortie));
    return 0;
}
