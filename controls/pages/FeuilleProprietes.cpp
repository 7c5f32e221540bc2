/*
 * Builds a dialog with one tab per page name listed for the class of the first selected widget,
 * and hands each page the whole selection. Apply stays enabled while any page reports a change. OK
 * applies the changes and closes only if every changed page applied. A page that throws
 * ErreurKelmor is brought forward with its message, and the dialog stays open.
 */
#include "controls/pages/FeuilleProprietes.h"

#include "controls/commun/ErreurKelmor.h"
#include "controls/pages/PageProprietes.h"
#include "controls/pages/Pages.h"
#include "controls/registre/TableClasses.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

struct KELMOR_NO_EXPORT FeuilleProprietes::Prive {
    QTabWidget* onglets = nullptr;
    QList<PageProprietes*> pages;
    QPushButton* appliquer = nullptr;
};

FeuilleProprietes::FeuilleProprietes(const QList<QWidget*>& selection, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Prive>()) {
    // With an empty selection, the title carries no control name.
    QWidget* premier = selection.isEmpty() ? nullptr : selection.first();
    const Kelmor::Entree* e = Kelmor::EntreeDe(premier);
    setWindowTitle(premier ? QStringLiteral("Propriétés - ") + premier->objectName()
                           : QStringLiteral("Propriétés"));
    auto* colonne = new QVBoxLayout(this);
    d->onglets = new QTabWidget(this);
    colonne->addWidget(d->onglets);
    QList<QObject*> objets;
    for (QWidget* w : selection)
        objets << w;
    // Without a class entry, the dialog shows only its buttons.
    if (e)
        for (const QString& nom : e->classe.pages) {
            PageProprietes* page = Kelmor::CreerPage(nom, d->onglets);
            // A name for which CreerPage gives no page is skipped, so the tab count can be lower
            // than the list.
            if (!page) continue;
            page->setObjectName(nom);
            page->SetSelectedControls(objets);
            d->onglets->addTab(page, page->Caption());
            d->pages << page;
            // All pages are re-checked rather than trusting the signal's value, so clearing one
            // page leaves Apply enabled while another still has changes. The lambda reads
            // d->appliquer, which exists only after the buttons are built below.
            connect(page, &PageProprietes::ChangedChanged, this, [this] {
                bool retouche = false;
                for (PageProprietes* p : d->pages)
                    retouche = retouche || p->Changed();
                d->appliquer->setEnabled(retouche);
            });
        }
    auto* boutons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    d->appliquer = boutons->button(QDialogButtonBox::Apply);
    d->appliquer->setText(QStringLiteral("Appliquer"));
    // Pages have just been loaded and are unchanged, so there is nothing to apply yet.
    d->appliquer->setEnabled(false);
    colonne->addWidget(boutons);
    connect(d->appliquer, &QPushButton::clicked, this, [this] { appliquer(); });
    connect(boutons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog closes only when every changed page applied without error.
        if (appliquer()) accept();
    });
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

FeuilleProprietes::~FeuilleProprietes() = default;

QList<PageProprietes*> FeuilleProprietes::pages() const {
    return d->pages;
}

bool FeuilleProprietes::appliquer() {
    // Pages are applied in tab order and unchanged pages are skipped. On the first error the loop
    // stops, and pages applied before it keep their new values.
    for (PageProprietes* p : d->pages) {
        if (!p->Changed()) continue;
        try {
            p->ApplyChanges();
        } catch (const ErreurKelmor& e) {
            d->onglets->setCurrentWidget(p);
            QMessageBox::information(this, windowTitle(), e.description() + QStringLiteral(" !"));
            return false;
        }
    }
    return true;
}
