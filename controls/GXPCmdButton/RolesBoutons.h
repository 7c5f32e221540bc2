#pragma once
// Rôle du conteneur pour les boutons d'une fenêtre : Entrée clique le bouton qui a le focus, sinon
// le bouton par défaut ; Échap clique le bouton d'annulation ; un seul bouton s'affiche en défaut.
#include <QObject>
#include <QPointer>

class GXPCmdButton;
class QWidget;

class RolesBoutons : public QObject {
    Q_OBJECT
public:
    // Celui de la fenêtre du bouton, créé au besoin.
    static RolesBoutons* de(GXPCmdButton* bouton);

    void fixerDefaut(GXPCmdButton* bouton);
    void fixerAnnulation(GXPCmdButton* bouton);
    // Recalcule quel bouton s'affiche en défaut et prévient chacun.
    void majAffichage();

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    explicit RolesBoutons(QWidget* fenetre);
    GXPCmdButton* boutonFocus() const;
    GXPCmdButton* boutonDefaut() const;
    GXPCmdButton* boutonAnnulation() const;
    QWidget* m_fenetre;
};
