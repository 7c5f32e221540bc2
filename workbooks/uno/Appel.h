#pragma once
// Un appel à soffice sous garde ; les pannes UNO deviennent des Erreur en français. Les appels
// longs (ouvrir, lire ou écrire un bloc, enregistrer, fermer) passent par la file de travail.
#include "base/Erreur.h"
#include "workbooks/uno/Garde.h"
#include "workbooks/uno/Ouvrier.h"
#include "workbooks/uno/Soffice.h"

#include <com/sun/star/lang/DisposedException.hpp>

#include <optional>

namespace lo {

// Une instance morte ou figée pendant l'appel : elle sera remplacée.
[[noreturn]] void EchecInstance(Instance& inst, const QString& quoi);

template <class F>
auto Appeler(Instance& inst, const QString& quoi, F&& f, bool garder = true) -> decltype(f()) {
    if (!inst.vivante()) EchecInstance(inst, quoi);
    std::optional<Garde> garde;
    if (garder) garde.emplace(inst, DelaiReponseMs());
    try {
        return f();
    } catch (const Erreur&) {
        throw;
    } catch (const css::lang::DisposedException&) {
        EchecInstance(inst, quoi);
    } catch (const css::uno::RuntimeException& e) {
        if (inst.bloquee || !inst.vivante()) EchecInstance(inst, quoi);
        throw Erreur(QStringLiteral("Erreur de LibreOffice (%1) : %2").arg(quoi, deOU(e.Message)));
    } catch (const css::uno::Exception& e) {
        if (inst.bloquee || !inst.vivante()) EchecInstance(inst, quoi);
        const QString message = deOU(e.Message).trimmed();
        throw Erreur(message.isEmpty()
                         ? QStringLiteral("Erreur de LibreOffice (%1)").arg(quoi)
                         : QStringLiteral("Erreur de LibreOffice (%1) : %2").arg(quoi, message));
    }
}

template <class F> auto AppelerLong(Instance& inst, const QString& quoi, F&& f) -> decltype(f()) {
    // La garde ne compte que le temps de soffice : pendant l'attente, la boucle peut montrer une
    // boîte de message qui attend l'opérateur, et ce n'est pas un soffice figé.
    return Appeler(
        inst, quoi,
        [&] {
            return SurOuvrier([&] {
                Garde garde(inst, DelaiReponseMs());
                return f();
            });
        },
        false);
}

} // namespace lo
