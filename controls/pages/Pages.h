#pragma once
// Les pages de la bibliothèque par leur nom ("GXPCheckBoxProp", "StandardColor"...).
#include <QString>

class PageProprietes;
class QWidget;

namespace Kelmor {
// nullptr pour un nom inconnu.
PageProprietes* CreerPage(const QString& nom, QWidget* parent = nullptr);
} // namespace Kelmor
