#include "EntreesServeur.h"
#include "GProgressBar.h"
#include "GSubClasser.h"
#include "GXPCmdButton.h"
#include "Kelmor.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <atomic>
#include <dlfcn.h>

namespace Kelmor {

namespace {

std::atomic<int> g_vivants{0};
std::atomic<int> g_verrous{0};

void Compter(QObject* objet) {
    ++g_vivants;
    QObject::connect(objet, &QObject::destroyed, [] { --g_vivants; });
}

QWidget* Nouveau(const QString& nom, QWidget* parent) {
    if (nom == QLatin1String("GXPCmdButton")) return new GXPCmdButton(parent);
    if (nom == QLatin1String("GProgressBar")) return new GProgressBar(parent);
    return nullptr;
}

QString SansAccolades(QString s) {
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('{'))) s.remove(0, 1);
    if (s.endsWith(QLatin1Char('}'))) s.chop(1);
    return s.toUpper();
}

} // namespace

const QList<Classe>& classes() {
    static const QList<Classe> table = [] {
        const QString pageFonte = QStringLiteral("StandardFont");
        const QString pageCouleur = QStringLiteral("StandardColor");
        auto c = [](const char* nom, const char* clsid, const char* genre, bool creable,
                    QStringList pages = {}) {
            return Classe{QString::fromLatin1(nom),
                          QStringLiteral("Kelmor.") + QLatin1String(nom),
                          QString::fromLatin1(clsid),
                          QString::fromLatin1(genre),
                          creable,
                          pages};
        };
        return QList<Classe>{
            c("GXPCmdButton", "{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}", "controle", true,
              {QStringLiteral("GXPCmdButtonProp"), pageFonte, pageCouleur}),
            c("GProgressBar", "{EB547520-DF60-4131-9D27-DB26B3978800}", "controle", true,
              {QStringLiteral("GProgressProp"), pageCouleur, pageFonte}),
            c("GXPCheckBox", "{4E6F224F-ABF9-4FAE-A4E2-C1084E5C214C}", "controle", true,
              {QStringLiteral("GXPCheckBoxProp"), pageCouleur, pageFonte}),
            c("GXPRadioButton", "{3BD22DEA-371A-4193-BF77-DE96D9154CDB}", "controle", true,
              {QStringLiteral("GXPRadioButtonProp"), pageCouleur, pageFonte}),
            c("GXPUpDown", "{2E84844B-DBA1-4171-A436-BDFA08B6B6F7}", "controle", true,
              {QStringLiteral("GXPUpDownProp")}),
            c("GTextBox", "{26B83F52-058C-43FE-B2E2-1697ACC4C287}", "controle", true,
              {QStringLiteral("GTextBoxProp"), pageCouleur, pageFonte}),
            c("GSubClasser", "{4303E0E1-993D-4DE5-8C1E-E6B6D0A8CE85}", "classe", true),
            c("cControls", "{583B22D1-8D76-4767-9C4E-BE421C90A456}", "classe", true),
            c("cMessage", "{30EAD4C6-F5CF-44FD-9255-436EEC540343}", "classe", true),
            c("cControl", "{F5BC8539-A269-46B1-AF4B-D2BBDC1CEED4}", "classe", false),
            c("cMessages", "{DFEC7EAF-204A-4E0B-BA25-C23CD7621D74}", "classe", false),
            c("GXPCmdButtonProp", "{823B9D4D-F37D-4CC6-8057-58D5545C5C68}", "page", true),
            c("GProgressProp", "{5C0007C9-E931-41EE-A4A5-FD201667358D}", "page", true),
            c("GXPCheckBoxProp", "{AAC5A651-17E0-4557-AB05-0DDC6B1AB797}", "page", true),
            c("GXPRadioButtonProp", "{900A95DA-97DB-4F2B-B846-9E0208A17B3C}", "page", true),
            c("GXPUpDownProp", "{19BF292E-A87B-4D00-9F02-327C38EC71FE}", "page", true),
            c("GTextBoxProp", "{915A9013-6795-479C-9690-9C5E6F5ACCE7}", "page", true),
        };
    }();
    return table;
}

const Classe* trouverClasse(const QString& identifiant) {
    const QString id = identifiant.trimmed();
    const QString clsid = SansAccolades(id);
    for (const Classe& c : classes())
        if (c.identifiantProg.compare(id, Qt::CaseInsensitive) == 0 ||
            SansAccolades(c.clsid) == clsid)
            return &c;
    return nullptr;
}

QWidget* create(const QString& identifiant, QWidget* parent, const SacProprietes& sac,
                const QString& nom) {
    const Classe* c = trouverClasse(identifiant);
    if (!c) return nullptr;
    QWidget* w = Nouveau(c->nom, parent);
    if (!w) return nullptr;
    Compter(w);
    if (!nom.isEmpty()) w->setObjectName(nom);
    if (auto* b = qobject_cast<GXPCmdButton*>(w)) b->ReadProperties(sac);
    if (auto* p = qobject_cast<GProgressBar*>(w)) p->ReadProperties(sac);
    return w;
}

QWidget* create(const QString& identifiant, QWidget* parent) {
    const Classe* c = trouverClasse(identifiant);
    if (!c) return nullptr;
    QWidget* w = Nouveau(c->nom, parent);
    if (!w) return nullptr;
    Compter(w);
    if (auto* b = qobject_cast<GXPCmdButton*>(w)) b->InitProperties();
    if (auto* p = qobject_cast<GProgressBar*>(w)) p->InitProperties();
    return w;
}

SacProprietes proprietes(const QWidget* controle) {
    SacProprietes sac;
    if (auto* b = qobject_cast<const GXPCmdButton*>(controle)) b->WriteProperties(sac);
    if (auto* p = qobject_cast<const GProgressBar*>(controle)) p->WriteProperties(sac);
    return sac;
}

QObject* FabriqueClasse::CreateInstance(QObject* parent) const {
    if (m_identifiantProg == QLatin1String("Kelmor.GSubClasser")) {
        auto* s = new GSubClasser(parent);
        Compter(s);
        return s;
    }
    if (parent && !parent->isWidgetType()) return nullptr;
    return create(m_identifiantProg, static_cast<QWidget*>(parent));
}

void FabriqueClasse::LockServer(bool verrouiller) const {
    if (verrouiller)
        ++g_verrous;
    else if (g_verrous > 0)
        --g_verrous;
}

int objetsVivants() {
    return g_vivants + g_verrous;
}

QString CheminRegistre() {
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Kelmor");
    return dossier + QStringLiteral("/registre.ini");
}

} // namespace Kelmor

// --- Points d'entrée ------------------------------------------------------------------------

namespace {
constexpr int S_OK_ = 0;
constexpr int S_FALSE_ = 1;
constexpr int E_INVALIDARG_ = int(0x80070057u);
constexpr int E_NOINTERFACE_ = int(0x80004002u);
constexpr int CLASS_E_CLASSNOTAVAILABLE_ = int(0x80040111u);
constexpr int SELFREG_E_CLASS_ = int(0x80040201u);

QString CheminBibliotheque() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return {};
}

QString Cle(const QString& groupe) {
    return groupe;
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) int DllRegisterServer() {
    const QString chemin = Kelmor::CheminRegistre();
    if (!QDir().mkpath(QFileInfo(chemin).absolutePath())) return SELFREG_E_CLASS_;
    QSettings reg(chemin, QSettings::IniFormat);
    const QString lib = Kelmor::BibliothequeClsid;
    const QString typelib =
        QStringLiteral("TypeLib/") + lib + QLatin1Char('/') + Kelmor::BibliothequeVersion;
    reg.setValue(typelib + QStringLiteral("/Default"), QStringLiteral("Kelmor"));
    reg.setValue(typelib + QStringLiteral("/Lcid"), 1033);
    reg.setValue(typelib + QStringLiteral("/Fichier"), CheminBibliotheque());
    for (const Kelmor::Classe& c : Kelmor::classes()) {
        const QString g = QStringLiteral("CLSID/") + c.clsid;
        reg.setValue(Cle(g + QStringLiteral("/Default")), c.identifiantProg);
        reg.setValue(g + QStringLiteral("/ProgID"), c.identifiantProg);
        reg.setValue(g + QStringLiteral("/InprocServer32"), CheminBibliotheque());
        reg.setValue(g + QStringLiteral("/ThreadingModel"), QStringLiteral("Apartment"));
        reg.setValue(g + QStringLiteral("/TypeLib"), lib);
        reg.setValue(g + QStringLiteral("/Version"), Kelmor::BibliothequeVersion);
        if (c.genre == QLatin1String("controle")) {
            reg.setValue(g + QStringLiteral("/Control"), true);
            reg.setValue(g + QStringLiteral("/PropertyPages"), c.pages);
        }
        if (!c.creable) reg.setValue(g + QStringLiteral("/NonCreable"), true);
        reg.setValue(QStringLiteral("ProgID/") + c.identifiantProg + QStringLiteral("/CLSID"),
                     c.clsid);
    }
    reg.sync();
    return reg.status() == QSettings::NoError ? S_OK_ : SELFREG_E_CLASS_;
}

__attribute__((visibility("default"))) int DllUnregisterServer() {
    const QString chemin = Kelmor::CheminRegistre();
    if (!QFileInfo::exists(chemin)) return S_OK_;
    QSettings reg(chemin, QSettings::IniFormat);
    reg.remove(QStringLiteral("TypeLib/") + Kelmor::BibliothequeClsid);
    for (const Kelmor::Classe& c : Kelmor::classes()) {
        reg.remove(QStringLiteral("CLSID/") + c.clsid);
        reg.remove(QStringLiteral("ProgID/") + c.identifiantProg);
    }
    reg.sync();
    return reg.status() == QSettings::NoError ? S_OK_ : SELFREG_E_CLASS_;
}

__attribute__((visibility("default"))) int DllGetClassObject(const char* rclsid, const char* riid,
                                                             void** ppv) {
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
    if (!id.trimmed().startsWith(QLatin1Char('{'))) return CLASS_E_CLASSNOTAVAILABLE_;
    const Kelmor::Classe* c = Kelmor::trouverClasse(id);
    if (!c || !c->creable) return CLASS_E_CLASSNOTAVAILABLE_;
    static QHash<QString, Kelmor::FabriqueClasse*> fabriques;
    auto*& f = fabriques[c->clsid];
    if (!f) f = new Kelmor::FabriqueClasse(c->identifiantProg);
    *ppv = f;
    return S_OK_;
}

__attribute__((visibility("default"))) int DllCanUnloadNow() {
    return Kelmor::objetsVivants() == 0 ? S_OK_ : S_FALSE_;
}

} // extern "C"
