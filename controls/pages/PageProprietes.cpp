/*
 * Base page that subclasses fill with labelled text, check and list fields, each tied by name to a
 * property of the first selected object through Qt's meta-properties. SetSelectedControls loads
 * the fields with their signals muted, runs SelectionLue, then clears Changed. User edits set
 * Changed. ApplyChanges reads the widgets back, converts text to the property's type and writes
 * each value, clearing Changed only when all writes succeed. VersChamp and VersPropriete let a
 * page reshape values in each direction.
 */
#include "controls/pages/PageProprietes.h"

#include "controls/commun/ErreurKelmor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QVBoxLayout>

// The genre decides which widget type the pointer is cast to when loading and reading back.
struct PageProprietes::Champ {
    enum Genre { Texte, Coche, Liste };
    Genre genre;
    QString nom;
    QByteArray propriete;
    QWidget* widget;
};

struct KELMOR_NO_EXPORT PageProprietes::Prive {
    QString titre;
    bool changed = false;
    QList<QPointer<QObject>> selection;
    QList<Champ> champs;
    QVBoxLayout* colonne = nullptr;
    QHash<QString, QGridLayout*> cadres;
    QGridLayout* principale = nullptr;

    // A null or unknown frame name falls back to the main grid, so fields land there if
    // AjouterCadre was not called first.
    QGridLayout* Grille(const char* cadre) const {
        return cadre ? cadres.value(QString::fromLatin1(cadre), principale) : principale;
    }
};

PageProprietes::PageProprietes(const QString& titre, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Prive>()) {
    d->titre = titre;
    d->colonne = new QVBoxLayout(this);
    d->principale = new QGridLayout;
    // The main grid is added first, so its fields sit above every frame added later.
    d->colonne->addLayout(d->principale);
}

PageProprietes::~PageProprietes() = default;

bool PageProprietes::Changed() const {
    return d->changed;
}
void PageProprietes::SetChanged(bool valeur) {
    // Emitting only on a real change means that each keystroke setting true signals just once.
    if (d->changed == valeur) return;
    d->changed = valeur;
    emit ChangedChanged(valeur);
}
QString PageProprietes::Caption() const {
    return d->titre;
}

void PageProprietes::AjouterCadre(const char* nom, const QString& titre) {
    auto* cadre = new QGroupBox(titre, this);
    cadre->setObjectName(QString::fromLatin1(nom));
    auto* grille = new QGridLayout(cadre);
    // Re-using a name replaces the grid in the hash; the earlier group box stays on the page.
    d->cadres.insert(QString::fromLatin1(nom), grille);
    d->colonne->addWidget(cadre);
}

QWidget* PageProprietes::AjouterTexte(const char* nom, const QString& libelle,
                                      const char* propriete, const char* cadre) {
    QGridLayout* g = d->Grille(cadre);
    // The field goes in a new row below those already in the grid.
    const int ligne = g->rowCount();
    auto* l = new QLabel(libelle, this);
    // "txtCaption" -> "lblCaption"
    l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(nom).mid(3));
    auto* t = new QLineEdit(this);
    t->setObjectName(QString::fromLatin1(nom));
    l->setBuddy(t);
    g->addWidget(l, ligne, 0);
    g->addWidget(t, ligne, 1);
    // textEdited fires on user typing only, not on setText, so loading does not mark the page
    // changed.
    connect(t, &QLineEdit::textEdited, this, [this] { SetChanged(true); });
    d->champs.append({Champ::Texte, QString::fromLatin1(nom), propriete, t});
    return t;
}

QWidget* PageProprietes::AjouterCoche(const char* nom, const QString& libelle,
                                      const char* propriete, const char* cadre) {
    QGridLayout* g = d->Grille(cadre);
    auto* c = new QCheckBox(libelle, this);
    c->setObjectName(QString::fromLatin1(nom));
    // The check box has no separate label and spans both grid columns.
    g->addWidget(c, g->rowCount(), 0, 1, 2);
    connect(c, &QCheckBox::clicked, this, [this] { SetChanged(true); });
    d->champs.append({Champ::Coche, QString::fromLatin1(nom), propriete, c});
    return c;
}

QWidget* PageProprietes::AjouterListe(const char* nom, const QString& libelle,
                                      const char* propriete, const QStringList& entrees,
                                      const char* cadre) {
    QGridLayout* g = d->Grille(cadre);
    const int ligne = g->rowCount();
    auto* l = new QLabel(libelle, this);
    l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(nom).mid(3));
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(nom));
    c->addItems(entrees);
    l->setBuddy(c);
    g->addWidget(l, ligne, 0);
    g->addWidget(c, ligne, 1);
    // activated fires on a user choice only, not on setCurrentIndex.
    connect(c, &QComboBox::activated, this, [this] { SetChanged(true); });
    d->champs.append({Champ::Liste, QString::fromLatin1(nom), propriete, c});
    return c;
}

QWidget* PageProprietes::Champ_(const char* nom) const {
    // Searches recursively, so fields inside frames are found too.
    return findChild<QWidget*>(QString::fromLatin1(nom));
}

QList<QObject*> PageProprietes::SelectedControls() const {
    QList<QObject*> l;
    // Controls destroyed since selection become null in their QPointer and are left out.
    for (const auto& o : d->selection)
        if (o) l << o.data();
    return l;
}

QVariant PageProprietes::VersChamp(const QString&, const QVariant& propriete) const {
    return propriete;
}

QVariant PageProprietes::VersPropriete(const QString&, const QVariant& champ) const {
    return champ;
}

void PageProprietes::SetSelectedControls(const QList<QObject*>& controles) {
    d->selection.clear();
    for (QObject* o : controles)
        d->selection.append(o);
    QObject* premier = controles.isEmpty() ? nullptr : controles.first();
    if (premier) {
        for (const Champ& c : d->champs) {
            // A missing property gives an invalid value, so the field shows empty text, is
            // unchecked, or gets index 0.
            const QVariant v = VersChamp(c.nom, premier->property(c.propriete.constData()));
            // Mutes every signal of the widget during loading, including ones a subclass may have
            // connected.
            const QSignalBlocker silence(c.widget);
            switch (c.genre) {
            case Champ::Texte: {
                QVariant t = v;
                // Les nombres à virgule s'écrivent comme la région les écrit.
                if (t.metaType().id() == QMetaType::Float || t.metaType().id() == QMetaType::Double)
                    t = QLocale().toString(t.toDouble(), 'g', 7);
                static_cast<QLineEdit*>(c.widget)->setText(t.toString());
                break;
            }
            case Champ::Coche:
                // Only bit 0 counts: true (1) and -1 check the box, while 2 leaves it unchecked.
                static_cast<QCheckBox*>(c.widget)->setChecked(v.toInt() & 1);
                break;
            case Champ::Liste:
                static_cast<QComboBox*>(c.widget)->setCurrentIndex(v.toInt());
                break;
            }
        }
    }
    // SelectionLue runs on loaded fields, and Changed is cleared afterwards, so anything it sets
    // there does not leave the page marked changed.
    SelectionLue();
    SetChanged(false);
}

namespace {
// Le texte dans le type de la propriété ; invalide quand il ne s'y convertit pas.
QVariant Convertir(const QString& texte, const QMetaProperty& p) {
    // Integers are parsed as long long and then converted to the target type. The round-trip check
    // rejects values the type can't hold unchanged, such as -1 for a UInt.
    const QMetaType t = p.metaType();
    if (p.isEnumType() || t.id() == QMetaType::Int || t.id() == QMetaType::Short ||
        t.id() == QMetaType::UInt || t.id() == QMetaType::LongLong) {
        bool ok = false;
        const qlonglong n = texte.trimmed().toLongLong(&ok);
        if (!ok) return {};
        QVariant v(n);
        // Enum values are passed as int without checking that they name an enumerator.
        if (p.isEnumType()) return QVariant(int(n));
        return v.convert(t) && v.toLongLong() == n ? v : QVariant();
    }
    if (t.id() == QMetaType::Float || t.id() == QMetaType::Double) {
        bool ok = false;
        double x = QLocale().toDouble(texte.trimmed(), &ok);
        // Text is tried in the local format first, then in the C format, so "2,5" and "2.5" are
        // both accepted under a French locale.
        if (!ok) x = QLocale::c().toDouble(texte.trimmed(), &ok);
        if (!ok) return {};
        QVariant v(x);
        v.convert(t);
        return v;
    }
    // For other types the text is passed through, and QMetaProperty::write decides.
    return texte;
}
} // namespace

void PageProprietes::ApplyChanges() {
    QObject* premier = d->selection.isEmpty() ? nullptr : d->selection.first().data();
    // With a deleted first control, nothing is written and Changed stays as it was.
    if (!premier) return;
    const QMetaObject* mo = premier->metaObject();
    for (const Champ& c : d->champs) {
        QVariant v;
        switch (c.genre) {
        case Champ::Texte:
            v = static_cast<QLineEdit*>(c.widget)->text();
            break;
        case Champ::Coche:
            v = static_cast<QCheckBox*>(c.widget)->isChecked();
            break;
        case Champ::Liste:
            v = static_cast<QComboBox*>(c.widget)->currentIndex();
            break;
        }
        v = VersPropriete(c.nom, v);
        const int index = mo->indexOfProperty(c.propriete.constData());
        // A field whose property is not declared on the object's meta-object is silently skipped.
        if (index < 0) continue;
        const QMetaProperty p = mo->property(index);
        // Only text headed for a non-string property is converted; check and list values go to
        // write as they are.
        if (v.metaType().id() == QMetaType::QString && p.metaType().id() != QMetaType::QString) {
            v = Convertir(v.toString(), p);
            if (!v.isValid()) throw ErreurKelmor(QStringLiteral("Incompatibilité de type"));
        }
        // A failed write throws with Changed still set, so the page stays marked and the fields
        // written before keep their values.
        if (!p.write(premier, v)) throw ErreurKelmor(QStringLiteral("Incompatibilité de type"));
    }
    // Reached only when every field was written.
    SetChanged(false);
}
