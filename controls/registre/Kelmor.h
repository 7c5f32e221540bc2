#pragma once
// Création des contrôles de Kelmor par identifiant programmatique ("Kelmor.GXPCmdButton") ou
// par identifiant de classe ("{7200BCF7-...}"), comme le ferait un conteneur.
#include "controls/commun/SacProprietes.h"
#include "kelmor_export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace Kelmor {

// Contrôle lu depuis le sac (propriétés persistées ; absentes = défauts), enfant de parent.
// nom devient le nom d'objet du contrôle (le libellé par défaut d'un bouton).
// nullptr quand l'identifiant ne désigne aucun contrôle de la bibliothèque.
KELMOR_EXPORT QWidget* create(const QString& identifiant, QWidget* parent, const SacProprietes& sac,
                              const QString& nom = QString());
// Nouveau contrôle posé (valeurs initiales, comme à la pose dans un concepteur).
KELMOR_EXPORT QWidget* create(const QString& identifiant, QWidget* parent = nullptr);

// Les propriétés persistées du contrôle (celles qui diffèrent de leur défaut).
KELMOR_EXPORT SacProprietes proprietes(const QWidget* controle);

struct Classe {
    QString nom;             // "GXPCmdButton"
    QString identifiantProg; // "Kelmor.GXPCmdButton"
    QString clsid;           // "{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}"
    QString genre;           // "controle", "classe", "page"
    bool creable;
    QStringList pages;           // pages de propriétés, dans l'ordre
    QString interfaceDefaut;     // "{6A0DB6AD-...}" (_GXPCmdButton), vide quand non publiée
    QString interfaceEvenements; // "{F1882539-...}" (__GXPCmdButton)
};
KELMOR_EXPORT const QList<Classe>& classes();
// La classe d'un identifiant programmatique ou de classe (accolades et casse indifférentes).
KELMOR_EXPORT const Classe* trouverClasse(const QString& identifiant);

inline const QString BibliothequeClsid = QStringLiteral("{4A4B76A3-E3BF-4D79-B6DF-499E2F842F9D}");
inline const QString BibliothequeVersion = QStringLiteral("9.1");

} // namespace Kelmor
