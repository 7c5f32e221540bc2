// Barre de boutons et info-bulles, sur de vraies fenêtres (plate-forme offscreen).
#include "shell/BarreBoutons.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/InfoBulle.h"
#include "tests/common/ImpressionQt.h"
#include "tests/common/Repondeur.h"
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

// Une fenêtre de dialogue minimale : elle note les clics de sa barre par code.
class FenetreEssai : public QWidget {
    Q_OBJECT
public:
    // The size is given in twips and converted with EnPixels.
    FenetreEssai(double largeurTwips, double hauteurTwips) {
        setObjectName(QStringLiteral("Frm_Essai"));
        resize(EnPixels(largeurTwips), EnPixels(hauteurTwips));
    }
    // One entry per click: the Tag (the button code) of the clicked button, or "?" when the index
    // has no button.
    QStringList clics;
public slots:
    // The slot receives an index, not a button, and looks the button up again through cmdBouton.
    void cmdBouton_Click(int Index) {
        QWidget* b = cmdBouton(this, Index);
        clics << (b ? b->property("Tag").toString() : QStringLiteral("?"));
    }
};

namespace {

// Les boutons visibles de la barre, de gauche à droite puis de haut en bas.
QList<QWidget*> Barre(QWidget* f) {
    // Collection starts at index 1 and stops at the first index with no button, so the template at
    // index 0 is never listed.
    QList<QWidget*> boutons;
    for (int i = 1; QWidget* b = cmdBouton(f, i); ++i)
        boutons << b;
    std::sort(boutons.begin(), boutons.end(), [](QWidget* a, QWidget* b) {
        return std::pair(a->x(), a->y()) < std::pair(b->x(), b->y());
    });
    return boutons;
}

QStringList Legendes(const QList<QWidget*>& boutons) {
    QStringList l;
    for (QWidget* b : boutons)
        l << Legende(b);
    return l;
}

// Each twip value is converted on its own, exactly as the tests expect the geometry to be rounded.
QRect EnPixelsRect(double gauche, double haut, double largeur, double hauteur) {
    return {EnPixels(gauche), EnPixels(haut), EnPixels(largeur), EnPixels(hauteur)};
}

// Genre n is bit n of the mask passed to PlacerBoutons. For example, the legend found for genre 7
// is "Enregistrer".
TEST(Catalogue, TrenteEtUnGenresCodesEtLegendesEnPhase) {
    EXPECT_EQ(CodeBouton(0), QStringLiteral("99"));
    EXPECT_EQ(LegendeBouton(0), QStringLiteral("Rien"));
    EXPECT_EQ(CodeBouton(7), QStringLiteral("E0"));
    EXPECT_EQ(LegendeBouton(7), QStringLiteral("Enregistrer"));
    EXPECT_EQ(CodeBouton(26), QStringLiteral("R4"));
    EXPECT_EQ(LegendeBouton(26), QStringLiteral("Règlements"));
    EXPECT_EQ(CodeBouton(30), QStringLiteral("A2"));
    EXPECT_EQ(LegendeBouton(30), QStringLiteral("Aide"));
    // Chaque genre sauf "Rien" a son info-bulle.
    for (int n = 1; n <= 30; ++n) {
        // The tooltip key is "InfBcmd" followed by the legend, so a legend that changes here also
        // needs its tooltip key to change.
        const auto bulle = InfoBulle(QStringLiteral("InfBcmd") + LegendeBouton(n));
        ASSERT_TRUE(bulle.has_value()) << n;
        EXPECT_FALSE(bulle->isEmpty()) << n;
    }
    EXPECT_FALSE(InfoBulle(QStringLiteral("InfBcmdRien")).has_value());
}

TEST(InfoBulle, CleExacteFamillesEtClesSansFamille) {
    const struct {
        const char16_t* cle;
        std::optional<QString> attendu;
    } cas[] = {
        {u"InfBcmdAide", QStringLiteral("Affiche l'aide pour cette transaction")},
        {u"InfBcmdAideSociale", QStringLiteral("Ouvre les paramètres de l'aide sociale")},
        {u"InfBcmdAnnuler", QStringLiteral("Annule le traitement")},
        {u"InfBcmdAjoutTout",
         QStringLiteral("Ajoute toutes les fiches dans la liste des fiches selectionnées.")},
        {u"InfBchkActive", QStringLiteral("Cocher la case pour activer la mise à jour")},
        {u"InfBlst3", QString()},
        {u"InfBtxtAfficheRésultat", QStringLiteral("Affiche le résultat du traitement")},
        {u"InfBtxtNom", QStringLiteral("Saisie du nom (indexé)")},
        {u"InfBEIDsMontant", QStringLiteral("Saisie du montant")},
        {u"InfMaskEdBoxTelephone", QStringLiteral("Saisie du numéro de téléphone")},
        {u"InfSSDateComboDateJuge",
         QStringLiteral("Saisir la nouvelle date d'envoi du compte au juge")},
        {u"InfBOptTraitement", QStringLiteral("Cocher cette option pour activer le traitement")},
        // Aucune famille : la clé elle-même, ou la phrase pour une clé trop courte.
        {u"Xyz123", QStringLiteral("Xyz123")},
        {u"Xyz", QStringLiteral("Xyz")},
        {u"ab", QStringLiteral("Pas d'info bulle pour cet objet")},
        {u"", QStringLiteral("Pas d'info bulle pour cet objet")},
        // Le C majuscule ne charge pas la famille "InfBcmd" : la clé revient telle quelle.
        {u"InfBCmdRetraitSel", QStringLiteral("InfBCmdRetraitSel")},
        // Une famille chargée sans la clé : pas d'info-bulle.
        {u"InfBcmdInconnu", std::nullopt},
    };
    // The key is streamed with a failed check so the failing case can be named.
    for (const auto& c : cas)
        EXPECT_EQ(InfoBulle(QString::fromUtf16(c.cle)), c.attendu)
            << QString::fromUtf16(c.cle).toStdString();
    // "InfBlst3" has a value that is empty, which is not the same as std::nullopt.
    EXPECT_TRUE(InfoBulle(QStringLiteral("InfBlst3"))->isEmpty());
}

TEST(PlacerBoutons, BarreDeLaConfigurationOkEnregistrerAnnuler) {
    Repondeur repondeur;
    FenetreEssai f(6360, 7860);
    // 0x10000082 sets bits 1, 7 and 28, which gives Ok, Enregistrer and Annuler. The default mask
    // 2 is bit 1, which is Ok.
    PlacerBoutons(0x10000082, Orientation::Horizontale, &f, 2);
    EXPECT_TRUE(repondeur.messages().isEmpty());

    const QList<QWidget*> barre = Barre(&f);
    ASSERT_EQ(barre.size(), 3);
    EXPECT_EQ(Legendes(barre), (QStringList{QStringLiteral("Ok"), QStringLiteral("Enregistrer"),
                                            QStringLiteral("Annuler")}));
    const QString bulles[] = {QStringLiteral("Valide le traitement"),
                              QStringLiteral("Enregistrer la liste dans un fichier"),
                              QStringLiteral("Annule le traitement")};
    const QString codes[] = {QStringLiteral("O0"), QStringLiteral("E0"), QStringLiteral("A1")};
    // Bord droit à 110 du bord de la fenêtre, haut à 455 au-dessus du bas.
    const double gauches[] = {2640, 3870, 5100};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(barre[k]->toolTip(), bulles[k]);
        EXPECT_EQ(barre[k]->property("Tag").toString(), codes[k]);
        EXPECT_EQ(barre[k]->geometry(), EnPixelsRect(gauches[k], 7405, 1150, 375)) << k;
        EXPECT_TRUE(Actif(barre[k]));
    }
    EXPECT_TRUE(barre[0]->property("Default").toBool());
    EXPECT_FALSE(barre[1]->property("Default").toBool());
    EXPECT_FALSE(barre[2]->property("Default").toBool());
    EXPECT_TRUE(barre[2]->property("Cancel").toBool());
    EXPECT_FALSE(barre[0]->property("Cancel").toBool());
    // Le modèle reste caché et inactif.
    QWidget* modele = cmdBouton(&f, 0);
    ASSERT_NE(modele, nullptr);
    EXPECT_FALSE(modele->isVisibleTo(&f));
    EXPECT_FALSE(Actif(modele));
}

TEST(PlacerBoutons, BarreDuChoixDesEpreuvesOkAnnuler) {
    FenetreEssai f(6000, 4000);
    PlacerBoutons(0x10000002, Orientation::Horizontale, &f, 2);
    const QList<QWidget*> barre = Barre(&f);
    EXPECT_EQ(Legendes(barre), (QStringList{QStringLiteral("Ok"), QStringLiteral("Annuler")}));
    ASSERT_EQ(barre.size(), 2);
    EXPECT_TRUE(barre[0]->property("Default").toBool());
    EXPECT_TRUE(barre[1]->property("Cancel").toBool());
}

TEST(PlacerBoutons, FenetreTropEtroitePrevientPuisRetrecit) {
    Repondeur repondeur;
    FenetreEssai f(3000, 2000);
    // The message title is the window's objectName, and its button value is 0.
    PlacerBoutons(0x10000082, Orientation::Horizontale, &f, 2);

    ASSERT_EQ(repondeur.messages().size(), 1);
    const MessageMontre& m = repondeur.messages().first();
    EXPECT_EQ(m.titre, QStringLiteral("Frm_Essai"));
    EXPECT_EQ(m.boutons, 0);
    EXPECT_TRUE(m.texte.contains(QStringLiteral("La feuille n'est pas assez grande")));

    const QList<QWidget*> barre = Barre(&f);
    ASSERT_EQ(barre.size(), 3);
    // Largeur 980, écart 20 : la barre commence 30 à gauche du bord.
    const double gauches[] = {-30, 970, 1970};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(barre[k]->geometry(), EnPixelsRect(gauches[k], 1545, 980, 375)) << k;
}

TEST(PlacerBoutons, ColonneVerticaleEtSonRetrecissement) {
    {
        Repondeur repondeur;
        FenetreEssai f(6000, 3000);
        // 0x10000002 keeps Ok and Annuler. With a default mask of 0, no button is the default.
        PlacerBoutons(0x10000002, Orientation::Verticale, &f, 0);
        EXPECT_TRUE(repondeur.messages().isEmpty());
        const QList<QWidget*> barre = Barre(&f);
        ASSERT_EQ(barre.size(), 2);
        EXPECT_EQ(Legendes(barre), (QStringList{QStringLiteral("Ok"), QStringLiteral("Annuler")}));
        // x = 6000 − 110 − 1150 = 4740. The step from 2090 to 2545 is 455, that is 375 plus a gap
        // of 80. The last button ends at 2920, which is 3000 − 80.
        EXPECT_EQ(barre[0]->geometry(), EnPixelsRect(4740, 2090, 1150, 375));
        EXPECT_EQ(barre[1]->geometry(), EnPixelsRect(4740, 2545, 1150, 375));
        EXPECT_FALSE(barre[0]->property("Default").toBool());
    }
    {
        Repondeur repondeur;
        FenetreEssai f(6000, 600);
        PlacerBoutons(0x10000002, Orientation::Verticale, &f, 0);
        EXPECT_EQ(repondeur.messages().size(), 1);
        const QList<QWidget*> barre = Barre(&f);
        ASSERT_EQ(barre.size(), 2);
        // Hauteur arrondie((600 - 40) / 2) = 280, écart 20.
        EXPECT_EQ(barre[0]->geometry(), EnPixelsRect(4740, 0, 1150, 280));
        EXPECT_EQ(barre[1]->geometry(), EnPixelsRect(4740, 300, 1150, 280));
    }
}

TEST(PlacerBoutons, DefautSeulementParmiLesChoisisLeDernierGagne) {
    FenetreEssai f(9000, 3000);
    // Ok (1), Enregistrer (7), Fermer (29) ; défaut demandé sur Ok, Enregistrer et Recherche (2).
    PlacerBoutons((1u << 1) | (1u << 7) | (1u << 29), Orientation::Horizontale, &f,
                  (1u << 1) | (1u << 2) | (1u << 7));
    const QList<QWidget*> barre = Barre(&f);
    ASSERT_EQ(barre.size(), 3);
    EXPECT_FALSE(barre[0]->property("Default").toBool());
    EXPECT_TRUE(barre[1]->property("Default").toBool());
    // Fermer becomes the cancel button, as Annuler does in the other bars.
    EXPECT_EQ(Legende(barre[2]), QStringLiteral("Fermer"));
    EXPECT_TRUE(barre[2]->property("Cancel").toBool());
}

TEST(PlacerBoutons, UnSecondAppelLaisseUneSeuleBarre) {
    FenetreEssai f(6360, 7860);
    PlacerBoutons(0x10000082, Orientation::Horizontale, &f, 2);
    PlacerBoutons(0x10000002, Orientation::Horizontale, &f, 2);
    // Deferred deletions are flushed so the old bar, if it was removed with deleteLater, is gone
    // before counting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Legendes(Barre(&f)), (QStringList{QStringLiteral("Ok"), QStringLiteral("Annuler")}));
    int visibles = 0;
    for (QWidget* w : f.findChildren<QWidget*>())
        if (w->isVisibleTo(&f) && !Legende(w).isEmpty()) ++visibles;
    EXPECT_EQ(visibles, 2);
    // L'ancienne barre est détruite, pas seulement cachée : le modèle et les deux boutons.
    int boutons = 0;
    for (QWidget* w : f.findChildren<QWidget*>())
        if (QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("GXPCmdButton"))
            ++boutons;
    EXPECT_EQ(boutons, 3);
}

TEST(PlacerBoutons, ClicsEntreeEtEchapArriventParLeCode) {
    FenetreEssai f(6360, 7860);
    PlacerBoutons(0x10000082, Orientation::Horizontale, &f, 2);
    f.show();
    const QList<QWidget*> barre = Barre(&f);
    ASSERT_EQ(barre.size(), 3);
    // A click reaches cmdBouton_Click, which records the code E0 of Enregistrer.
    CliquerControle(barre[1]);
    EXPECT_EQ(f.clics, QStringList{QStringLiteral("E0")});

    f.clics.clear();
    // Return triggers the default button (Ok) and Escape the cancel button (Annuler). The events
    // are processed so anything queued is delivered before checking.
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&f, &entree);
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f, &echap);
    QApplication::processEvents();
    EXPECT_EQ(f.clics, (QStringList{QStringLiteral("O0"), QStringLiteral("A1")}));
}

} // namespace

#include "test_barre.moc"
