#pragma once
// Erreurs des parties extérieures et des conversions : une description française pour l'opérateur.
#include <QString>
#include <stdexcept>

class Erreur : public std::runtime_error {
public:
    explicit Erreur(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString& description() const noexcept { return m_description; }

private:
    QString m_description;
};

// Lecture stricte d'un texte qui n'est pas un nombre.
class ErreurConversion : public Erreur {
public:
    explicit ErreurConversion(const QString& texte)
        : Erreur(QStringLiteral("Type incompatible : « %1 » n'est pas un nombre").arg(texte)) {}
};
