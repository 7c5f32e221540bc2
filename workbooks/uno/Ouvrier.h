#pragma once
// La file de travail de soffice : un seul fil, qui vit autant que le processus. Il lance soffice
// (qui meurt avec le fil qui l'a lancé : un programme tué n'abandonne pas le sien) et fait les
// appels longs. Le fil de la boucle d'événements y poste un travail et n'en reprend le résultat
// qu'une fois complet ; pendant l'attente, une boucle locale continue de servir les événements (le
// décodeur).
#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>
#include <functional>
#include <memory>
#include <type_traits>

namespace lo {

// Met un travail au bout de la file.
void Poster(std::function<void()> travail);

// Un travail de la file ; son résultat ou son exception revient par le QFuture.
template <class F> auto Lancer(F f) -> QFuture<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto promesse = std::make_shared<QPromise<R>>();
    QFuture<R> futur = promesse->future();
    promesse->start();
    Poster([promesse, f = std::move(f)]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                f();
            else
                promesse->addResult(f());
        } catch (...) {
            promesse->setException(std::current_exception());
        }
        promesse->finish();
    });
    return futur;
}

// Attend la fin d'un travail de la file et relance son exception. Sur le fil de la boucle
// d'événements, une boucle locale sert les événements pendant l'attente.
template <class R> void Attendre(QFuture<R> futur) {
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !futur.isFinished()) {
        QEventLoop boucle;
        QFutureWatcher<R> guetteur;
        QObject::connect(&guetteur, &QFutureWatcherBase::finished, &boucle, &QEventLoop::quit);
        guetteur.setFuture(futur);
        if (!futur.isFinished()) boucle.exec();
    }
    // Le programme qui se termine fait sortir toutes les boucles : la fin s'attend alors sans
    // elles (le chien de garde borne l'attente).
    futur.waitForFinished();
}

// Un appel fait sur le fil de travail quand il vient du fil de la boucle d'événements ; sur place
// depuis un autre fil.
template <class F> auto SurOuvrier(F&& f) -> decltype(f()) {
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return f();
    auto futur = Lancer([&f] { return f(); });
    Attendre(futur);
    if constexpr (!std::is_void_v<decltype(f())>) return futur.takeResult();
}

} // namespace lo
