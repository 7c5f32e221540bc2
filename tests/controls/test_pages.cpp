// Pages de propriétés : lecture du premier contrôle choisi, drapeau de retouche, application
// par nom au premier seulement, conversions et règles d'affichage, feuille de propriétés.
#include "Kelmor.h"
#include "controls/GProgressBar/GProgressBar.h"
#include "controls/GTextBox/GTextBox.h"
#include "controls/GXPCmdButton/GXPCmdButton.h"
#include "controls/GXPRadioButton/GXPRadioButton.h"
#include "controls/commun/ErreurKelmor.h"
#include "controls/pages/FeuilleProprietes.h"
#include "controls/pages/PageProprietes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Une page de la feuille, par son nom de classe.
PageProprietes* Page(FeuilleProprietes& f, const char* nom) {
    for (PageProprietes* p : f.pages())
        if (p->objectName() == QLatin1String(nom)) return p;
    return nullptr;
}

// Searches every descendant of the page by objectName; the result is null when no child of type T
// has that name.
template <class T> T* Champ(PageProprietes* p, const char* nom) {
    return p->findChild<T*>(QString::fromLatin1(nom));
}

void Ecrire(PageProprietes* p, const char* nom, const QString& texte) {
    auto* t = Champ<QLineEdit>(p, nom);
    // Selecting everything first makes the typed text replace the old value instead of being added
    // to it.
    t->selectAll();
    QTest::keyClicks(t, texte);
    // An empty string sends no key at all, so the selected text would stay; Delete removes the
    // selection and leaves the field blank.
    if (texte.isEmpty()) QTest::keyClick(t, Qt::Key_Delete);
}

} // namespace

TEST(Pages, BoutonSeulLePremierChoisiChange) {
    QWidget f;
    auto* a = Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &f,
                             SacProprietes({{"Caption", QStringLiteral("Départ")}}));
    auto* b = Kelmor::create(QStringLiteral("Kelmor.GXPCmdButton"), &f,
                             SacProprietes({{"Caption", QStringLiteral("Arrêt")}}));
    // The sheet gets two buttons; the field checks below show that it loads its values from a, the
    // first in the list.
    FeuilleProprietes feuille({a, b});
    QStringList onglets;
    for (PageProprietes* p : feuille.pages())
        onglets << p->objectName();
    // Expected tab order: the control's own page first, then the shared font page, then the colour
    // page.
    EXPECT_EQ(onglets, QStringList({"GXPCmdButtonProp", "StandardFont", "StandardColor"}));
    PageProprietes* p = Page(feuille, "GXPCmdButtonProp");
    EXPECT_EQ(Champ<QLineEdit>(p, "txtCaption")->text(), QStringLiteral("Départ"));
    EXPECT_TRUE(Champ<QCheckBox>(p, "chkEnabled")->isChecked());
    // Changed is false right after loading and turns true on the first edit.
    EXPECT_FALSE(p->Changed());
    Ecrire(p, "txtCaption", QStringLiteral("Go"));
    EXPECT_TRUE(p->Changed());
    // HandPointer starts false on both buttons, so this click sets it to true on the page.
    QTest::mouseClick(Champ<QCheckBox>(p, "chkHandPointer"), Qt::LeftButton);
    // appliquer returns true on success and resets the page's Changed flag.
    ASSERT_TRUE(feuille.appliquer());
    EXPECT_FALSE(p->Changed());
    EXPECT_EQ(a->property("Caption").toString(), QStringLiteral("Go"));
    EXPECT_TRUE(a->property("HandPointer").toBool());
    // b keeps "Arrêt" and HandPointer false, because the edits are written only to the first
    // chosen control.
    EXPECT_EQ(b->property("Caption").toString(), QStringLiteral("Arrêt"));
    EXPECT_FALSE(b->property("HandPointer").toBool());
}

TEST(Pages, RadioOuiEnTeteDeListe) {
    QWidget f;
    auto* a = Kelmor::create(QStringLiteral("Kelmor.GXPRadioButton"), &f,
                             SacProprietes({{"Value", true}}));
    auto* b = Kelmor::create(QStringLiteral("Kelmor.GXPRadioButton"), &f, SacProprietes());
    // Only b is in the sheet; a holds Value true and has the same parent as b.
    FeuilleProprietes feuille({b});
    PageProprietes* p = Page(feuille, "GXPRadioButtonProp");
    auto* etat = Champ<QComboBox>(p, "cmbEtat");
    // b has no Value in its bag, so it shows "Non"; "Oui" is at index 0 of the list.
    EXPECT_EQ(etat->currentText(), QStringLiteral("Non"));
    etat->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, which is the user-action signal, so the
    // signal is raised by hand to make the page mark an edit.
    emit etat->activated(0);
    EXPECT_TRUE(p->Changed());
    p->ApplyChanges();
    // Writing true on b through the page clears a in the same parent.
    EXPECT_TRUE(b->property("Value").toBool());
    EXPECT_FALSE(a->property("Value").toBool()); // le choix reste exclusif
}

TEST(Pages, BarreDegradeEtConversions) {
    QWidget f;
    auto* barre = Kelmor::create(QStringLiteral("Kelmor.GProgressBar"), &f,
                                 SacProprietes({{"Max", 40.0f}, {"Orientation", 1}}));
    FeuilleProprietes feuille({barre});
    PageProprietes* p = Page(feuille, "GProgressProp");
    // The float 40.0 is shown as "40", with no decimal part.
    EXPECT_EQ(Champ<QLineEdit>(p, "txtMax")->text(), QStringLiteral("40"));
    // An Orientation of 1 is listed as "Verticale".
    EXPECT_EQ(Champ<QComboBox>(p, "cmbOrientation")->currentText(), QStringLiteral("Verticale"));
    auto* degrade = Champ<QCheckBox>(p, "chkUseGradientColors");
    EXPECT_TRUE(Champ<QComboBox>(p, "cmbScrolling")->isEnabled());
    // The text that can't be converted is typed while the field is still enabled.
    Ecrire(p, "txtProgressBlockWidth", QStringLiteral("douze"));
    // Ticking the gradient box disables both the scrolling list and the block width field.
    degrade->click();
    EXPECT_FALSE(Champ<QComboBox>(p, "cmbScrolling")->isEnabled());
    EXPECT_FALSE(Champ<QLineEdit>(p, "txtProgressBlockWidth")->isEnabled());
    Ecrire(p, "txtMin", QStringLiteral("10"));
    Ecrire(p, "txtMax", QStringLiteral("80"));
    // Un texte que la propriété ne convertit pas : l'application échoue, ce qui est écrit avant
    // (préfixe, suffixe, affichage) reste ; Max et Min, plus loin dans la page, non.
    Ecrire(p, "txtValuePrefix", QStringLiteral("Fait "));
    // The text "douze" can't be converted for ProgressBlockWidth, so ApplyChanges throws
    // ErreurKelmor.
    EXPECT_THROW(p->ApplyChanges(), ErreurKelmor);
    EXPECT_EQ(barre->property("ValuePrefix").toString(), QStringLiteral("Fait "));
    // Max keeps 40 because writing stops at the failed conversion, before Max is reached.
    EXPECT_EQ(barre->property("Max").toFloat(), 40.0f);
    // The box is unticked so the width field can be edited, then ticked again; the value 12 is
    // still written below even though its field is disabled.
    degrade->click();
    Ecrire(p, "txtProgressBlockWidth", QStringLiteral("12"));
    degrade->click();
    p->ApplyChanges();
    // After the failure the page still holds the Min and Max edits, and this apply writes them.
    EXPECT_EQ(barre->property("Max").toFloat(), 80.0f);
    EXPECT_EQ(barre->property("Min").toFloat(), 10.0f);
    EXPECT_TRUE(barre->property("UseGradientColors").toBool());
    EXPECT_EQ(barre->property("ProgressBlockWidth").toInt(), 12);
}

TEST(Pages, ZoneTexteLongueurEtLegende) {
    QWidget f;
    auto* zone =
        Kelmor::create(QStringLiteral("Kelmor.GTextBox"), &f, SacProprietes({{"MaxLength", 8}}));
    FeuilleProprietes feuille({zone});
    feuille.show();
    // Visibility below is tested with isVisibleTo(p), which judges a field relative to the page
    // and not the screen.
    PageProprietes* p = Page(feuille, "GTextBoxProp");
    // Sans légende, ses options sont cachées.
    EXPECT_FALSE(Champ<QCheckBox>(p, "chkTailleAutoLegende")->isVisibleTo(p));
    EXPECT_FALSE(Champ<QLineEdit>(p, "txtLargeurLegende")->isVisibleTo(p));
    Ecrire(p, "txtLegende", QStringLiteral("Nom"));
    EXPECT_TRUE(Champ<QCheckBox>(p, "chkTailleAutoLegende")->isVisibleTo(p));
    // Auto size starts ticked, so the width field stays hidden until it is unticked.
    EXPECT_FALSE(Champ<QLineEdit>(p, "txtLargeurLegende")->isVisibleTo(p)); // taille auto
    // Unticking auto size shows the width field and its label, and on apply it writes
    // TailleAutoLegende as false.
    Champ<QCheckBox>(p, "chkTailleAutoLegende")->click();
    EXPECT_TRUE(Champ<QLineEdit>(p, "txtLargeurLegende")->isVisibleTo(p));
    EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("lblLargeurLegende"))->isVisibleTo(p));
    // La longueur ne prend que des chiffres ; vide, elle vaut 0.
    auto* longueur = Champ<QLineEdit>(p, "txtMaxLength");
    EXPECT_EQ(longueur->text(), QStringLiteral("8"));
    longueur->selectAll();
    // The field refuses letters, so typing "1a2" leaves "12".
    QTest::keyClicks(longueur, QStringLiteral("1a2"));
    EXPECT_EQ(longueur->text(), QStringLiteral("12"));
    // The field is cleared and then applied; this writes a MaxLength of 0 instead of failing.
    Ecrire(p, "txtMaxLength", QString());
    p->ApplyChanges();
    EXPECT_EQ(zone->property("MaxLength").toInt(), 0);
    EXPECT_EQ(zone->property("Legende").toString(), QStringLiteral("Nom"));
    EXPECT_FALSE(zone->property("TailleAutoLegende").toBool());
}

TEST(Pages, PagesStandardDesCouleurs) {
    QWidget f;
    auto* radio = Kelmor::create(QStringLiteral("Kelmor.GXPRadioButton"), &f, SacProprietes());
    FeuilleProprietes feuille({radio});
    PageProprietes* p = Page(feuille, "StandardColor");
    // The colour page lists the control's colour properties by name in a combo box.
    auto* liste = Champ<QComboBox>(p, "cmbProprietes");
    QStringList noms;
    for (int i = 0; i < liste->count(); ++i)
        noms << liste->itemText(i);
    EXPECT_EQ(noms, QStringList({"BackColor", "ForeColor"}));
    // Index 1 chooses ForeColor; txtValeur then takes its value as hexadecimal text.
    liste->setCurrentIndex(1);
    Ecrire(p, "txtValeur", QStringLiteral("0000FF"));
    ASSERT_TRUE(feuille.appliquer());
    // The text "0000FF" is stored as the integer 0xFF.
    EXPECT_EQ(radio->property("ForeColor").value<quint32>(), 0xFFu);
}
