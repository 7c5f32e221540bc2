#pragma once
// Création des contrôles de Kelmor par identifiant programmatique ("Kelmor.GXPCmdButton") ou
// par identifiant de classe ("{7200BCF7-...}"), comme le ferait un conteneur.
#include "controls/commun/SacProprietes.h"
#include "kelmor_export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace Kelmor {

// Contrôle lu depuis le sac (propriétés persistées ; absentes = défauts), enfant de parent.
// nom devient le nom d'objet du contrôle (le libellé par défaut d'un bouton).
// nullptr quand l'identifiant ne désigne aucun contrôle de la bibliothèque.
KELMOR_EXPORT QWidget* create(const QString& identifiant, QWidget* parent, const SacProprietes& sac,
                              const QString& nom = QString());
// Nouveau contrôle posé (valeurs initiales, comme à la pose dans un concepteur).
KELMOR_EXPORT QWidget* create(const QString& identifiant, QWidget* parent = nullptr);

// Les propriétés persistées du contrôle (celles qui diffèrent de leur défaut).
KELMOR_EXPORT SacProprietes proprietes(const QWidget* controle);

struct Classe {
    QString nom;             // "GXPCmdButton"
    QString identifiantProg; // "Kelmor.GXPCmdButton"
    QString clsid;           // "{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}"
    QString genre;           // "controle", "classe", "page"
    bool creable;
    QStringList pages;           // pages de propriétés, dans l'ordre
    QString interfaceDefaut;     // "{6A0DB6AD-...}" (_GXPCmdButton), vide quand non publiée
    QString interfaceEvenements; // "{F1882539-...}" (__GXPCmdButton)
};
KELMOR_EXPORT const QList<Classe>& classes();
// La classe d'un identifiant programmatique ou de classe (accolades et casse indifférentes).
KELMOR_EXPORT const Classe* trouverClasse(const QString& identifiant);

// Identifiants programmatiques des contrôles : un identifiant mal écrit ne compile pas.
namespace Identifiant {
inline constexpr char GXPCmdButton[] = "Kelmor.GXPCmdButton";
inline constexpr char GProgressBar[] = "Kelmor.GProgressBar";
inline constexpr char GXPCheckBox[] = "Kelmor.GXPCheckBox";
inline constexpr char GXPRadioButton[] = "Kelmor.GXPRadioButton";
inline constexpr char GXPUpDown[] = "Kelmor.GXPUpDown";
inline constexpr char GTextBox[] = "Kelmor.GTextBox";
inline constexpr const char* Controles[] = {GXPCmdButton,   GProgressBar, GXPCheckBox,
                                            GXPRadioButton, GXPUpDown,    GTextBox};
} // namespace Identifiant

// Noms des propriétés des contrôles (setProperty, property) et clés de leurs sacs : un nom mal
// écrit ne compile pas, au lieu de créer une propriété dynamique. Chaque nom n'est écrit qu'une
// fois : la constante porte le nom qu'elle vaut.
// clang-format off
#define KELMOR_PROPRIETES(X)                                                                        \
    X(Alignment) X(BackColor) X(BackStyle) X(BorderColor) X(BorderStyle) X(CanUndo) X(Cancel)      \
    X(CarInterdits) X(CarMotDePasse) X(CarPermis) X(Caption) X(Default) X(DisabledForeColor)      \
    X(Enabled) X(EnabledForeColor) X(FocusBackColor) X(FocusForeColor) X(Font) X(FontLegende)     \
    X(ForeColor) X(GradientFromColor) X(GradientToColor) X(HandPointer) X(Increment)              \
    X(LargeurLegende) X(LegendBackColor) X(LegendForeColor) X(Legende) X(MargeGauche) X(Max)      \
    X(MaxLength) X(Min) X(MontrerBordureLegende) X(MontrerFocus) X(MontrerLegende) X(MouseIcon)   \
    X(MousePointer) X(MultiLigne) X(Obligatoire) X(ObligatoireColor) X(Orientation)               \
    X(ProgressBackColor) X(ProgressBlockWidth) X(ProgressForeColor) X(ProgressRemainColor)       \
    X(Rond) X(ScrollBars) X(Scrolling) X(SelectOnFocus) X(ShowValue) X(TailleAutoLegende) X(Text) \
    X(UseGradientColors) X(Value) X(ValueForeColor) X(ValuePrefix) X(ValueSuffix) X(Visible)      \
    X(Wrap) X(hwnd)
#define KELMOR_NOM(nom) inline constexpr char nom[] = #nom;
#define KELMOR_ELEMENT(nom) nom,
namespace Propriete {
KELMOR_PROPRIETES(KELMOR_NOM)
// Tous les noms publiés.
inline constexpr const char* Toutes[] = {KELMOR_PROPRIETES(KELMOR_ELEMENT)};
} // namespace Propriete
#undef KELMOR_ELEMENT
#undef KELMOR_NOM
#undef KELMOR_PROPRIETES
// clang-format on

// Valeurs ambiantes imposées par des propriétés dynamiques : ForeColor, BackColor et UserMode sur
// un conteneur du contrôle, DisplayAsDefault sur le contrôle (bouton par défaut du conteneur).
namespace Ambiante {
inline constexpr char DisplayAsDefault[] = "DisplayAsDefault";
inline constexpr char UserMode[] = "UserMode";
inline constexpr char ForeColor[] = "ForeColor";
inline constexpr char BackColor[] = "BackColor";
} // namespace Ambiante

inline const QString BibliothequeClsid = QStringLiteral("{4A4B76A3-E3BF-4D79-B6DF-499E2F842F9D}");
inline const QString BibliothequeVersion = QStringLiteral("9.1");

} // namespace Kelmor
