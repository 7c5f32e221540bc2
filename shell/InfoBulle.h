#pragma once
// Les textes d'info-bulle, cherchés par clé dans une table intégrée.
#include <QString>
#include <optional>

// Le texte de la clé ; la clé elle-même quand aucune famille ne la concerne (3 caractères ou
// plus) ; rien quand une famille la concerne sans la contenir : pas d'info-bulle à poser.
std::optional<QString> InfoBulle(const QString& cle);
