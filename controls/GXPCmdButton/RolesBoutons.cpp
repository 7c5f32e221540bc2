#include "controls/GXPCmdButton/RolesBoutons.h"

#include "controls/GXPCmdButton/GXPCmdButton.h"
#include "controls/registre/Kelmor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
constexpr const char* NomObjet = "_kelmor_roles_boutons";

bool Utilisable(const GXPCmdButton* b) {
    return b && b->isVisible() && b->isEnabled();
}
} // namespace

RolesBoutons::RolesBoutons(QWidget* fenetre) : QObject(fenetre), m_fenetre(fenetre) {
    setObjectName(QLatin1String(NomObjet));
    fenetre->installEventFilter(this);
    // Différé : le focus change aussi pendant la destruction de la fenêtre, quand ses enfants sont
    // à moitié détruits ; un appel en attente est abandonné avec cet objet.
    connect(
        qApp, &QApplication::focusChanged, this, [this] { majAffichage(); }, Qt::QueuedConnection);
}

RolesBoutons* RolesBoutons::de(GXPCmdButton* bouton) {
    QWidget* fenetre = bouton->window();
    if (auto* r =
            fenetre->findChild<RolesBoutons*>(QLatin1String(NomObjet), Qt::FindDirectChildrenOnly))
        return r;
    return new RolesBoutons(fenetre);
}

void RolesBoutons::fixerDefaut(GXPCmdButton* bouton) {
    for (auto* b : m_fenetre->findChildren<GXPCmdButton*>())
        if (b != bouton && b->Default()) b->SetDefault(false);
}

void RolesBoutons::fixerAnnulation(GXPCmdButton* bouton) {
    for (auto* b : m_fenetre->findChildren<GXPCmdButton*>())
        if (b != bouton && b->Cancel()) b->SetCancel(false);
}

GXPCmdButton* RolesBoutons::boutonFocus() const {
    auto* b = qobject_cast<GXPCmdButton*>(QApplication::focusWidget());
    return b && b->window() == m_fenetre ? b : nullptr;
}

GXPCmdButton* RolesBoutons::boutonDefaut() const {
    for (auto* b : m_fenetre->findChildren<GXPCmdButton*>())
        if (b->Default()) return b;
    return nullptr;
}

GXPCmdButton* RolesBoutons::boutonAnnulation() const {
    for (auto* b : m_fenetre->findChildren<GXPCmdButton*>())
        if (b->Cancel()) return b;
    return nullptr;
}

void RolesBoutons::majAffichage() {
    // Le bouton qui a le focus s'affiche en défaut à la place du bouton par défaut.
    GXPCmdButton* affiche = boutonFocus();
    if (!affiche) affiche = boutonDefaut();
    for (auto* b : m_fenetre->findChildren<GXPCmdButton*>()) {
        const bool valeur = b == affiche;
        using Kelmor::Ambiante::DisplayAsDefault;
        if (b->property(DisplayAsDefault).toBool() == valeur) continue;
        b->setProperty(DisplayAsDefault, valeur);
        b->AmbientChanged(QLatin1String(DisplayAsDefault));
    }
}

bool RolesBoutons::eventFilter(QObject* objet, QEvent* e) {
    if (objet != m_fenetre || e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & ~Qt::KeypadModifier) return false;
    GXPCmdButton* cible = nullptr;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        cible = boutonFocus();
        if (!cible) cible = boutonDefaut();
    } else if (k->key() == Qt::Key_Escape) {
        cible = boutonAnnulation();
    }
    if (!Utilisable(cible)) return false;
    cible->AccessKeyPress();
    return true;
}
