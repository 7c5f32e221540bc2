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

class KELMOR_NO_EXPORT PageCouleurs : public PageProprietes {
public:
    explicit PageCouleurs(QWidget* parent) : PageProprietes(QStringLiteral("Couleurs"), parent) {
        auto* g = new QGridLayout;
        static_cast<QBoxLayout*>(layout())->addLayout(g);
        m_liste = new QComboBox(this);
        m_liste->setObjectName(QStringLiteral("cmbProprietes"));
        m_valeur = new QLineEdit(this);
        m_valeur->setObjectName(QStringLiteral("txtValeur"));
        m_apercu = new QLabel(this);
        m_apercu->setFixedSize(40, 20);
        m_apercu->setAutoFillBackground(true);
        auto* choisir = new QPushButton(QStringLiteral("Choisir…"), this);
        choisir->setObjectName(QStringLiteral("cmdChoisir"));
        g->addWidget(new QLabel(QStringLiteral("Propriété"), this), 0, 0);
        g->addWidget(m_liste, 0, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Valeur"), this), 1, 0);
        g->addWidget(m_valeur, 1, 1);
        g->addWidget(m_apercu, 1, 2);
        g->addWidget(choisir, 2, 1);
        connect(m_liste, &QComboBox::currentIndexChanged, this, [this] { Montrer(); });
        connect(m_valeur, &QLineEdit::textEdited, this, [this](const QString& t) {
            bool ok = false;
            const quint32 v = t.trimmed().toUInt(&ok, 16);
            if (!ok) return;
            m_valeurs[m_liste->currentText().toLatin1()] = v;
            Apercu(v);
            SetChanged(true);
        });
        connect(choisir, &QPushButton::clicked, this, [this] {
            const QByteArray nom = m_liste->currentText().toLatin1();
            if (nom.isEmpty()) return;
            const QColor c = QColorDialog::getColor(MAPI::VersQColor(m_valeurs.value(nom)), this,
                                                    QStringLiteral("Couleur"));
            if (!c.isValid()) return;
            m_valeurs[nom] = MAPI::DepuisQColor(c);
            Montrer();
            SetChanged(true);
        });
    }

    void ApplyChanges() override {
        const QList<QObject*> s = SelectedControls();
        if (!s.isEmpty())
            for (auto it = m_valeurs.cbegin(); it != m_valeurs.cend(); ++it)
                s.first()->setProperty(it.key().constData(), it.value());
        SetChanged(false);
    }

protected:
    void SelectionLue() override {
        const QList<QObject*> s = SelectedControls();
        const QObject* premier = s.isEmpty() ? nullptr : s.first();
        m_valeurs.clear();
        const QSignalBlocker silence(m_liste);
        m_liste->clear();
        for (const QByteArray& nom : Proprietes(premier, true)) {
            m_valeurs.insert(nom, premier->property(nom.constData()).value<quint32>());
            m_liste->addItem(QString::fromLatin1(nom));
        }
        Montrer();
    }

private:
    void Apercu(quint32 v) {
        QPalette p = m_apercu->palette();
        p.setColor(QPalette::Window, MAPI::VersQColor(v));
        m_apercu->setPalette(p);
    }
    void Montrer() {
        const quint32 v = m_valeurs.value(m_liste->currentText().toLatin1());
        m_valeur->setText(QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper());
        Apercu(v);
    }
    QComboBox* m_liste;
    QLineEdit* m_valeur;
    QLabel* m_apercu;
    QMap<QByteArray, quint32> m_valeurs;
};

class KELMOR_NO_EXPORT PagePolices : public PageProprietes {
public:
    explicit PagePolices(QWidget* parent) : PageProprietes(QStringLiteral("Polices"), parent) {
        auto* g = new QGridLayout;
        static_cast<QBoxLayout*>(layout())->addLayout(g);
        m_liste = new QComboBox(this);
        m_liste->setObjectName(QStringLiteral("cmbProprietes"));
        m_police = new QFontComboBox(this);
        m_police->setObjectName(QStringLiteral("cmbPolice"));
        m_taille = new QSpinBox(this);
        m_taille->setObjectName(QStringLiteral("txtTaille"));
        m_taille->setRange(1, 200);
        m_gras = new QCheckBox(QStringLiteral("Gras"), this);
        m_gras->setObjectName(QStringLiteral("chkGras"));
        m_italique = new QCheckBox(QStringLiteral("Italique"), this);
        m_italique->setObjectName(QStringLiteral("chkItalique"));
        g->addWidget(new QLabel(QStringLiteral("Propriété"), this), 0, 0);
        g->addWidget(m_liste, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Police"), this), 1, 0);
        g->addWidget(m_police, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Taille"), this), 2, 0);
        g->addWidget(m_taille, 2, 1);
        g->addWidget(m_gras, 3, 1);
        g->addWidget(m_italique, 4, 1);
        connect(m_liste, &QComboBox::currentIndexChanged, this, [this] { Montrer(); });
        auto retouche = [this] {
            if (m_montre) return;
            QFont f = m_police->currentFont();
            f.setPointSize(m_taille->value());
            f.setBold(m_gras->isChecked());
            f.setItalic(m_italique->isChecked());
            m_valeurs[m_liste->currentText().toLatin1()] = f;
            SetChanged(true);
        };
        connect(m_police, &QFontComboBox::currentFontChanged, this, retouche);
        connect(m_taille, &QSpinBox::valueChanged, this, retouche);
        connect(m_gras, &QCheckBox::clicked, this, retouche);
        connect(m_italique, &QCheckBox::clicked, this, retouche);
    }

    void ApplyChanges() override {
        const QList<QObject*> s = SelectedControls();
        if (!s.isEmpty())
            for (auto it = m_valeurs.cbegin(); it != m_valeurs.cend(); ++it)
                s.first()->setProperty(it.key().constData(), it.value());
        SetChanged(false);
    }

protected:
    void SelectionLue() override {
        const QList<QObject*> s = SelectedControls();
        const QObject* premier = s.isEmpty() ? nullptr : s.first();
        m_valeurs.clear();
        const QSignalBlocker silence(m_liste);
        m_liste->clear();
        for (const QByteArray& nom : Proprietes(premier, false)) {
            m_valeurs.insert(nom, premier->property(nom.constData()).value<QFont>());
            m_liste->addItem(QString::fromLatin1(nom));
        }
        Montrer();
    }

private:
    void Montrer() {
        m_montre = true;
        const QFont f = m_valeurs.value(m_liste->currentText().toLatin1());
        m_police->setCurrentFont(f);
        m_taille->setValue(f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize());
        m_gras->setChecked(f.bold());
        m_italique->setChecked(f.italic());
        m_montre = false;
    }
    QComboBox* m_liste;
    QFontComboBox* m_police;
    QSpinBox* m_taille;
    QCheckBox* m_gras;
    QCheckBox* m_italique;
    QMap<QByteArray, QFont> m_valeurs;
    bool m_montre = false;
};

} // namespace

PageProprietes* CreerPageCouleurs(QWidget* parent) {
    return new PageCouleurs(parent);
}
PageProprietes* CreerPagePolices(QWidget* parent) {
    return new PagePolices(parent);
}
