#include "controls/registre/TableClasses.h"

#include "controls/GProgressBar/GProgressBar.h"
#include "controls/GTextBox/GTextBox.h"
#include "controls/GXPCheckBox/GXPCheckBox.h"
#include "controls/GXPCmdButton/GXPCmdButton.h"
#include "controls/GXPRadioButton/GXPRadioButton.h"
#include "controls/GXPUpDown/GXPUpDown.h"
#include "controls/commun/GSubClasser.h"
#include "controls/pages/PageProprietes.h"
#include "controls/pages/Pages.h"

#include <QWidget>

namespace Kelmor {

namespace {

const QString PageFonte = QStringLiteral("StandardFont");
const QString PageCouleur = QStringLiteral("StandardColor");

Classe Identite(const char* nom, const char* clsid, const char* genre, bool creable,
                QStringList pages = {}, const char* iid = "", const char* iidEvenements = "") {
    return Classe{QString::fromLatin1(nom),
                  QStringLiteral("Kelmor.") + QLatin1String(nom),
                  QString::fromLatin1(clsid),
                  QString::fromLatin1(genre),
                  creable,
                  std::move(pages),
                  QString::fromLatin1(iid),
                  QString::fromLatin1(iidEvenements)};
}

template <class C>
Entree Controle(const char* nom, const char* clsid, QStringList pages, const char* iid = "",
                const char* iidEvenements = "") {
    Entree e;
    e.classe = Identite(nom, clsid, "controle", true, std::move(pages), iid, iidEvenements);
    e.fabrique = [](QWidget* parent) -> QObject* { return new C(parent); };
    e.initialiser = [](QWidget* w) { static_cast<C*>(w)->InitProperties(); };
    e.lire = [](QWidget* w, const SacProprietes& sac) { static_cast<C*>(w)->ReadProperties(sac); };
    e.ecrire = [](const QWidget* w, SacProprietes& sac) {
        static_cast<const C*>(w)->WriteProperties(sac);
    };
    return e;
}

template <class C> Entree ClasseCreable(const char* nom, const char* clsid) {
    Entree e;
    e.classe = Identite(nom, clsid, "classe", true);
    e.fabrique = [](QWidget* parent) -> QObject* { return new C(parent); };
    return e;
}

Entree ClasseInterne(const char* nom, const char* clsid) {
    Entree e;
    e.classe = Identite(nom, clsid, "classe", false);
    return e;
}

Entree Page(const char* nom, const char* clsid) {
    Entree e;
    e.classe = Identite(nom, clsid, "page", true);
    const QString page = QString::fromLatin1(nom);
    e.fabrique = [page](QWidget* parent) -> QObject* { return CreerPage(page, parent); };
    return e;
}

QString SansAccolades(QString s) {
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('{'))) s.remove(0, 1);
    if (s.endsWith(QLatin1Char('}'))) s.chop(1);
    return s.toUpper();
}

} // namespace

const QList<Entree>& Table() {
    static const QList<Entree> table = {
        Controle<GXPCmdButton>("GXPCmdButton", "{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}",
                               {QStringLiteral("GXPCmdButtonProp"), PageFonte, PageCouleur},
                               "{6A0DB6AD-DA0D-4337-A23C-B05EF547C559}",
                               "{F1882539-B58F-417C-B680-D2B9864134A2}"),
        Controle<GProgressBar>("GProgressBar", "{EB547520-DF60-4131-9D27-DB26B3978800}",
                               {QStringLiteral("GProgressProp"), PageCouleur, PageFonte},
                               "{3B99F794-CBA0-460C-9DA5-97F4E75B8987}",
                               "{B901C2C5-FF61-460D-BD3D-6E0DB326421E}"),
        Controle<GXPCheckBox>("GXPCheckBox", "{4E6F224F-ABF9-4FAE-A4E2-C1084E5C214C}",
                              {QStringLiteral("GXPCheckBoxProp"), PageCouleur, PageFonte}),
        Controle<GXPRadioButton>("GXPRadioButton", "{3BD22DEA-371A-4193-BF77-DE96D9154CDB}",
                                 {QStringLiteral("GXPRadioButtonProp"), PageCouleur, PageFonte}),
        Controle<GXPUpDown>("GXPUpDown", "{2E84844B-DBA1-4171-A436-BDFA08B6B6F7}",
                            {QStringLiteral("GXPUpDownProp")}),
        Controle<GTextBox>("GTextBox", "{26B83F52-058C-43FE-B2E2-1697ACC4C287}",
                           {QStringLiteral("GTextBoxProp"), PageCouleur, PageFonte}),
        ClasseCreable<GSubClasser>("GSubClasser", "{4303E0E1-993D-4DE5-8C1E-E6B6D0A8CE85}"),
        ClasseCreable<cControls>("cControls", "{583B22D1-8D76-4767-9C4E-BE421C90A456}"),
        ClasseCreable<cMessage>("cMessage", "{30EAD4C6-F5CF-44FD-9255-436EEC540343}"),
        ClasseInterne("cControl", "{F5BC8539-A269-46B1-AF4B-D2BBDC1CEED4}"),
        ClasseInterne("cMessages", "{DFEC7EAF-204A-4E0B-BA25-C23CD7621D74}"),
        Page("GXPCmdButtonProp", "{823B9D4D-F37D-4CC6-8057-58D5545C5C68}"),
        Page("GProgressProp", "{5C0007C9-E931-41EE-A4A5-FD201667358D}"),
        Page("GXPCheckBoxProp", "{AAC5A651-17E0-4557-AB05-0DDC6B1AB797}"),
        Page("GXPRadioButtonProp", "{900A95DA-97DB-4F2B-B846-9E0208A17B3C}"),
        Page("GXPUpDownProp", "{19BF292E-A87B-4D00-9F02-327C38EC71FE}"),
        Page("GTextBoxProp", "{915A9013-6795-479C-9690-9C5E6F5ACCE7}"),
    };
    return table;
}

const Entree* TrouverEntree(const QString& identifiant) {
    const QString id = identifiant.trimmed();
    const QString clsid = SansAccolades(id);
    for (const Entree& e : Table())
        if (e.classe.identifiantProg.compare(id, Qt::CaseInsensitive) == 0 ||
            SansAccolades(e.classe.clsid) == clsid)
            return &e;
    return nullptr;
}

const Entree* EntreeDe(const QObject* objet) {
    if (!objet) return nullptr;
    const QString nom = QString::fromLatin1(objet->metaObject()->className());
    for (const Entree& e : Table())
        if (e.classe.nom == nom) return &e;
    return nullptr;
}

} // namespace Kelmor
