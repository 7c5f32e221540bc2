#pragma once
// La boîte de message du programme : codes de messages, texte libre, titre, boutons et icône.
#include <QString>
#include <functional>

namespace Boutons {
constexpr int Ok = 0;
constexpr int OkAnnuler = 1;
constexpr int OuiNon = 4;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
} // namespace Boutons
namespace Reponse {
constexpr int Ok = 1;
constexpr int Annuler = 2;
constexpr int Oui = 6;
constexpr int Non = 7;
} // namespace Reponse

// Codes séparés par "¥" ; renvoie le bouton pressé (1 OK, 2 Annuler, 6 Oui, 7 Non).
int AfficherMessage(QString& codes, const QString& titre, int& boutons, QString& texte);
// Forme commode pour les appelants sans codes.
int AfficherMessage(const QString& titre, int boutons, const QString& texte);

// Ce qui montre vraiment la boîte : titre, texte complet, boutons et icône -> bouton pressé.
using Afficheur = std::function<int(const QString& titre, const QString& texte, int boutons)>;
// nullptr : rien n'est montré, la réponse est OK (programme sans fenêtres).
void InstallerAfficheur(Afficheur afficheur);
