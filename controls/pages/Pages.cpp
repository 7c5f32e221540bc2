/*
 * Builds the property page of each control from its page name. CreerPage maps that name to a new
 * page. Each control page declares its fields in its constructor through the PageProprietes
 * helpers: object name, label, property name and, where given, an enclosing frame. Where one field
 * governs others, the governing widget's signal and SelectionLue both run an update method, so
 * dependent fields follow user edits and values read from the selection. PageRadio and
 * PageZoneTexte override VersChamp or VersPropriete to translate between a field value and a
 * property value, and the color and font pages come from PagesStandard.cpp.
 */
#include "controls/pages/Pages.h"

#include "controls/pages/PageProprietes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

// Les pages propres aux contrôles ; les pages standard (couleurs, polices) sont à côté.
PageProprietes* CreerPageCouleurs(QWidget* parent);
// Both are defined at global scope in PagesStandard.cpp, not inside Kelmor, so they are declared
// outside the namespace as well.
PageProprietes* CreerPagePolices(QWidget* parent);

namespace {

// Page of the button: caption, enabled state and hand pointer, all placed on the page itself since
// no frame name is passed.
class KELMOR_NO_EXPORT PageBouton : public PageProprietes {
public:
    explicit PageBouton(QWidget* parent) : PageProprietes(QStringLiteral("Général"), parent) {
        AjouterTexte("txtCaption", QStringLiteral("Libellé"), "Caption");
        AjouterCoche("chkEnabled", QStringLiteral("Enabled"), "Enabled");
        AjouterCoche("chkHandPointer", QStringLiteral("Pointeur \"Main\""), "HandPointer");
    }
};

// Page of the progress bar: the two frames are created first, then each field names its frame as
// its last argument.
class KELMOR_NO_EXPORT PageBarre : public PageProprietes {
public:
    explicit PageBarre(QWidget* parent) : PageProprietes(QStringLiteral("Général"), parent) {
        AjouterCadre("fraTexte", QStringLiteral("Texte"));
        AjouterCadre("fraBarre", QStringLiteral("Barre"));
        AjouterTexte("txtValuePrefix", QStringLiteral("Texte avant la valeur"), "ValuePrefix",
                     "fraTexte");
        AjouterTexte("txtValueSuffix", QStringLiteral("Texte après la valeur"), "ValueSuffix",
                     "fraTexte");
        AjouterCoche("chkShowValue", QStringLiteral("Montrer la valeur"), "ShowValue", "fraTexte");
        AjouterTexte("txtProgressBlockWidth", QStringLiteral("Largeur des pavés"),
                     "ProgressBlockWidth", "fraBarre");
        AjouterTexte("txtMax", QStringLiteral("Valeur finale"), "Max", "fraBarre");
        AjouterTexte("txtMin", QStringLiteral("Valeur initiale"), "Min", "fraBarre");
        // Kept so its toggled signal can drive MajDegrade below.
        auto* degrade = static_cast<QCheckBox*>(
            AjouterCoche("chkUseGradientColors", QStringLiteral("Utiliser le gradient de couleur"),
                         "UseGradientColors", "fraBarre"));
        AjouterListe("cmbScrolling", QStringLiteral("Apparence"), "Scrolling",
                     {QStringLiteral("Standard"), QStringLiteral("Lisse")}, "fraBarre");
        AjouterListe("cmbOrientation", QStringLiteral("Orientation"), "Orientation",
                     {QStringLiteral("Horizontale"), QStringLiteral("Verticale")}, "fraBarre");
        AjouterListe("cmbBordure", QStringLiteral("Bordure"), "BorderStyle",
                     {QStringLiteral("Sans"), QStringLiteral("Avec")}, "fraBarre");
        connect(degrade, &QCheckBox::toggled, this, [this] { MajDegrade(); });
    }

protected:
    // Re-applied after each read of the selection so the enabled state matches the loaded
    // UseGradientColors value, not only later clicks.
    void SelectionLue() override { MajDegrade(); }

private:
    // Le dégradé remplace les pavés : apparence et largeur n'ont plus cours.
    void MajDegrade() {
        // Example: with the box checked, Apparence and Largeur des pavés are greyed out;
        // unchecking it enables both again.
        const bool degrade = static_cast<QCheckBox*>(Champ_("chkUseGradientColors"))->isChecked();
        Champ_("cmbScrolling")->setEnabled(!degrade);
        Champ_("txtProgressBlockWidth")->setEnabled(!degrade);
    }
};

// Page of the checkbox, whose checked state is edited through a two-item list bound to Value.
class KELMOR_NO_EXPORT PageCase : public PageProprietes {
public:
    explicit PageCase(QWidget* parent) : PageProprietes(QStringLiteral("Général"), parent) {
        AjouterTexte("txtCaption", QStringLiteral("Libellé"), "Caption");
        AjouterCoche("chkEnabled", QStringLiteral("Enabled"), "Enabled");
        AjouterListe("cmbEtat", QStringLiteral("Etat"), "Value",
                     {QStringLiteral("Non Coché"), QStringLiteral("Coché")});
        AjouterListe("cmbBackStyle", QStringLiteral("Arrière plan"), "BackStyle",
                     {QStringLiteral("Transparent"), QStringLiteral("Opaque")});
        AjouterListe("cmbAlignment", QStringLiteral("Alignement"), "Alignment",
                     {QStringLiteral("Gauche"), QStringLiteral("Droite")});
    }
};

// Page of the option button, whose selected state is a list whose order runs opposite to
// false/true.
class KELMOR_NO_EXPORT PageRadio : public PageProprietes {
public:
    explicit PageRadio(QWidget* parent) : PageProprietes(QStringLiteral("Général"), parent) {
        AjouterTexte("txtCaption", QStringLiteral("Libellé"), "Caption");
        AjouterCoche("radEnabled", QStringLiteral("Enabled"), "Enabled");
        AjouterListe("cmbEtat", QStringLiteral("Sélectionné"), "Value",
                     {QStringLiteral("Oui"), QStringLiteral("Non")});
    }

protected:
    // "Oui", en tête de liste, vaut vrai.
    QVariant VersChamp(const QString& nom, const QVariant& v) const override {
        // Property to field: true becomes index 0 (Oui) and false becomes index 1 (Non); every
        // other field passes through unchanged.
        return nom == QLatin1String("cmbEtat") ? QVariant(v.toBool() ? 0 : 1) : v;
    }
    QVariant VersPropriete(const QString& nom, const QVariant& v) const override {
        // Field to property, the reverse mapping: index 0 gives true and 1 gives false, so the two
        // conversions round-trip.
        return nom == QLatin1String("cmbEtat") ? QVariant(v.toInt() == 0) : v;
    }
};

// Page of the up-down control: increment, bounds and current value are plain text fields, and Wrap
// offers four choices in the order Both, Min, Max, WithOut.
class KELMOR_NO_EXPORT PageDoubleFleche : public PageProprietes {
public:
    explicit PageDoubleFleche(QWidget* parent) : PageProprietes(QStringLiteral("Général"), parent) {
        AjouterTexte("txtIncrement", QStringLiteral("Increment"), "Increment");
        AjouterCoche("chkEnabled", QStringLiteral("Enabled"), "Enabled");
        AjouterTexte("txtMin", QStringLiteral("Min"), "Min");
        AjouterTexte("txtMax", QStringLiteral("Max"), "Max");
        AjouterTexte("txtValue", QStringLiteral("Valeur"), "Value");
        AjouterListe("cmbOrientation", QStringLiteral("Orientation"), "Orientation",
                     {QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
        AjouterListe("cmbWrap", QStringLiteral("Wrap"), "Wrap",
                     {QStringLiteral("Both"), QStringLiteral("Min"), QStringLiteral("Max"),
                      QStringLiteral("WithOut")});
    }
};

// Page of the text box, with two frames: character rules (length, forbidden, password, allowed)
// and caption options. The other fields sit on the page itself.
class KELMOR_NO_EXPORT PageZoneTexte : public PageProprietes {
public:
    explicit PageZoneTexte(QWidget* parent) : PageProprietes(QStringLiteral("Général"), parent) {
        AjouterCadre("fraCaracteres", QStringLiteral("Caractères"));
        AjouterCadre("fraLegende", QStringLiteral("Légende"));
        AjouterCoche("chkEnabled", QStringLiteral("Enabled"), "Enabled");
        AjouterCoche("chkMontrerBordureLegende", QStringLiteral("Montrer la bordure"),
                     "MontrerBordureLegende", "fraLegende");
        AjouterCoche("chkMontrerFocus", QStringLiteral("Montrer le focus"), "MontrerFocus");
        AjouterCoche("chkMultiligne", QStringLiteral("Multiligne"), "MultiLigne");
        AjouterCoche("chkRond", QStringLiteral("Rond"), "Rond");
        AjouterCoche("chkObligatoire", QStringLiteral("Obligatoire"), "Obligatoire");
        AjouterCoche("chkSelectOnFocus", QStringLiteral("Sélection sur focus"), "SelectOnFocus");
        auto* auto_ = static_cast<QCheckBox*>(AjouterCoche("chkTailleAutoLegende",
                                                           QStringLiteral("Taille automatique"),
                                                           "TailleAutoLegende", "fraLegende"));
        AjouterListe(
            "cmbAlignment", QStringLiteral("Alignement"), "Alignment",
            {QStringLiteral("Gauche"), QStringLiteral("Droite"), QStringLiteral("Centrer")});
        AjouterListe("cmbScrollbars", QStringLiteral("Barre de défilement"), "ScrollBars",
                     {QStringLiteral("Aucune"), QStringLiteral("Horizontale"),
                      QStringLiteral("Verticale"), QStringLiteral("Les deux")});
        AjouterTexte("txtMaxLength", QStringLiteral("TailleMax"), "MaxLength", "fraCaracteres");
        AjouterTexte("txtCarInterdits", QStringLiteral("Interdits"), "CarInterdits",
                     "fraCaracteres");
        AjouterTexte("txtCarMotDePasse", QStringLiteral("Mots de passe"), "CarMotDePasse",
                     "fraCaracteres");
        AjouterTexte("txtCarPermis", QStringLiteral("Autorisés"), "CarPermis", "fraCaracteres");
        AjouterTexte("txtLargeurLegende", QStringLiteral("Largeur"), "LargeurLegende",
                     "fraLegende");
        auto* legende = static_cast<QLineEdit*>(
            AjouterTexte("txtLegende", QStringLiteral("Texte"), "Legende", "fraLegende"));
        AjouterTexte("txtMargeGauche", QStringLiteral("Taille de la marge de gauche"),
                     "MargeGauche");
        // The filter in eventFilter below limits what can be typed into the maximum length field.
        Champ_("txtMaxLength")->installEventFilter(this);
        // Both the caption text and the auto-size box change which caption fields are shown.
        connect(legende, &QLineEdit::textChanged, this, [this] { MajLegende(); });
        connect(auto_, &QCheckBox::toggled, this, [this] { MajLegende(); });
    }

protected:
    // Recomputed after each read of the selection so visibility matches the loaded caption and
    // auto-size values.
    void SelectionLue() override { MajLegende(); }

    // Only txtMaxLength is translated: an empty field is written as 0, while "12" passes on
    // unchanged, as do all other fields.
    QVariant VersPropriete(const QString& nom, const QVariant& v) const override {
        // Un champ vide : pas de limite.
        if (nom == QLatin1String("txtMaxLength") && v.toString().isEmpty()) return 0;
        return v;
    }

    bool eventFilter(QObject* objet, QEvent* e) override {
        // La longueur maximale ne prend que des chiffres ; toute autre touche est perdue.
        if (objet == Champ_("txtMaxLength") && e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            // Example: typing a is swallowed and 5 gets through. Backspace and the arrow keys
            // carry no printable text, so they still reach the field.
            if (!t.isEmpty() && t.at(0).isPrint() && !QStringLiteral("0123456789").contains(t))
                return true;
        }
        // Every other object and event type goes through the base filter.
        return PageProprietes::eventFilter(objet, e);
    }

private:
    // Sans légende, ses options se cachent ; la largeur ne se voit que sans taille automatique.
    void MajLegende() {
        // Example: with caption "Nom" and auto-size unchecked, all four widgets show. Checking
        // auto-size hides the width and its label, and an empty caption hides all four.
        const bool legende = !static_cast<QLineEdit*>(Champ_("txtLegende"))->text().isEmpty();
        const bool autoTaille =
            static_cast<QCheckBox*>(Champ_("chkTailleAutoLegende"))->isChecked();
        Champ_("chkMontrerBordureLegende")->setVisible(legende);
        Champ_("chkTailleAutoLegende")->setVisible(legende);
        Champ_("txtLargeurLegende")->setVisible(legende && !autoTaille);
        // The width field's label is hidden together with it, looked up by its own object name.
        Champ_("lblLargeurLegende")->setVisible(legende && !autoTaille);
    }
};

} // namespace

namespace Kelmor {

// Returns a new page parented to parent, or nullptr for an unknown name. Names are compared
// exactly, case included, and with no parent the caller owns the page.
PageProprietes* CreerPage(const QString& nom, QWidget* parent) {
    if (nom == QLatin1String("GXPCmdButtonProp")) return new PageBouton(parent);
    if (nom == QLatin1String("GProgressProp")) return new PageBarre(parent);
    if (nom == QLatin1String("GXPCheckBoxProp")) return new PageCase(parent);
    if (nom == QLatin1String("GXPRadioButtonProp")) return new PageRadio(parent);
    if (nom == QLatin1String("GXPUpDownProp")) return new PageDoubleFleche(parent);
    if (nom == QLatin1String("GTextBoxProp")) return new PageZoneTexte(parent);
    if (nom == QLatin1String("StandardColor")) return CreerPageCouleurs(parent);
    if (nom == QLatin1String("StandardFont")) return CreerPagePolices(parent);
    return nullptr;
}

} // namespace Kelmor
