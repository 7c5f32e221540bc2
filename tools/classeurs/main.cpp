// classeur_exemple CHEMIN.xls [INSCRITS] [--exclus 2,5] [--sans-code 3]
#include "base/Erreur.h"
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

const char* const usage = "usage : classeur_exemple CHEMIN.xls [INSCRITS] [--exclus 2,5] "
                          "[--sans-code 3]\n";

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
