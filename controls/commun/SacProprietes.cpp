/*
 * Stores each property under its case-folded key, keeping the key as it was written and the value.
 * Lookups therefore match regardless of case, while cles and versVariantMap give back the written
 * spelling. Writing a value equal to its default removes the entry instead of storing it.
 */
#include "controls/commun/SacProprietes.h"

#include <QFont>

namespace {
// Case folding makes "BackColor" and "backcolor" reach the same entry.
QString Repli(const QString& cle) {
    return cle.toCaseFolded();
}

bool Egales(const QVariant& a, const QVariant& b) {
    // An invalid default never matches, so WriteProperty called without a default always stores
    // the value.
    if (!b.isValid()) return false;
    // Une police se compare sur ce que le conteneur en garde.
    if (a.metaType().id() == QMetaType::QFont && b.metaType().id() == QMetaType::QFont)
        return a.value<QFont>() == b.value<QFont>();
    return a == b;
}
} // namespace

SacProprietes::SacProprietes(const QVariantMap& valeurs) {
    // If two keys in the map fold to the same text, the one later in the map's sorted order
    // replaces the earlier.
    for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it)
        m_valeurs.insert(Repli(it.key()), {it.key(), it.value()});
}

QVariant SacProprietes::ReadProperty(const QString& cle, const QVariant& defaut) const {
    const auto it = m_valeurs.constFind(Repli(cle));
    return it == m_valeurs.cend() ? defaut : it->second;
}

void SacProprietes::WriteProperty(const QString& cle, const QVariant& valeur,
                                  const QVariant& defaut) {
    if (Egales(valeur, defaut))
        m_valeurs.remove(Repli(cle));
    else
        m_valeurs.insert(Repli(cle), {cle, valeur});
}

bool SacProprietes::contient(const QString& cle) const {
    return m_valeurs.contains(Repli(cle));
}

QStringList SacProprietes::cles() const {
    // Keys come out in the order of their folded form, not in the order they were written.
    QStringList l;
    for (const auto& v : m_valeurs)
        l << v.first;
    return l;
}

QVariantMap SacProprietes::versVariantMap() const {
    QVariantMap m;
    for (const auto& v : m_valeurs)
        m.insert(v.first, v.second);
    return m;
}
