#pragma once
// Page de propriétés : ses champs sont lus sur le premier contrôle choisi, par le nom de la
// propriété, et y sont récrits à l'application, dans l'ordre de la page. Toute retouche d'un
// champ lève le drapeau Changed.
#include "kelmor_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class KELMOR_EXPORT PageProprietes : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Changed READ Changed WRITE SetChanged NOTIFY ChangedChanged)
    Q_PROPERTY(QString Caption READ Caption)

public:
    ~PageProprietes() override;

    bool Changed() const;
    void SetChanged(bool valeur);
    QString Caption() const;

    // La sélection du conteneur ; les champs sont remplis depuis le premier contrôle.
    void SetSelectedControls(const QList<QObject*>& controles);
    QList<QObject*> SelectedControls() const;
    // Récrit chaque champ sur le premier contrôle, dans l'ordre de la page. Un texte que la
    // propriété ne peut pas convertir lève ErreurKelmor ; les champs écrits avant restent.
    virtual void ApplyChanges();

signals:
    void ChangedChanged(bool valeur);

protected:
    struct Champ;
    explicit PageProprietes(const QString& titre, QWidget* parent);
    // Construction de la page : un champ par propriété, dans un cadre au besoin.
    QWidget* AjouterTexte(const char* nom, const QString& libelle, const char* propriete,
                          const char* cadre = nullptr);
    QWidget* AjouterCoche(const char* nom, const QString& libelle, const char* propriete,
                          const char* cadre = nullptr);
    QWidget* AjouterListe(const char* nom, const QString& libelle, const char* propriete,
                          const QStringList& entrees, const char* cadre = nullptr);
    void AjouterCadre(const char* nom, const QString& titre);
    QWidget* Champ_(const char* nom) const;
    // Après la lecture de la sélection (règles d'affichage des pages).
    virtual void SelectionLue() {}
    // Conversions propres à une page ; par défaut la position dans la liste, le texte, la coche.
    virtual QVariant VersPropriete(const QString& nom, const QVariant& champ) const;
    virtual QVariant VersChamp(const QString& nom, const QVariant& propriete) const;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};
