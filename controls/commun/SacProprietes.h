#pragma once
// Sac des propriétés persistées d'un contrôle : clés sans égard à la casse ; une valeur égale à
// son défaut n'est pas écrite, pour que les données du conteneur ne gardent que l'essentiel.
#include "kelmor_export.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class KELMOR_EXPORT SacProprietes {
public:
    SacProprietes() = default;
    // Un QVariantMap sert directement de sac (clés telles qu'écrites par le conteneur).
    SacProprietes(const QVariantMap& valeurs); // NOLINT(google-explicit-constructor)

    // La valeur sous la clé, ou le défaut quand la clé manque.
    QVariant ReadProperty(const QString& cle, const QVariant& defaut = QVariant()) const;
    // Écrit la valeur, ou retire la clé quand la valeur égale le défaut.
    void WriteProperty(const QString& cle, const QVariant& valeur,
                       const QVariant& defaut = QVariant());

    bool contient(const QString& cle) const;
    int nombre() const { return int(m_valeurs.size()); }
    QStringList cles() const;
    QVariantMap versVariantMap() const;

private:
    // clé repliée -> (clé telle qu'écrite, valeur)
    QMap<QString, QPair<QString, QVariant>> m_valeurs;
};
