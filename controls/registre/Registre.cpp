/*
 * Implements Kelmor's creation API and its exported entry points on top of the class table.
 * Lookups go through TrouverEntree or EntreeDe, and creation calls the entry's fabrique, then
 * either lire (from a property bag) or initialiser; proprietes calls ecrire. Every object made
 * here is counted until destroyed, and together with LockServer locks this count decides
 * DllCanUnloadNow. DllRegisterServer and DllUnregisterServer write and remove INI keys for the
 * type library, each class, its ProgID and its published interfaces, while DllGetClassObject hands
 * out one cached factory per class.
 */
#include "controls/registre/EntreesServeur.h"
#include "controls/registre/Kelmor.h"
#include "controls/registre/TableClasses.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <atomic>
#include <dlfcn.h>
#include <map>
#include <memory>

namespace Kelmor {

namespace {

// Objects created and not yet destroyed, decremented from their destroyed signal.
std::atomic<int> g_vivants{0};
// Outstanding LockServer(true) calls.
std::atomic<int> g_verrous{0};

void Compter(QObject* objet) {
    ++g_vivants;
    QObject::connect(objet, &QObject::destroyed, [] { --g_vivants; });
}

// Un contrôle neuf de la classe, compté ; nullptr pour ce qui n'est pas un contrôle.
QWidget* Nouveau(const Entree* e, QWidget* parent) {
    if (!e || e->classe.genre != QLatin1String("controle") || !e->fabrique) return nullptr;
    // The static_cast relies on the controle genre checked just above.
    auto* w = static_cast<QWidget*>(e->fabrique(parent));
    Compter(w);
    return w;
}

} // namespace

const QList<Classe>& classes() {
    // Built once in Table() order, so an entry's index in Table() is also its index here.
    static const QList<Classe> liste = [] {
        QList<Classe> l;
        for (const Entree& e : Table())
            l << e.classe;
        return l;
    }();
    return liste;
}

const Classe* trouverClasse(const QString& identifiant) {
    const Entree* e = TrouverEntree(identifiant);
    // The pointer difference gives the entry's index, so the third entry maps to classes().at(2).
    // This requires TrouverEntree to return a pointer into Table()'s storage.
    return e ? &classes().at(qsizetype(e - Table().constData())) : nullptr;
}

QWidget* create(const QString& identifiant, QWidget* parent, const SacProprietes& sac,
                const QString& nom) {
    const Entree* e = TrouverEntree(identifiant);
    QWidget* w = Nouveau(e, parent);
    if (!w) return nullptr;
    // Set before lire so the read sees the requested name.
    if (!nom.isEmpty()) w->setObjectName(nom);
    e->lire(w, sac);
    return w;
}

QWidget* create(const QString& identifiant, QWidget* parent) {
    const Entree* e = TrouverEntree(identifiant);
    QWidget* w = Nouveau(e, parent);
    if (!w) return nullptr;
    e->initialiser(w);
    return w;
}

SacProprietes proprietes(const QWidget* controle) {
    SacProprietes sac;
    const Entree* e = EntreeDe(controle);
    // A control with no ecrire, or one not in the table, gives an empty bag.
    if (e && e->ecrire) e->ecrire(controle, sac);
    return sac;
}

QObject* FabriqueClasse::CreateInstance(QObject* parent) const {
    const Entree* e = TrouverEntree(m_identifiantProg);
    if (!e || !e->classe.creable || !e->fabrique) return nullptr;
    // Only the classe genre accepts a parent that is not a widget; a control or page given such a
    // parent is refused.
    if (e->classe.genre != QLatin1String("classe") && parent && !parent->isWidgetType())
        return nullptr;
    if (e->classe.genre == QLatin1String("controle"))
        return create(m_identifiantProg, static_cast<QWidget*>(parent));
    QWidget* parentWidget =
        parent && parent->isWidgetType() ? static_cast<QWidget*>(parent) : nullptr;
    QObject* o = e->fabrique(parentWidget);
    // A parent that is not a widget, such as a plain QObject for a classe, is attached after
    // construction, since fabrique only takes a widget.
    if (o && parent && !parentWidget) o->setParent(parent);
    Compter(o);
    return o;
}

void FabriqueClasse::LockServer(bool verrouiller) const {
    // An unlock with no lock outstanding is ignored, which keeps the count at zero or above.
    if (verrouiller)
        ++g_verrous;
    else if (g_verrous > 0)
        --g_verrous;
}

int objetsVivants() {
    return g_vivants + g_verrous;
}

QString CheminRegistre() {
    // Gives <GenericDataLocation>/Kelmor/registre.ini.
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Kelmor");
    return dossier + QStringLiteral("/registre.ini");
}

} // namespace Kelmor

// --- Points d'entrée ------------------------------------------------------------------------

namespace {
// COM status codes; the failure codes have the high bit set, so they are negative as int.
constexpr int S_OK_ = 0;
constexpr int S_FALSE_ = 1;
constexpr int E_INVALIDARG_ = int(0x80070057u);
constexpr int E_NOINTERFACE_ = int(0x80004002u);
constexpr int CLASS_E_CLASSNOTAVAILABLE_ = int(0x80040111u);
constexpr int SELFREG_E_CLASS_ = int(0x80040201u);

QString CheminBibliotheque() {
    Dl_info info{};
    // dladdr on one of this library's own functions yields the path of the shared object
    // containing it; the result is empty when that lookup fails.
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return {};
}

} // namespace

extern "C" {

int DllRegisterServer() {
    const QString chemin = Kelmor::CheminRegistre();
    // If the folder cannot be created, SELFREG_E_CLASS_ is returned before anything is written.
    if (!QDir().mkpath(QFileInfo(chemin).absolutePath())) return SELFREG_E_CLASS_;
    QSettings reg(chemin, QSettings::IniFormat);
    const QString lib = Kelmor::BibliothequeClsid;
    const QString typelib =
        QStringLiteral("TypeLib/") + lib + QLatin1Char('/') + Kelmor::BibliothequeVersion;
    reg.setValue(typelib + QStringLiteral("/Default"), QStringLiteral("Kelmor"));
    reg.setValue(typelib + QStringLiteral("/Lcid"), 1033);
    reg.setValue(typelib + QStringLiteral("/Fichier"), CheminBibliotheque());
    for (const Kelmor::Classe& c : Kelmor::classes()) {
        // Keys look like CLSID/{...}/ProgID = Kelmor.GXPCmdButton, and
        // ProgID/Kelmor.GXPCmdButton/CLSID points back to the CLSID.
        const QString g = QStringLiteral("CLSID/") + c.clsid;
        reg.setValue(g + QStringLiteral("/Default"), c.identifiantProg);
        reg.setValue(g + QStringLiteral("/ProgID"), c.identifiantProg);
        reg.setValue(g + QStringLiteral("/InprocServer32"), CheminBibliotheque());
        reg.setValue(g + QStringLiteral("/ThreadingModel"), QStringLiteral("Apartment"));
        reg.setValue(g + QStringLiteral("/TypeLib"), lib);
        reg.setValue(g + QStringLiteral("/Version"), Kelmor::BibliothequeVersion);
        if (c.genre == QLatin1String("controle")) {
            reg.setValue(g + QStringLiteral("/Control"), true);
            reg.setValue(g + QStringLiteral("/PropertyPages"), c.pages);
        }
        // NonCreable is written only for classes that cannot be created.
        if (!c.creable) reg.setValue(g + QStringLiteral("/NonCreable"), true);
        reg.setValue(QStringLiteral("ProgID/") + c.identifiantProg + QStringLiteral("/CLSID"),
                     c.clsid);
        // Interfaces publiées : la répartition par défaut "_Nom" et les événements "__Nom".
        const auto interface_ = [&](const QString& iid, const QString& nom) {
            if (iid.isEmpty()) return;
            reg.setValue(QStringLiteral("Interface/") + iid + QStringLiteral("/Default"), nom);
            reg.setValue(QStringLiteral("Interface/") + iid + QStringLiteral("/TypeLib"), lib);
        };
        // For GXPCmdButton this registers _GXPCmdButton and __GXPCmdButton; an empty identifier
        // skips that interface.
        interface_(c.interfaceDefaut, QLatin1Char('_') + c.nom);
        interface_(c.interfaceEvenements, QStringLiteral("__") + c.nom);
    }
    reg.sync();
    // Reports success only if the file was written back without error.
    return reg.status() == QSettings::NoError ? S_OK_ : SELFREG_E_CLASS_;
}

int DllUnregisterServer() {
    const QString chemin = Kelmor::CheminRegistre();
    // When nothing is registered, this succeeds without creating the file.
    if (!QFileInfo::exists(chemin)) return S_OK_;
    QSettings reg(chemin, QSettings::IniFormat);
    // Removing a group removes every key below it, here every version of the type library.
    reg.remove(QStringLiteral("TypeLib/") + Kelmor::BibliothequeClsid);
    for (const Kelmor::Classe& c : Kelmor::classes()) {
        reg.remove(QStringLiteral("CLSID/") + c.clsid);
        reg.remove(QStringLiteral("ProgID/") + c.identifiantProg);
        if (!c.interfaceDefaut.isEmpty())
            reg.remove(QStringLiteral("Interface/") + c.interfaceDefaut);
        if (!c.interfaceEvenements.isEmpty())
            reg.remove(QStringLiteral("Interface/") + c.interfaceEvenements);
    }
    reg.sync();
    return reg.status() == QSettings::NoError ? S_OK_ : SELFREG_E_CLASS_;
}

int DllGetClassObject(const char* rclsid, const char* riid, void** ppv) {
    // ppv is cleared before the other checks, so every later failure leaves it null.
    if (!ppv) return E_INVALIDARG_;
    *ppv = nullptr;
    if (!rclsid) return E_INVALIDARG_;
    // IClassFactory et IUnknown seulement.
    if (riid) {
        const QString i = QString::fromLatin1(riid).toUpper();
        if (i != QLatin1String("{00000001-0000-0000-C000-000000000046}") &&
            i != QLatin1String("{00000000-0000-0000-C000-000000000046}"))
            return E_NOINTERFACE_;
    }
    const QString id = QString::fromLatin1(rclsid);
    // Only a braced CLSID is accepted here, so a ProgID is refused even though trouverClasse would
    // resolve it.
    if (!id.trimmed().startsWith(QLatin1Char('{'))) return CLASS_E_CLASSNOTAVAILABLE_;
    const Kelmor::Classe* c = Kelmor::trouverClasse(id);
    if (!c || !c->creable) return CLASS_E_CLASSNOTAVAILABLE_;
    // Une fabrique par classe, rendue à chaque appel et libérée au déchargement de la bibliothèque.
    static std::map<QString, std::unique_ptr<Kelmor::FabriqueClasse>> fabriques;
    auto& f = fabriques[c->clsid];
    if (!f) f = std::make_unique<Kelmor::FabriqueClasse>(c->identifiantProg);
    *ppv = f.get();
    return S_OK_;
}

int DllCanUnloadNow() {
    // Returns S_FALSE while any counted object is alive or any lock is held.
    return Kelmor::objetsVivants() == 0 ? S_OK_ : S_FALSE_;
}

} // extern "C"
