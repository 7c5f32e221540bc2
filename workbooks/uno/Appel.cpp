#include "workbooks/uno/Appel.h"

namespace lo {

void EchecInstance(Instance& inst, const QString& quoi) {
    const bool bloquee = inst.bloquee.load();
    inst.morte = true;
    throw Erreur(bloquee
                     ? QStringLiteral("LibreOffice ne répond plus (%1) : il a été arrêté et sera "
                                      "relancé à la prochaine action")
                           .arg(quoi)
                     : QStringLiteral("LibreOffice s'est arrêté pendant l'opération (%1) : il "
                                      "sera relancé à la prochaine action")
                           .arg(quoi));
}

} // namespace lo
