#include "shell/Geometrie.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "base/Twips.h"
#include <QLabel>
#include <QWidget>
#include <exception>

QLabel* Etiquette(const QString& nom, const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(nom);
    return l;
}

void Placer(QWidget* w, double gauche, double haut, double largeur, double hauteur) {
    if (w) w->setGeometry(EnPixels(gauche), EnPixels(haut), EnPixels(largeur), EnPixels(hauteur));
}

void AjusterTailleExterieure(QWidget* fenetre, double largeur, double hauteur) {
    const QSize cadre = fenetre->frameGeometry().size() - fenetre->size();
    if (cadre.width() > 0 || cadre.height() > 0)
        fenetre->resize(EnPixels(largeur) - cadre.width(), EnPixels(hauteur) - cadre.height());
}

void ExecuterClic(const QString& titre, const std::function<void()>& action) {
    QString description;
    try {
        action();
        return;
    } catch (const Erreur& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    AfficherMessage(titre, Boutons::Information, description + QStringLiteral(" !"));
}
