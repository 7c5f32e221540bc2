#pragma once
// Erreurs levées par la bibliothèque vers son appelant, avec une description française.
#include "kelmor_export.h"

#include <QString>
#include <stdexcept>

class KELMOR_EXPORT ErreurKelmor : public std::runtime_error {
public:
    explicit ErreurKelmor(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString& description() const noexcept { return m_description; }

private:
    QString m_description;
};
