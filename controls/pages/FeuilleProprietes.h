#pragma once
// Feuille de propriétés : les pages de la classe du premier contrôle choisi, en onglets, avec
// Ok, Annuler et Appliquer ; chaque page retouchée est appliquée au premier contrôle.
#include "kelmor_export.h"

#include <QDialog>
#include <memory>

class PageProprietes;

class KELMOR_EXPORT FeuilleProprietes : public QDialog {
    Q_OBJECT
public:
    explicit FeuilleProprietes(const QList<QWidget*>& selection, QWidget* parent = nullptr);
    ~FeuilleProprietes() override;

    QList<PageProprietes*> pages() const;
    // Applique les pages retouchées ; faux (et message) quand une valeur est refusée.
    bool appliquer();

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};
