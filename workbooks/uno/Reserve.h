#pragma once
// La réserve : l'instance chaude, démarrée d'avance et remplacée quand elle meurt.
#include "workbooks/uno/Soffice.h"

#include <QFuture>

#include <memory>
#include <mutex>
#include <optional>

namespace lo {

class Reserve {
public:
    static Reserve& elle();

    void prechauffer();
    // L'instance prête ; attend son démarrage (la boucle d'événements reste servie).
    std::shared_ptr<Instance> prendre();
    // Une instance morte ou figée est arrêtée, et la suivante démarre tout de suite.
    void rendre(const std::shared_ptr<Instance>& inst);
    void arreter(bool poli = true);
    bool tient(const QString& chemin);
    pid_t pid();

private:
    void demarrerSiBesoin();

    std::mutex m_mutex;
    std::shared_ptr<Instance> m_prete;
    std::optional<QFuture<std::shared_ptr<Instance>>> m_demarrage;
};

} // namespace lo
