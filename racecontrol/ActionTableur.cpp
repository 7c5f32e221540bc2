#include "racecontrol/ActionTableur.h"
#include "base/Couture.h"
#include "base/Message.h"

namespace {
struct ServiceInstalle : Couture<ServiceInstalle, ServiceTableur> {};
ServiceTableur& service() {
    return ServiceInstalle::installee();
}
} // namespace

void InstallerServiceTableur(ServiceTableur s) {
    ServiceInstalle::Installer(std::move(s));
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

bool TableurDisponible() {
    return static_cast<bool>(service().avec);
}
