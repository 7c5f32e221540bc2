#pragma once
// La réserve : l'instance chaude, démarrée d'avance et remplacée quand elle meurt.
#include "workbooks/uno/Soffice.h"

#include <QFuture>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
    void garder(std::shared_ptr<Instance> inst);

    std::mutex m_mutex;
    std::shared_ptr<Instance> m_prete;
    std::optional<QFuture<std::shared_ptr<Instance>>> m_demarrage;
    // Les instances arrêtées sans politesse (à la sortie) : jamais détruites, puisque la réserve
    // ne l'est pas ; leurs références UNO ne doivent pas être libérées une fois soffice parti.
    std::vector<std::shared_ptr<Instance>> m_gardees;
};

} // namespace lo
