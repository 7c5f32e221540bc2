#include "racecontrol/ActionTableur.h"
#include "base/Message.h"

namespace {
ServiceTableur& service() {
    static ServiceTableur s;
    return s;
}
} // namespace

void InstallerServiceTableur(ServiceTableur s) {
    service() = std::move(s);
}

bool ActionTableur(const OperationTableur& operation) {
    if (!service().avec) {
        AfficherMessage(QStringLiteral("Vivozorozozuv"), Boutons::Ok + Boutons::Information,
                        QStringLiteral("Aucun tableur n'est disponible !"));
        return false;
    }
    return service().avec(operation);
}

bool ClasseurEnAction(const QString& chemin) {
    return service().enTraitement && service().enTraitement(chemin);
}
