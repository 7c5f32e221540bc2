#include "workbooks/uno/TableurUno.h"
#include "workbooks/Verrou.h"
#include "workbooks/uno/Appel.h"
#include "workbooks/uno/Reserve.h"

#include <QFile>
#include <QFileInfo>

#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <cppuhelper/implbase1.hxx>

namespace lo {

namespace {

// Répond "abandonner" à toute question de soffice : un mot de passe, un fichier verrouillé,
// un format à confirmer ne doivent jamais rester en suspens ni ouvrir en douce.
class GestionnaireInteraction : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& demande) override {
        const auto suites = demande->getContinuations();
        for (sal_Int32 i = 0; i < suites.getLength(); ++i) {
            Reference<css::task::XInteractionAbort> abandon(suites[i], UNO_QUERY);
            if (abandon.is()) {
                abandon->select();
                return;
            }
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

FeuilleLO::FeuilleLO(std::shared_ptr<Instance> inst, Reference<css::frame::XModel> modele,
                     Reference<css::sheet::XSpreadsheet> feuille, QString nom)
    : m_inst(std::move(inst)), m_modele(std::move(modele)), m_feuille(std::move(feuille)),
      m_nom(std::move(nom)) {}

void FeuilleLO::Activer() {
    Appeler(*m_inst, quoi(QStringLiteral("activation")), [&] {
        Reference<css::sheet::XSpreadsheetView> vue(m_modele->getCurrentController(), UNO_QUERY);
        if (vue.is()) vue->setActiveSheet(m_feuille);
    });
}

void FeuilleLO::Proteger() {
    Appeler(*m_inst, quoi(QStringLiteral("protection")),
            [&] { Reference<css::util::XProtectable>(m_feuille, UNO_QUERY_THROW)->protect({}); });
}

void FeuilleLO::Deproteger() {
    Appeler(*m_inst, quoi(QStringLiteral("déprotection")), [&] {
        Reference<css::util::XProtectable> p(m_feuille, UNO_QUERY_THROW);
        if (!p->isProtected()) return;
        try {
            p->unprotect({});
        } catch (const css::lang::IllegalArgumentException&) {
            throw Erreur(QStringLiteral("La feuille « %1 » est protégée par un mot de passe : "
                                        "ôtez ce mot de passe dans LibreOffice (Outils, Protéger "
                                        "la feuille), puis recommencez")
                             .arg(m_nom));
        }
    });
}

bool FeuilleLO::Protegee() {
    return Appeler(*m_inst, quoi(QStringLiteral("protection")), [&] {
        return static_cast<bool>(
            Reference<css::util::XProtectable>(m_feuille, UNO_QUERY_THROW)->isProtected());
    });
}

int FeuilleLO::LignesUtilisees() {
    return Appeler(*m_inst, quoi(QStringLiteral("plage utilisée")), [&] {
        Reference<css::sheet::XSheetCellCursor> curseur = m_feuille->createCursor();
        Reference<css::sheet::XUsedAreaCursor> utilise(curseur, UNO_QUERY_THROW);
        utilise->gotoStartOfUsedArea(false);
        utilise->gotoEndOfUsedArea(true);
        const auto adresse = Reference<css::sheet::XCellRangeAddressable>(curseur, UNO_QUERY_THROW)
                                 ->getRangeAddress();
        return static_cast<int>(adresse.EndRow - adresse.StartRow + 1);
    });
}

int FeuilleLO::DerniereLigneUtilisee() {
    return Appeler(*m_inst, quoi(QStringLiteral("plage utilisée")), [&] {
        Reference<css::sheet::XSheetCellCursor> curseur = m_feuille->createCursor();
        Reference<css::sheet::XUsedAreaCursor> utilise(curseur, UNO_QUERY_THROW);
        utilise->gotoEndOfUsedArea(false);
        return static_cast<int>(
            Reference<css::sheet::XCellRangeAddressable>(curseur, UNO_QUERY_THROW)
                ->getRangeAddress()
                .EndRow +
            1);
    });
}

BlocCellules FeuilleLO::Lire(int l1, int c1, int l2, int c2) {
    verifierPlage(l1, c1, l2, c2);
    return AppelerLong(*m_inst, quoi(QStringLiteral("lecture")), [&] {
        Reference<css::sheet::XCellRangeData> plage(
            m_feuille->getCellRangeByPosition(c1 - 1, l1 - 1, c2 - 1, l2 - 1), UNO_QUERY_THROW);
        const Sequence<Sequence<Any>> donnees = plage->getDataArray();
        BlocCellules bloc(static_cast<size_t>(donnees.getLength()));
        for (sal_Int32 i = 0; i < donnees.getLength(); ++i) {
            const Sequence<Any>& ligne = donnees[i];
            auto& sortie = bloc[static_cast<size_t>(i)];
            sortie.resize(static_cast<size_t>(ligne.getLength()));
            for (sal_Int32 j = 0; j < ligne.getLength(); ++j) {
                double nombre = 0;
                rtl::OUString texte;
                if (ligne[j] >>= nombre)
                    sortie[static_cast<size_t>(j)] = ValeurCellule::deNombre(nombre);
                else if (ligne[j] >>= texte)
                    sortie[static_cast<size_t>(j)] = ValeurCellule::deTexte(deOU(texte));
            }
        }
        return bloc;
    });
}

void FeuilleLO::Ecrire(int ligne, int colonne, const QList<QStringList>& lignes) {
    if (lignes.isEmpty()) return;
    qsizetype largeur = 0;
    for (const QStringList& l : lignes)
        largeur = std::max(largeur, l.size());
    if (largeur == 0) return;
    verifierPlage(ligne, colonne, ligne + static_cast<int>(lignes.size()) - 1,
                  colonne + static_cast<int>(largeur) - 1);
    AppelerLong(*m_inst, quoi(QStringLiteral("écriture")), [&] {
        verifierNonProtegee();
        Sequence<Sequence<Any>> donnees(static_cast<sal_Int32>(lignes.size()));
        auto* d = donnees.getArray();
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            Sequence<Any> l(static_cast<sal_Int32>(largeur));
            auto* cellules = l.getArray();
            for (qsizetype j = 0; j < largeur; ++j)
                cellules[j] <<= versOU(j < lignes[i].size() ? lignes[i][j] : QString());
            d[i] = l;
        }
        Reference<css::sheet::XCellRangeData> plage(
            m_feuille->getCellRangeByPosition(colonne - 1, ligne - 1,
                                              colonne + static_cast<int>(largeur) - 2,
                                              ligne + static_cast<int>(lignes.size()) - 2),
            UNO_QUERY_THROW);
        plage->setDataArray(donnees);
    });
}

void FeuilleLO::Effacer(int l1, int c1, int l2, int c2) {
    verifierPlage(l1, c1, l2, c2);
    AppelerLong(*m_inst, quoi(QStringLiteral("effacement")), [&] {
        verifierNonProtegee();
        Reference<css::sheet::XSheetOperation> op(
            m_feuille->getCellRangeByPosition(c1 - 1, l1 - 1, c2 - 1, l2 - 1), UNO_QUERY_THROW);
        namespace F = css::sheet::CellFlags;
        op->clearContents(F::VALUE | F::DATETIME | F::STRING | F::FORMULA | F::ANNOTATION);
    });
}

QString FeuilleLO::quoi(const QString& operation) const {
    return QStringLiteral("%1 de la feuille « %2 »").arg(operation, m_nom);
}

void FeuilleLO::verifierPlage(int l1, int c1, int l2, int c2) const {
    if (l1 < 1 || c1 < 1 || l2 < l1 || c2 < c1 || l2 > LignesFeuilleXls || c2 > ColonnesFeuilleXls)
        throw Erreur(QStringLiteral("Cellules hors de la feuille « %1 »").arg(m_nom));
}

void FeuilleLO::verifierNonProtegee() {
    if (Reference<css::util::XProtectable>(m_feuille, UNO_QUERY_THROW)->isProtected())
        throw Erreur(QStringLiteral("La feuille « %1 » est protégée : ses cellules ne peuvent "
                                    "pas être modifiées")
                         .arg(m_nom));
}

// ---------------------------------------------------------------------------------------------

ClasseurLO::ClasseurLO(std::shared_ptr<Instance> inst, QString chemin,
                       Reference<css::lang::XComponent> doc)
    : m_inst(std::move(inst)), m_chemin(std::move(chemin)), m_doc(std::move(doc)),
      m_modele(m_doc, UNO_QUERY) {}

ClasseurLO::~ClasseurLO() {
    try {
        Fermer();
    } catch (...) {
    }
}

Feuille& ClasseurLO::feuille(const QString& nom) {
    if (!m_doc.is()) throw Erreur(QStringLiteral("Le classeur %1 est fermé").arg(m_chemin));
    for (auto& f : m_feuilles)
        if (f->Nom() == nom) return *f;
    auto uno = Appeler(*m_inst, QStringLiteral("feuille « %1 »").arg(nom), [&] {
        Reference<css::sheet::XSpreadsheetDocument> doc(m_doc, UNO_QUERY_THROW);
        Reference<css::container::XNameAccess> feuilles(doc->getSheets(), UNO_QUERY_THROW);
        try {
            return Reference<css::sheet::XSpreadsheet>(feuilles->getByName(versOU(nom)),
                                                       UNO_QUERY_THROW);
        } catch (const css::container::NoSuchElementException&) {
            throw Erreur(QStringLiteral("La feuille « %1 » n'existe pas dans le classeur %2 "
                                        "(renommée ou supprimée ?) : rendez-lui ce nom dans "
                                        "LibreOffice, puis recommencez")
                             .arg(nom, m_chemin));
        }
    });
    m_feuilles.push_back(std::make_unique<FeuilleLO>(m_inst, m_modele, uno, nom));
    return *m_feuilles.back();
}

bool ClasseurLO::ContientFeuille(const QString& nom) {
    if (!m_doc.is()) throw Erreur(QStringLiteral("Le classeur %1 est fermé").arg(m_chemin));
    return Appeler(*m_inst, QStringLiteral("feuille « %1 »").arg(nom), [&] {
        Reference<css::sheet::XSpreadsheetDocument> doc(m_doc, UNO_QUERY_THROW);
        return static_cast<bool>(doc->getSheets()->hasByName(versOU(nom)));
    });
}

namespace {

// La place d'une nouvelle feuille `nom`, juste après `apres`. Lève Erreur quand `apres` manque
// ou que `nom` existe déjà.
sal_Int16 placeApresFeuille(css::sheet::XSpreadsheets& feuilles, const QString& nom,
                            const QString& apres, const QString& chemin) {
    if (feuilles.hasByName(versOU(nom)))
        throw Erreur(
            QStringLiteral("La feuille « %1 » existe déjà dans le classeur %2").arg(nom, chemin));
    const auto noms = feuilles.getElementNames();
    for (sal_Int32 i = 0; i < noms.getLength(); ++i)
        if (deOU(noms[i]) == apres) return static_cast<sal_Int16>(i + 1);
    throw Erreur(
        QStringLiteral("La feuille « %1 » n'existe pas dans le classeur %2").arg(apres, chemin));
}

} // namespace

Feuille& ClasseurLO::CopierFeuille(const QString& modele, const QString& nom,
                                   const QString& apres) {
    if (!m_doc.is()) throw Erreur(QStringLiteral("Le classeur %1 est fermé").arg(m_chemin));
    AppelerLong(*m_inst, QStringLiteral("copie de la feuille « %1 »").arg(modele), [&] {
        Reference<css::sheet::XSpreadsheetDocument> doc(m_doc, UNO_QUERY_THROW);
        Reference<css::sheet::XSpreadsheets> feuilles = doc->getSheets();
        const sal_Int16 position = placeApresFeuille(*feuilles, nom, apres, m_chemin);
        if (!feuilles->hasByName(versOU(modele)))
            throw Erreur(QStringLiteral("La feuille « %1 » n'existe pas dans le classeur %2")
                             .arg(modele, m_chemin));
        feuilles->copyByName(versOU(modele), versOU(nom), position);
    });
    return feuille(nom);
}

Feuille& ClasseurLO::AjouterFeuille(const QString& nom, const QString& apres) {
    if (!m_doc.is()) throw Erreur(QStringLiteral("Le classeur %1 est fermé").arg(m_chemin));
    AppelerLong(*m_inst, QStringLiteral("ajout de la feuille « %1 »").arg(nom), [&] {
        Reference<css::sheet::XSpreadsheetDocument> doc(m_doc, UNO_QUERY_THROW);
        Reference<css::sheet::XSpreadsheets> feuilles = doc->getSheets();
        feuilles->insertNewByName(versOU(nom), placeApresFeuille(*feuilles, nom, apres, m_chemin));
    });
    return feuille(nom);
}

void ClasseurLO::Enregistrer() {
    if (!m_doc.is()) throw Erreur(QStringLiteral("Le classeur %1 est fermé").arg(m_chemin));
    // Un soffice tué pendant l'enregistrement laisse sa copie temporaire à côté du classeur.
    const auto avant = TemporairesLibreOffice(m_chemin);
    const pid_t soffice = m_inst->pid;
    try {
        enregistrer();
    } catch (...) {
        NoterRestesEnregistrement(m_chemin, avant, soffice);
        throw;
    }
}

void ClasseurLO::enregistrer() {
    // Devenu impossible à écrire depuis son ouverture (droits changés, disque rempli) : rien
    // n'est tenté, le classeur reste tel quel.
    if (const QString cause = CauseEcritureImpossible(m_chemin); !cause.isEmpty())
        throw Erreur(cause);
    AppelerLong(*m_inst, QStringLiteral("enregistrement de %1").arg(m_chemin), [&] {
        Reference<css::frame::XStorable> stockable(m_doc, UNO_QUERY_THROW);
        if (stockable->isReadonly())
            throw Erreur(QStringLiteral("Le classeur %1 est en lecture seule").arg(m_chemin));
        try {
            stockable->store();
        } catch (const css::io::IOException& e) {
            if (const QString plein = CauseDisquePlein(m_chemin); !plein.isEmpty())
                throw Erreur(plein);
            throw Erreur(QStringLiteral("Impossible d'enregistrer le classeur %1 %2")
                             .arg(m_chemin, deOU(e.Message))
                             .trimmed());
        }
    });
}

void ClasseurLO::Fermer() {
    if (!m_doc.is()) return;
    m_feuilles.clear();
    Reference<css::lang::XComponent> doc = m_doc;
    m_doc.clear();
    m_modele.clear();
    {
        std::lock_guard v(m_inst->mutexOuverts);
        m_inst->ouverts.erase(m_chemin);
    }
    AppelerLong(*m_inst, QStringLiteral("fermeture de %1").arg(m_chemin), [&] {
        Reference<css::util::XCloseable> fermable(doc, UNO_QUERY);
        try {
            if (fermable.is())
                fermable->close(true);
            else
                doc->dispose();
        } catch (const css::util::CloseVetoException&) {
            doc->dispose();
        }
    });
}

// ---------------------------------------------------------------------------------------------

TableurLO::TableurLO() : m_inst(Reserve::elle().prendre()) {}

TableurLO::~TableurLO() {
    try {
        Quitter();
    } catch (...) {
    }
}

std::unique_ptr<Classeur> TableurLO::Ouvrir(const QString& chemin) {
    return ouvrir(chemin, true);
}

std::unique_ptr<Classeur> TableurLO::OuvrirPourLire(const QString& chemin) {
    return ouvrir(chemin, false);
}

std::unique_ptr<Classeur> TableurLO::ouvrir(const QString& chemin, bool pourEcrire) {
    const QString absolu = QFileInfo(chemin).absoluteFilePath();
    const QFileInfo info(absolu);
    EffacerRestesEnregistrement(absolu);
    if (!info.exists()) throw Erreur(QStringLiteral("Le fichier %1 est introuvable").arg(chemin));
    if (!info.isFile() || !info.isReadable())
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu").arg(chemin));
    // Un classeur qui ne pourra pas être enregistré est refusé avant d'être ouvert : il reste tel
    // quel, et l'opérateur sait pourquoi.
    if (pourEcrire)
        if (const QString cause = CauseEcritureImpossible(chemin); !cause.isEmpty())
            throw Erreur(cause);
    // La question est posée hors de la réservation : la boucle tourne pendant qu'elle attend.
    ProposerEffacerVerrouAbandonne(absolu);
    // Réservé avant le chargement : la boucle d'événements tourne pendant qu'il se fait, et une
    // action imbriquée ne doit pas charger le même fichier dans le même soffice.
    {
        std::lock_guard v(m_inst->mutexOuverts);
        if (m_inst->ouverts.count(absolu))
            throw Erreur(
                QStringLiteral("Le classeur %1 est déjà en cours de traitement").arg(chemin));
        const QString occupant = OccupantClasseur(absolu);
        if (!occupant.isEmpty()) throw Erreur(occupant);
        m_inst->ouverts[absolu] = {};
    }
    m_mesClasseurs.push_back(absolu);
    try {
        return ouvrirReserve(chemin, absolu, pourEcrire);
    } catch (...) {
        {
            std::lock_guard v(m_inst->mutexOuverts);
            m_inst->ouverts.erase(absolu);
        }
        // Un soffice mort pendant le chargement laisse son verrou : c'est le nôtre.
        if (!m_inst->vivante()) QFile::remove(FichierVerrouLibreOffice(absolu));
        throw;
    }
}

std::unique_ptr<Classeur> TableurLO::ouvrirReserve(const QString& chemin, const QString& absolu,
                                                   bool pourEcrire) {
    auto doc = AppelerLong(*m_inst, QStringLiteral("ouverture de %1").arg(chemin), [&] {
        Reference<css::frame::XComponentLoader> chargeur(m_inst->bureau, UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> args(4);
        auto* a = args.getArray();
        a[0] = propriete("Hidden", Any(true));
        a[1] =
            propriete("InteractionHandler",
                      Any(Reference<css::task::XInteractionHandler>(new GestionnaireInteraction)));
        a[2] = propriete("MacroExecutionMode", Any(sal_Int16(0))); // jamais
        a[3] = propriete("UpdateDocMode", Any(sal_Int16(0)));      // pas de liens
        Reference<css::lang::XComponent> composant;
        try {
            composant = chargeur->loadComponentFromURL(urlDe(absolu), "_blank", 0, args);
        } catch (const css::lang::IllegalArgumentException&) {
        } catch (const css::io::IOException&) {
        }
        if (!composant.is()) {
            // LibreOffice n'ouvre rien quand il ne peut pas écrire son fichier verrou.
            if (const QString plein = CauseDisquePlein(chemin); !plein.isEmpty())
                throw Erreur(plein);
            throw Erreur(QStringLiteral("Le fichier %1 n'est pas un classeur Excel (.xls) "
                                        "lisible")
                             .arg(chemin));
        }
        // Sans ce contrôle, un texte nommé .xls s'ouvre en CSV et serait réécrit comme tel.
        QString filtre;
        Reference<css::frame::XModel> modele(composant, UNO_QUERY);
        if (modele.is()) {
            const auto args2 = modele->getArgs();
            for (sal_Int32 i = 0; i < args2.getLength(); ++i)
                if (args2[i].Name == "FilterName") {
                    rtl::OUString f;
                    args2[i].Value >>= f;
                    filtre = deOU(f);
                }
        }
        Reference<css::sheet::XSpreadsheetDocument> tableur(composant, UNO_QUERY);
        Reference<css::frame::XStorable> stockable(composant, UNO_QUERY);
        const bool ancienFormat = filtre.startsWith(QStringLiteral("MS Excel 97")) ||
                                  filtre.startsWith(QStringLiteral("MS Excel 95")) ||
                                  filtre.startsWith(QStringLiteral("MS Excel 5.0"));
        // Ouvert en lecture seule : il ne sera pas enregistré, la lecture seule lui suffit.
        const bool lectureSeule = pourEcrire && stockable.is() && stockable->isReadonly();
        if (!tableur.is() || !ancienFormat || lectureSeule) {
            Reference<css::util::XCloseable> fermable(composant, UNO_QUERY);
            try {
                if (fermable.is()) fermable->close(true);
            } catch (const css::util::CloseVetoException&) {
            }
            // LibreOffice ouvre en lecture seule un fichier qu'il ne peut pas écrire, ou que son
            // fichier verrou dit ouvert ailleurs : la cause vue du système d'abord.
            if (lectureSeule && ancienFormat) {
                if (const QString cause = CauseEcritureImpossible(chemin); !cause.isEmpty())
                    throw Erreur(cause);
                if (const QString occupant = OccupantClasseur(absolu); !occupant.isEmpty())
                    throw Erreur(occupant);
                throw Erreur(QStringLiteral("Le classeur %1 est ouvert dans un autre programme")
                                 .arg(chemin));
            }
            throw Erreur(
                QStringLiteral("Le fichier %1 n'est pas un classeur Excel (.xls)").arg(chemin));
        }
        return composant;
    });
    {
        std::lock_guard v(m_inst->mutexOuverts);
        m_inst->ouverts[absolu] = doc;
    }
    return std::make_unique<ClasseurLO>(m_inst, absolu, doc);
}

void TableurLO::Quitter() {
    if (!m_inst) return;
    // Ce que l'action a laissé ouvert est fermé sans enregistrer.
    for (const QString& chemin : m_mesClasseurs) {
        Reference<css::lang::XComponent> doc;
        {
            std::lock_guard v(m_inst->mutexOuverts);
            auto it = m_inst->ouverts.find(chemin);
            if (it == m_inst->ouverts.end()) continue;
            doc = it->second;
            m_inst->ouverts.erase(it);
        }
        if (!doc.is()) continue;
        try {
            AppelerLong(*m_inst, QStringLiteral("fermeture de %1").arg(chemin), [&] {
                Reference<css::util::XCloseable> fermable(doc, UNO_QUERY);
                if (fermable.is()) fermable->close(true);
            });
        } catch (...) {
            QFile::remove(FichierVerrouLibreOffice(chemin));
        }
    }
    m_mesClasseurs.clear();
    auto inst = std::move(m_inst);
    Reserve::elle().rendre(inst);
}

} // namespace lo
