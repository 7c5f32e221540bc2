#pragma once
// Erreurs levées par la bibliothèque vers son appelant, avec une description française.
#include <QString>
#include <stdexcept>

class ErreurKelmor : public std::runtime_error {
public:
    explicit ErreurKelmor(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString& description() const noexcept { return m_description; }

private:
    QString m_description;
};
