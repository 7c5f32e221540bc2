#pragma once
// Clavier et souris vus comme les arguments des événements des contrôles : Shift (1 Maj, 2 Ctrl,
// 4 Alt), Button (1 gauche, 2 droit, 4 milieu), caractère d'accès d'un libellé.
#include <QChar>
#include <QString>
#include <Qt>

namespace Clavier {

qint16 EtatMaj(Qt::KeyboardModifiers m);
qint16 Boutons(Qt::MouseButtons b);
// Le caractère après le premier "&" seul ("&&" est une esperluette) ; nul sans un tel caractère.
QChar ToucheAcces(const QString& libelle);
// Le caractère qu'une frappe produit, Ctrl+lettre compris (Ctrl+V : 22) ; 0 sans caractère.
int Caractere(int cleQt, Qt::KeyboardModifiers m, const QString& texte);

} // namespace Clavier
