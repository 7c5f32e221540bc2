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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage : classeur_exemple CHEMIN.xls [INSCRITS] [--exclus 2,5] "
                             "[--sans-code 3]\n");
        return 2;
    }
    ModeleClasseur m;
    const QString chemin = args.takeFirst();
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--exclus" && !args.isEmpty())
            m.exclus = liste(args.takeFirst());
        else if (a == u"--sans-code" && !args.isEmpty())
            m.sansTranspondeur = liste(args.takeFirst());
        else
            m.inscrits = a.toInt();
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
