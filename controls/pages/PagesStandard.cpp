// Pages standard : couleurs et polices de toutes les propriétés de ce type du contrôle.
#include "controls/commun/MAPI.h"
#include "controls/pages/PageProprietes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Les propriétés du premier contrôle dont le type convient (noms, dans l'ordre de la classe).
QList<QByteArray> Proprietes(const QObject* o, bool couleurs) {
    // Colors are writable UInt properties whose name ends in Color, and fonts are writable QFont
    // properties; e.g. BackColor as uint is kept and Caption is not. Properties come in
    // meta-object order, inherited ones first, and a null object gives an empty list.
    QList<QByteArray> l;
    if (!o) return l;
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isWritable()) continue;
        const QByteArray nom = p.name();
        if (couleurs ? p.metaType().id() == QMetaType::UInt && nom.endsWith("Color")
                     : p.metaType().id() == QMetaType::QFont)
            l << nom;
    }
    return l;
}

// Une page qui liste les propriétés d'un type du premier contrôle choisi, garde les valeurs
// retouchées de chacune et les récrit par leur nom.
template <class T> class KELMOR_NO_EXPORT PageParType : public PageProprietes {
public:
    // Builds the shared part: a grid added to the base page's layout, holding the Propriete label.
    // Each subclass then places m_liste and its own editors in that grid, and changing the chosen
    // property calls Montrer.
    PageParType(const QString& titre, bool couleurs, QWidget* parent)
        : PageProprietes(titre, parent), m_couleurs(couleurs) {
        m_grille = new QGridLayout;
        static_cast<QBoxLayout*>(layout())->addLayout(m_grille);
        m_liste = new QComboBox(this);
        m_liste->setObjectName(QStringLiteral("cmbProprietes"));
        m_grille->addWidget(new QLabel(QStringLiteral("Propriété"), this), 0, 0);
        connect(m_liste, &QComboBox::currentIndexChanged, this, [this] { Montrer(); });
    }

    // Writes every stored value, edited or not, back under its property name to the first selected
    // control only, then clears the changed flag. With nothing selected, only the flag is cleared.
    void ApplyChanges() override {
        const QList<QObject*> s = SelectedControls();
        if (!s.isEmpty())
            for (auto it = m_valeurs.cbegin(); it != m_valeurs.cend(); ++it)
                s.first()->setProperty(it.key().constData(), QVariant::fromValue(it.value()));
        SetChanged(false);
    }

protected:
    void SelectionLue() override {
        const QList<QObject*> s = SelectedControls();
        const QObject* premier = s.isEmpty() ? nullptr : s.first();
        m_valeurs.clear();
        // Blocks currentIndexChanged while the list is rebuilt, so Montrer runs once at the end
        // rather than once for each removed or added item.
        const QSignalBlocker silence(m_liste);
        m_liste->clear();
        for (const QByteArray& nom : Proprietes(premier, m_couleurs)) {
            // Values are snapshotted here; later edits change only this map until ApplyChanges.
            m_valeurs.insert(nom, premier->property(nom.constData()).template value<T>());
            m_liste->addItem(QString::fromLatin1(nom));
        }
        // With no selection or no matching property, Montrer shows a default-constructed value: 0,
        // or a default QFont.
        Montrer();
    }

    // Montre la valeur de la propriété choisie.
    virtual void Montrer() = 0;
    // Empty when the list is empty.
    QByteArray Choisie() const { return m_liste->currentText().toLatin1(); }
    // QMap::value returns T() for a name not in the map.
    T Valeur() const { return m_valeurs.value(Choisie()); }
    // Stores the edit under the chosen property and marks the page changed; nothing reaches a
    // control until ApplyChanges.
    void Retoucher(const T& v) {
        m_valeurs[Choisie()] = v;
        SetChanged(true);
    }

    QGridLayout* m_grille;
    QComboBox* m_liste;

private:
    // true selects the color filter in Proprietes, false the font filter.
    const bool m_couleurs;
    QMap<QByteArray, T> m_valeurs;
};

class KELMOR_NO_EXPORT PageCouleurs : public PageParType<quint32> {
public:
    // Color page: a hex text field, a preview swatch and a dialog button, laid out to the right of
    // and below the property list.
    explicit PageCouleurs(QWidget* parent) : PageParType(QStringLiteral("Couleurs"), true, parent) {
        m_valeur = new QLineEdit(this);
        m_valeur->setObjectName(QStringLiteral("txtValeur"));
        m_apercu = new QLabel(this);
        m_apercu->setFixedSize(40, 20);
        m_apercu->setAutoFillBackground(true);
        auto* choisir = new QPushButton(QStringLiteral("Choisir…"), this);
        choisir->setObjectName(QStringLiteral("cmdChoisir"));
        m_grille->addWidget(m_liste, 0, 1, 1, 2);
        m_grille->addWidget(new QLabel(QStringLiteral("Valeur"), this), 1, 0);
        m_grille->addWidget(m_valeur, 1, 1);
        m_grille->addWidget(m_apercu, 1, 2);
        m_grille->addWidget(choisir, 2, 1);
        connect(m_valeur, &QLineEdit::textEdited, this, [this](const QString& t) {
            bool ok = false;
            // Parsed as hexadecimal with surrounding spaces ignored, so "ff0000" gives 0xFF0000.
            // Text that does not parse, like "zz", leaves the stored value and the preview as they
            // were.
            const quint32 v = t.trimmed().toUInt(&ok, 16);
            if (!ok) return;
            Retoucher(v);
            Apercu(v);
        });
        connect(choisir, &QPushButton::clicked, this, [this] {
            // With no property listed there is nothing to edit.
            if (Choisie().isEmpty()) return;
            const QColor c =
                QColorDialog::getColor(MAPI::VersQColor(Valeur()), this, QStringLiteral("Couleur"));
            // Cancelling the dialog returns an invalid color, which leaves the value untouched.
            if (!c.isValid()) return;
            Retoucher(MAPI::DepuisQColor(c));
            // Refreshes the text field and the preview from the stored value.
            Montrer();
        });
    }

private:
    void Apercu(quint32 v) {
        QPalette p = m_apercu->palette();
        p.setColor(QPalette::Window, MAPI::VersQColor(v));
        m_apercu->setPalette(p);
    }
    void Montrer() override {
        const quint32 v = Valeur();
        // Shown as eight uppercase hex digits, zero padded, so 255 appears as 000000FF.
        m_valeur->setText(QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper());
        Apercu(v);
    }
    QLineEdit* m_valeur;
    QLabel* m_apercu;
};

class KELMOR_NO_EXPORT PagePolices : public PageParType<QFont> {
public:
    explicit PagePolices(QWidget* parent) : PageParType(QStringLiteral("Polices"), false, parent) {
        m_police = new QFontComboBox(this);
        m_police->setObjectName(QStringLiteral("cmbPolice"));
        m_taille = new QSpinBox(this);
        m_taille->setObjectName(QStringLiteral("txtTaille"));
        // Sizes outside 1..200 are clamped by the spin box when shown.
        m_taille->setRange(1, 200);
        m_gras = new QCheckBox(QStringLiteral("Gras"), this);
        m_gras->setObjectName(QStringLiteral("chkGras"));
        m_italique = new QCheckBox(QStringLiteral("Italique"), this);
        m_italique->setObjectName(QStringLiteral("chkItalique"));
        m_grille->addWidget(m_liste, 0, 1);
        m_grille->addWidget(new QLabel(QStringLiteral("Police"), this), 1, 0);
        m_grille->addWidget(m_police, 1, 1);
        m_grille->addWidget(new QLabel(QStringLiteral("Taille"), this), 2, 0);
        m_grille->addWidget(m_taille, 2, 1);
        m_grille->addWidget(m_gras, 3, 1);
        m_grille->addWidget(m_italique, 4, 1);
        // Rebuilds the font from the four editors and stores it. m_montre skips this while Montrer
        // fills the editors, because currentFontChanged and valueChanged also fire on programmatic
        // changes and would otherwise mark the page changed.
        auto retouche = [this] {
            if (m_montre) return;
            QFont f = m_police->currentFont();
            f.setPointSize(m_taille->value());
            f.setBold(m_gras->isChecked());
            f.setItalic(m_italique->isChecked());
            Retoucher(f);
        };
        connect(m_police, &QFontComboBox::currentFontChanged, this, retouche);
        connect(m_taille, &QSpinBox::valueChanged, this, retouche);
        // clicked fires only on user action, unlike toggled.
        connect(m_gras, &QCheckBox::clicked, this, retouche);
        connect(m_italique, &QCheckBox::clicked, this, retouche);
    }

private:
    void Montrer() override {
        m_montre = true;
        const QFont f = Valeur();
        m_police->setCurrentFont(f);
        // A font sized in pixels has pointSize -1, so the point size actually resolved by
        // QFontInfo is shown instead.
        m_taille->setValue(f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize());
        m_gras->setChecked(f.bold());
        m_italique->setChecked(f.italic());
        m_montre = false;
    }
    QFontComboBox* m_police;
    QSpinBox* m_taille;
    QCheckBox* m_gras;
    QCheckBox* m_italique;
    // True only while Montrer is filling the editors.
    bool m_montre = false;
};

} // namespace

PageProprietes* CreerPageCouleurs(QWidget* parent) {
    return new PageCouleurs(parent);
}
PageProprietes* CreerPagePolices(QWidget* parent) {
    return new PagePolices(parent);
}
