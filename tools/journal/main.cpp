// rejouer_journal : après un programme tué en pleine course, complète le classeur d'une course
// avec les passages du journal reçus depuis son dernier enregistrement.
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Parametres.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "racecontrol/ActionTableur.h"
#include "racecontrol/ControleCourses.h"
#include "racecontrol/JournalRejeu.h"
#include "timing/Classement.h"
#include "timing/Programme.h"
#include "workbooks/Classeurs.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

const char* const Usage =
    "Usage : rejouer_journal [--reglages DOSSIER] JOURNAL CLASSEUR DEPUIS [COURSE]\n"
    "  --reglages DOSSIER  dossier du Setup.ini du programme ; par défaut celui du programme\n"
    "           (à côté de rejouer_journal quand on peut y écrire, sinon\n"
    "           ~/.config/Vivozorozozuv) : sa vitesse moyenne donne le tour minimum, comme au\n"
    "           chronométrage\n"
    "  JOURNAL  fichier journal-passages-....txt du programme\n"
    "  CLASSEUR classeur de la course (.xls), fermé, dont la feuille Classement_Transpondeur\n"
    "           tient le dernier enregistrement\n"
    "  DEPUIS   \"AAAA-MM-JJ hh:mm:ss\" : heure du poste au début de ce dernier enregistrement\n"
    "  COURSE   numéro de la course dans le programme (1 par défaut)\n"
    "La course est relue du classeur (suspendue), sans l'écrire ; les enregistrements justes\n"
    "du journal reçus à DEPUIS ou après lui sont offerts à elle seule, puis la course est\n"
    "classée comme à son arrêt (places à chaque tour, tri) et enregistrée dans le classeur ;\n"
    "« Récupération » la reprend ensuite dans le programme. Un classeur jamais enregistré\n"
    "prend l'heure de départ (F3) du dernier départ de la course au journal.\n"
    "Règle : chaque passage reçu après l'enregistrement est compté une fois. Un passage déjà\n"
    "compté (pas plus récent que le dernier du concurrent) ne compte pas de nouveau : prendre\n"
    "DEPUIS un peu avant l'enregistrement ne change rien, et le rejeu peut être refait (il y\n"
    "faut un tour minimum : une vitesse moyenne de 0 n'en donne pas, et un passage rejoué\n"
    "deux fois ferait un tour de 0 s). DEPUIS ne doit pas précéder le départ de la course :\n"
    "un passage d'une course plus ancienne, sur une autre remise à zéro du décodeur,\n"
    "compterait. Les départs, suspensions et reprises sont au journal : pendant une\n"
    "suspension rien ne compte, après une reprise les passages comptent avec son décalage.\n";

// Le dernier départ de la course n au journal.
std::optional<EvenementJournal> DernierDepart(const QString& journal, int n) {
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<EvenementJournal> depart;
    while (!f.atEnd()) {
        QString texte = QString::fromUtf8(f.readLine());
        if (texte.endsWith(u'\n')) texte.chop(1);
        const std::optional<EvenementJournal> e = LireEvenementJournal(texte);
        if (e && e->course == n && e->genre == u"départ") depart = e;
    }
    return depart;
}

// Une référence du classeur jamais écrite (vide, ou l'heure nulle).
bool jamaisEcrite(const QString& texte) {
    const QString t = texte.trimmed();
    return t.isEmpty() || t == u"00:00:00";
}

int Echec(const QString& texte) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(texte));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PiecesDuControle pieces;
    ControleCourses& controle = pieces.controle;
    // Le dossier de configuration de l'utilisateur est celui du programme.
    QCoreApplication::setApplicationName(QStringLiteral("Vivozorozozuv"));
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == u"--reglages") {
        DefinirDossierProgramme(args[1]);
        args = args.mid(2);
    }
    if (args.contains(QStringLiteral("--help")) || args.size() < 3 || args.size() > 4 ||
        args[0].startsWith(u'-')) {
        std::fputs(Usage, args.contains(QStringLiteral("--help")) ? stdout : stderr);
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QDateTime depuis = QDateTime::fromString(args[2], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!depuis.isValid())
        return Echec(
            QStringLiteral("Heure illisible « %1 » : attendu AAAA-MM-JJ hh:mm:ss.").arg(args[2]));
    bool ok = true;
    const int n = args.size() == 4 ? args[3].toInt(&ok) : 1;
    if (!ok || n < 1 || n > 4)
        return Echec(QStringLiteral("Numéro de course « %1 » : attendu 1 à 4.").arg(args[3]));
    if (!QFileInfo(args[0]).isFile())
        return Echec(QStringLiteral("Journal introuvable : %1").arg(args[0]));
    if (!QFileInfo(args[1]).isFile())
        return Echec(QStringLiteral("Classeur introuvable : %1").arg(args[1]));

    // Sans fenêtre : les messages du programme vont sur la sortie d'erreur.
    InstallerAfficheur([](const QString& titre, const QString& texte, int) {
        std::fprintf(stderr, "%s : %s\n", qUtf8Printable(titre), qUtf8Printable(texte));
        return Reponse::Ok;
    });
    // Les réglages du programme, lus comme à son démarrage : sans la vitesse moyenne, le tour
    // minimum serait nul et un passage déjà compté compterait de nouveau (tour de 0 s).
    ValeursParDefautTemps();
    try {
        LireSetup();
    } catch (const Erreur& e) {
        // Le programme a continué avec les lignes lues avant la faute : le rejeu aussi.
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.description()));
    }
    InstallerServiceTableur({AvecTableur, ClasseurEnTraitement});
    Programme& p = programme();
    p.CheminClasseur[static_cast<size_t>(n)] = QFileInfo(args[1]).absoluteFilePath();
    Course& course = p.course(n);
    CadreProgressionMemoire cadre;
    const QString chemin = p.CheminClasseur[static_cast<size_t>(n)];
    // Relu sans rien écrire : un classeur refusé, ou un journal illisible, le laisse intact.
    if (!ActionTableur([&](Tableur& t) { return RelireCourse(course, cadre, chemin, t); }))
        return Echec(QStringLiteral("Le classeur n'a pas pu être lu : il n'est pas modifié."));
    // Un classeur jamais enregistré n'a pas d'heure de départ : celle du départ au journal, et le
    // décalage que la course a pris à ce départ quand le classeur n'en a pas non plus.
    if (jamaisEcrite(course.L_HeureDebut.Caption)) {
        if (const std::optional<EvenementJournal> depart = DernierDepart(args[0], n)) {
            course.L_HeureDebut.Caption = depart->quand.time().toString(QStringLiteral("HH:mm:ss"));
            if (course.S_Duree.Caption.trimmed().isEmpty())
                course.S_Duree.Caption = depart->decalage;
        }
    }
    const ResultatRejeu r = RejouerJournal(p, args[0], depuis, {n});
    if (!r.echec.isEmpty())
        return Echec(r.echec + QStringLiteral(" : le classeur n'est pas modifié."));
    // Le classement final, comme à l'arrêt d'une course : places à chaque tour, tri, numéros.
    ClassementPassage(course);
    ClassementProvisoire(course.MSFlexGrid);
    std::printf("%s\n", qUtf8Printable(QStringLiteral("%1 enregistrements rejoués, %2 reçus avant "
                                                      "DEPUIS, %3 endommagés, %4 lignes "
                                                      "illisibles, %5 refusés.")
                                           .arg(r.rejoues)
                                           .arg(r.avant)
                                           .arg(r.endommages)
                                           .arg(r.illisibles)
                                           .arg(r.erreurs)));
    if (!controle.ExporterCourse(course, cadre, QStringLiteral("Non")))
        return Echec(QStringLiteral("Le classeur n'a pas pu être enregistré : il n'est pas "
                                    "modifié."));
    return 0;
}
