// classeur_exemple CHEMIN.xls [INSCRITS] [--exclus 2,5] [--sans-code 3] [--premier-code 4521]
//                  [--tours 5,3] [--longueur 1.2] [--arrivee "Temps 00:45:00 + 1 tour"]
//                  [--delai 00:05:00] [--cloture Opérateur]
#include "base/Erreur.h"
#include "timing/Arrivee.h"
#include "tools/classeurs/FabriqueClasseur.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

static QSet<int> liste(const QString& t) {
    QSet<int> s;
    for (const QString& x : t.split(u',', Qt::SkipEmptyParts))
        s.insert(x.toInt());
    return s;
}

namespace {

const char* const usage =
    "usage : classeur_exemple CHEMIN.xls [INSCRITS] [--exclus 2,5] [--sans-code 3]\n"
    "                        [--premier-code 4521] [--tours 5,3] [--longueur 1.2]\n"
    "                        [--arrivee REGLE] [--delai hh:mm:ss] [--cloture Opérateur]\n"
    "  --premier-code : code du transpondeur du premier inscrit, les suivants en suivent\n"
    "  --tours        : tours des circuits A et B\n"
    "  --longueur     : longueur d'un tour des deux circuits, en km\n"
    "  --arrivee      : règle d'arrivée : Tours, Drapeau, \"Temps 00:45:00\" ou\n"
    "                   \"Temps 00:45:00 + 1 tour\"\n"
    "  --delai        : délai de clôture après le drapeau (vide : trois tours du meneur)\n"
    "  --cloture      : Automatique ou Opérateur\n";

int refuser(const QString& texte) {
    std::fprintf(stderr, "%s\n%s", qPrintable(texte), usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(u"--help") || args.contains(u"-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.isEmpty()) return refuser(QStringLiteral("Il manque le chemin du classeur."));
    ModeleClasseur m;
    const QString chemin = args.takeFirst();
    // Une option à la place du chemin écrirait un classeur nommé comme elle.
    if (chemin.startsWith(u'-'))
        return refuser(QStringLiteral("« %1 » n'est pas un chemin de classeur.").arg(chemin));
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        bool ok = false;
        if (a == u"--exclus" || a == u"--sans-code") {
            if (args.isEmpty())
                return refuser(QStringLiteral("L'option %1 attend une liste de rangs.").arg(a));
            (a == u"--exclus" ? m.exclus : m.sansTranspondeur) = liste(args.takeFirst());
        } else if (a == u"--premier-code" || a == u"--tours" || a == u"--longueur") {
            if (args.isEmpty())
                return refuser(QStringLiteral("L'option %1 attend une valeur.").arg(a));
            const QString v = args.takeFirst();
            if (a == u"--premier-code") {
                const int code = v.toInt(&ok);
                if (!ok || code < 1 || code > 999999 - 999)
                    return refuser(
                        QStringLiteral("Code de transpondeur invalide : « %1 ».").arg(v));
                m.premierCode = code;
            } else if (a == u"--tours") {
                const QStringList t = v.split(u',');
                bool okB = false;
                const int ta = t.value(0).toInt(&ok), tb = t.value(1).toInt(&okB);
                if (t.size() != 2 || !ok || !okB || ta < 0 || tb < 0 || ta + tb > 999)
                    return refuser(QStringLiteral("Tours invalides : « %1 » (A,B).").arg(v));
                m.toursA = ta;
                m.toursB = tb;
            } else {
                const double km = v.toDouble(&ok);
                if (!ok || !(km > 0 && km < 1000))
                    return refuser(QStringLiteral("Longueur invalide : « %1 ».").arg(v));
                m.longueurA = m.longueurB = km;
            }
        } else if (a == u"--arrivee" || a == u"--delai" || a == u"--cloture") {
            if (args.isEmpty())
                return refuser(QStringLiteral("L'option %1 attend une valeur.").arg(a));
            const QString v = args.takeFirst();
            if (a == u"--arrivee") {
                const std::optional<RegleArrivee> r = RegleArrivee::lire(v);
                if (!r) return refuser(QStringLiteral("Règle d'arrivée invalide : « %1 ».").arg(v));
                m.regle = r->genre == RegleArrivee::Tours     ? QStringLiteral("Tours")
                          : r->genre == RegleArrivee::Drapeau ? QStringLiteral("Drapeau")
                                                              : QStringLiteral("Temps");
                m.duree = r->genre == RegleArrivee::Temps ? v.section(u' ', 1, 1) : QString();
                m.toursApres = r->toursApres;
            } else if (a == u"--delai") {
                m.delai = v;
            } else {
                if (v != u"Automatique" && v != u"Opérateur")
                    return refuser(QStringLiteral("Clôture invalide : « %1 ».").arg(v));
                m.cloture = v;
            }
            if (m.regle.isEmpty()) m.regle = QStringLiteral("Tours");
        } else if (const int n = a.toInt(&ok); ok && n >= 0) {
            m.inscrits = n;
        } else {
            return refuser(QStringLiteral("Argument inconnu : « %1 ».").arg(a));
        }
    }
    int code = 0;
    try {
        auto tableur = CreerTableur();
        FabriquerClasseur(*tableur, chemin, m);
        tableur->Quitter();
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        code = 1;
    }
    ArreterTableur();
    return code;
}
