#include "workbooks/uno/ClasseurExemple.h"
#include "workbooks/Verrou.h"
#include "workbooks/uno/Appel.h"
#include "workbooks/uno/TableurUno.h"

#include <QVariant>

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XProtectable.hpp>

using namespace lo;

std::unique_ptr<Classeur> CreerClasseur(Tableur& tableur, const QString& chemin,
                                        const QStringList& feuilles) {
    auto* t = dynamic_cast<TableurLO*>(&tableur);
    if (!t || !t->instance()) throw Erreur(QStringLiteral("Tableur LibreOffice attendu"));
    Instance& inst = *t->instance();
    const QString occupant = OccupantClasseur(chemin);
    if (!occupant.isEmpty()) throw Erreur(occupant);
    Appeler(inst, QStringLiteral("création de %1").arg(chemin), [&] {
        Reference<css::frame::XComponentLoader> chargeur(inst.bureau, UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> args(1);
        args.getArray()[0] = propriete("Hidden", Any(true));
        Reference<css::lang::XComponent> doc =
            chargeur->loadComponentFromURL("private:factory/scalc", "_blank", 0, args);
        Reference<css::sheet::XSpreadsheetDocument> tableurDoc(doc, UNO_QUERY_THROW);
        Reference<css::sheet::XSpreadsheets> lesFeuilles = tableurDoc->getSheets();
        Reference<css::container::XIndexAccess> index(lesFeuilles, UNO_QUERY_THROW);
        for (int i = 0; i < feuilles.size(); ++i) {
            if (i < index->getCount())
                Reference<css::container::XNamed>(index->getByIndex(i), UNO_QUERY_THROW)
                    ->setName(versOU(feuilles[i]));
            else
                lesFeuilles->insertNewByName(versOU(feuilles[i]), static_cast<sal_Int16>(i));
        }
        while (index->getCount() > feuilles.size())
            lesFeuilles->removeByName(Reference<css::container::XNamed>(
                                          index->getByIndex(index->getCount() - 1), UNO_QUERY_THROW)
                                          ->getName());
        Sequence<css::beans::PropertyValue> format(1);
        format.getArray()[0] = propriete("FilterName", Any(rtl::OUString("MS Excel 97")));
        Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)->storeAsURL(urlDe(chemin), format);
        Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    });
    return tableur.Ouvrir(chemin);
}

void ProtegerAvecMotDePasse(Feuille& feuille, const QString& motDePasse) {
    auto* f = dynamic_cast<FeuilleLO*>(&feuille);
    if (!f) throw Erreur(QStringLiteral("Feuille LibreOffice attendue"));
    Appeler(f->instance(), QStringLiteral("protection"), [&] {
        Reference<css::util::XProtectable>(f->uno(), UNO_QUERY_THROW)->protect(versOU(motDePasse));
    });
}

void RenommerFeuille(Feuille& feuille, const QString& nom) {
    auto* f = dynamic_cast<FeuilleLO*>(&feuille);
    if (!f) throw Erreur(QStringLiteral("Feuille LibreOffice attendue"));
    Appeler(f->instance(), QStringLiteral("renommage"), [&] {
        Reference<css::container::XNamed>(f->uno(), UNO_QUERY_THROW)->setName(versOU(nom));
    });
}

void EcrireValeurs(Feuille& feuille, int ligne, int colonne, const QList<QVariantList>& lignes) {
    auto* f = dynamic_cast<FeuilleLO*>(&feuille);
    if (!f) throw Erreur(QStringLiteral("Feuille LibreOffice attendue"));
    qsizetype largeur = 0;
    for (const auto& l : lignes)
        largeur = std::max(largeur, l.size());
    if (lignes.isEmpty() || largeur == 0) return;
    Appeler(f->instance(), QStringLiteral("écriture"), [&] {
        Sequence<Sequence<Any>> donnees(static_cast<sal_Int32>(lignes.size()));
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            Sequence<Any> l(static_cast<sal_Int32>(largeur));
            for (qsizetype j = 0; j < largeur; ++j) {
                const QVariant v = j < lignes[i].size() ? lignes[i][j] : QVariant();
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                    l.getArray()[j] <<= v.toDouble();
                else
                    l.getArray()[j] <<= versOU(v.toString());
            }
            donnees.getArray()[i] = l;
        }
        Reference<css::sheet::XCellRangeData>(
            f->uno()->getCellRangeByPosition(colonne - 1, ligne - 1,
                                             colonne + static_cast<int>(largeur) - 2,
                                             ligne + static_cast<int>(lignes.size()) - 2),
            UNO_QUERY_THROW)
            ->setDataArray(donnees);
    });
}
