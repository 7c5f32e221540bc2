#pragma once
// La table des classes de la bibliothèque : une entrée par classe, avec son identité, sa
// fabrique et, pour un contrôle, sa persistance. Ajouter une classe, c'est ajouter une entrée.
#include "controls/registre/Kelmor.h"

#include <functional>

class QObject;

namespace Kelmor {

struct Entree {
    Classe classe;
    // Nouvelle instance, enfant de parent ; vide pour une classe que les clients ne créent pas.
    std::function<QObject*(QWidget* parent)> fabrique;
    // Contrôles seulement : valeurs initiales, lecture et écriture du sac.
    std::function<void(QWidget*)> initialiser;
    std::function<void(QWidget*, const SacProprietes&)> lire;
    std::function<void(const QWidget*, SacProprietes&)> ecrire;
};

const QList<Entree>& Table();
const Entree* TrouverEntree(const QString& identifiant);
// L'entrée de la classe de l'objet (par le nom de sa classe Qt), ou nullptr.
const Entree* EntreeDe(const QObject* objet);

} // namespace Kelmor
