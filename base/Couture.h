#pragma once
// Une couture : ce que la composition du programme ou un test installe à la place du
// comportement par défaut (une fonction vide rend le défaut). Chaque couture est sa propre
// classe, struct X : Couture<X, T> {} ; sa valeur naît au premier usage, quel que soit l'ordre
// d'initialisation des fichiers.
#include <functional>
#include <utility>

template <class Etiquette, class T> class Couture {
public:
    static T& installee() {
        static T valeur;
        return valeur;
    }
    static void Installer(T valeur) { installee() = std::move(valeur); }
    // T fonction : l'installée, sinon defaut, appelée avec les arguments.
    template <class Defaut, class... A>
    static auto Appeler(Defaut&& defaut, A&&... a) -> decltype(installee()(a...)) {
        const T& f = installee();
        if (f) return f(std::forward<A>(a)...);
        return std::forward<Defaut>(defaut)(std::forward<A>(a)...);
    }
};
