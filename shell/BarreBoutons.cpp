#include "shell/BarreBoutons.h"
#include "base/Message.h"
#include "shell/Controles.h"
#include "shell/Ecran.h"
#include "shell/InfoBulle.h"
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace {

const QString Codes =
    QStringLiteral("99:O0:R0:P3:I1:N0:M0:E0:V0:E1:I0:D1:P0:S0:P1:S1:C0:S2:D0:R1:R2:B0:G0:H0:P2:R3:"
                   "R4:A0:A1:F0:A2");
const QString Legendes =
    QStringLiteral(
        "Rien:Ok:Recherche:Préparer:Importer:Nouveau:Modifier:Enregistrer:Valider:Envoyer:"
        "Imprimer:Détail:Propriétés:Supprimer:Précédent:") +
    QStringLiteral("Suivant:Continuer:Sélection:Démarrer:Retourner:Refuser:Budget:AideSociale:"
                   "Historique:Périodiques:") +
    QStringLiteral("Revenus:Règlements:Abandon:Annuler:Fermer:Aide");
// Ces codes font du bouton celui qu'Échap déclenche.
const QString CodesAnnulation = QStringLiteral("A0:A1:F0");

constexpr double LargeurStandard = 1150;
constexpr double HauteurStandard = 375;
constexpr double Ecart = 80;
constexpr double EcartReduit = 20;
constexpr double MargeDroite = 30;
const char* const NomBarre = "cmdBouton";

// Arrondi au plus proche, moitiés vers le pair.
double Arrondi(double valeur) {
    return std::nearbyint(valeur);
}

bool EstBoutonDeCommande(const QObject* objet) {
    return objet->inherits("QAbstractButton") ||
           QString::fromLatin1(objet->metaObject()->className())
               .contains(QStringLiteral("GXPCmdButton"));
}

QList<QWidget*> ElementsBarre(QWidget* fenetre) {
    QList<QWidget*> elements;
    const QList<QWidget*> enfants = fenetre->findChildren<QWidget*>();
    for (QWidget* enfant : enfants)
        if (enfant->objectName().compare(QLatin1String(NomBarre), Qt::CaseInsensitive) == 0 &&
            EstBoutonDeCommande(enfant))
            elements.append(enfant);
    return elements;
}

} // namespace

QString CodeBouton(int n) {
    return Codes.mid(3 * n, 2);
}

QString LegendeBouton(int n) {
    return Legendes.section(QLatin1Char(':'), n, n);
}

QWidget* cmdBouton(QWidget* fenetre, int index) {
    for (QWidget* bouton : ElementsBarre(fenetre)) {
        const QVariant i = bouton->property(ProprieteBarre::Index);
        if (i.isValid() && i.toInt() == index) return bouton;
    }
    return nullptr;
}

void PlacerBoutons(uint32_t masque, int orientation, QWidget* fenetre, uint32_t masqueDefaut) {
    if (!fenetre) return;
    const double hauteurInterne = EnTwips(fenetre->height());
    const double largeurInterne = EnTwips(fenetre->width());

    QList<int> choisis;
    int numeroDefaut = -1;
    for (int n = 0; n <= 30; ++n) {
        const uint32_t bit = uint32_t{1} << n;
        if (masque & bit) {
            choisis.append(n);
            if (masqueDefaut & bit) numeroDefaut = n;
        }
    }
    const int c = static_cast<int>(choisis.size());

    double largeur = LargeurStandard, hauteur = HauteurStandard;
    double ecartH = Ecart, ecartV = Ecart;
    const bool horizontale = orientation == Orientation::Horizontale;
    const bool verticale = orientation == Orientation::Verticale;
    const auto prevenir = [fenetre] {
        QString codes = QStringLiteral("InfBouton");
        int boutons = Boutons::Ok;
        QString texte;
        AfficherMessage(codes, fenetre->objectName(), boutons, texte);
    };
    if (c > 0 && horizontale && largeurInterne < (LargeurStandard + Ecart) * c + MargeDroite) {
        prevenir();
        ecartH = EcartReduit;
        largeur = Arrondi((largeurInterne - EcartReduit * c) / c);
    }
    if (c > 0 && verticale && hauteurInterne < (HauteurStandard + Ecart) * c) {
        prevenir();
        ecartV = EcartReduit;
        hauteur = Arrondi((hauteurInterne - EcartReduit * c) / c);
    }

    // L'ancienne barre : détruite plus tard, car on peut être appelé depuis le clic d'un de
    // ses boutons ; renommée tout de suite pour ne plus compter.
    QWidget* modele = nullptr;
    for (QWidget* bouton : ElementsBarre(fenetre)) {
        if (bouton->property(ProprieteBarre::Index).toInt() > 0) {
            bouton->hide();
            bouton->setObjectName(QString());
            bouton->deleteLater();
        } else if (!modele) {
            modele = bouton;
        }
    }
    if (!modele) {
        modele = CreerControle(Kelmor::Identifiant::GXPCmdButton, fenetre);
        if (modele) {
            modele->setObjectName(QLatin1String(NomBarre));
            modele->setProperty(ProprieteBarre::Index, 0);
        }
    }
    if (modele) {
        modele->setVisible(false);
        FixerActif(modele, false);
    }

    double haut = hauteurInterne - (hauteur + ecartV);
    double gauche = largeurInterne - (largeur + ecartH + MargeDroite);
    const int positionTab = static_cast<int>(fenetre->children().size());
    QList<QWidget*> crees;
    for (int i = 1; i <= c; ++i) {
        const int n = choisis.at(c - i);
        const QString code = CodeBouton(n);
        const QString legende = LegendeBouton(n);
        QWidget* bouton =
            CreerControle(Kelmor::Identifiant::GXPCmdButton, fenetre, ProprietesModele(modele));
        if (bouton) {
            bouton->setObjectName(QLatin1String(NomBarre));
            bouton->setProperty(ProprieteBarre::Index, i);
            FixerLegende(bouton, legende);
            bouton->setVisible(true);
            FixerActif(bouton, true);
            if (const auto bulle = InfoBulle(QStringLiteral("InfBcmd") + legende))
                bouton->setToolTip(*bulle);
            bouton->setProperty(ProprieteBarre::Tag, code);
            bouton->setGeometry(EnPixels(gauche), EnPixels(haut), EnPixels(largeur),
                                EnPixels(hauteur));
            bouton->setProperty(ProprieteBarre::TabIndex, positionTab);
            bouton->setProperty(Kelmor::Propriete::Default, n == numeroDefaut);
            bouton->setProperty(Kelmor::Propriete::Cancel, CodesAnnulation.contains(code));
            QPointer<QWidget> cible(fenetre);
            ConnecterClic(bouton, [cible, i] {
                if (cible)
                    QMetaObject::invokeMethod(cible.data(), "cmdBouton_Click", Q_ARG(int, i));
            });
            crees.prepend(bouton);
        }
        if (horizontale)
            gauche -= largeur + ecartH;
        else
            haut -= hauteur + ecartV;
    }
    // Ordre de tabulation : après les autres contrôles, dans l'ordre de lecture de la barre.
    for (qsizetype k = 1; k < crees.size(); ++k)
        QWidget::setTabOrder(crees.at(k - 1), crees.at(k));
}
