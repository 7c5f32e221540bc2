#pragma once
// Les contrôles de Kelmor vus de la coquille : création par identifiant et accès par noms de
// propriétés et de signaux, comme un conteneur qui ne connaît pas leurs classes. Identifiants et
// noms de propriétés sont les constantes publiées par Kelmor (Kelmor::Identifiant,
// Kelmor::Propriete).
#include "Kelmor.h"
#include <QVariantMap>
#include <functional>

class QWidget;

// Crée le contrôle d'identifiant donné (Kelmor::Identifiant::GXPCmdButton), enfant de parent, avec
// les propriétés persistées du sac. nullptr quand l'identifiant est inconnu.
QWidget* CreerControle(const QString& identifiant, QWidget* parent, const QVariantMap& sac = {});

// Un bouton de commande de Kelmor nommé, sa légende posée, la main pour pointeur ; nullptr quand
// Kelmor n'est pas chargée.
QWidget* CreerBoutonCommande(QWidget* parent, const QString& nom, const QString& legende);

// Les propriétés persistées d'un bouton modèle, pour en créer un semblable.
QVariantMap ProprietesModele(const QWidget* modele);

void FixerLegende(QWidget* bouton, const QString& legende);
QString Legende(const QWidget* bouton);
// Un bouton rendu inactif reçoit une couleur de légende inactive (DisabledForeColor) qui se lit sur
// sa face : le gris par défaut ne se lit pas sur le rouge, le vert ou le cyan des panneaux.
void FixerActif(QWidget* bouton, bool actif);
// La couleur de légende inactive lisible (contraste d'au moins 4,5:1) sur un bouton de ce fond.
quint32 EncreInactiveLisible(quint32 fond);
bool Actif(const QWidget* bouton);
// Appelle action à chaque Click du bouton.
void ConnecterClic(QWidget* bouton, std::function<void()> action);
// Déclenche le Click du bouton comme l'opérateur (touche d'accès, Entrée, Échap).
void CliquerControle(QWidget* bouton);
// Avant de détruire une fenêtre : ses contrôles, les plus profonds d'abord, pendant qu'elle est
// entière. Les avis de changement de focus qui la parcourent alors (rôles des boutons de Kelmor)
// ne tombent jamais sur une liste d'enfants à moitié vidée par la destruction de Qt.
void DetruireControles(QWidget* fenetre);
