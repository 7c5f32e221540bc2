#pragma once
// Le début et la fin de la gestion d'une frappe, communs aux contrôles : KeyDown ou KeyUp avec le
// code de touche virtuelle et Shift, KeyPress avec le caractère. Un gestionnaire peut détruire
// le contrôle : l'annonce dit s'il vit encore.
#include "controls/commun/Clavier.h"
#include "controls/commun/MSubClasser.h"

#include <QKeyEvent>
#include <QPointer>

namespace Clavier {

// Émet signal(code, Shift) (KeyDown ou KeyUp) ; code reçoit le code tel que le gestionnaire l'a
// laissé. Faux quand le contrôle a été détruit.
template <class C>
bool Annoncer(C* controle, void (C::*signal)(qint16&, qint16&), const QKeyEvent* e, qint16& code) {
    QPointer<C> garde(controle);
    code = qint16(MSubClasser::CodeVirtuel(e->key()));
    qint16 maj = EtatMaj(e->modifiers());
    emit(controle->*signal)(code, maj);
    return !garde.isNull();
}

// KeyPress quand la frappe produit un caractère.
template <class C> void AnnoncerCaractere(C* controle, const QKeyEvent* e) {
    if (e->text().isEmpty() || e->text().at(0).unicode() >= 0x8000) return;
    qint16 ascii = qint16(e->text().at(0).unicode());
    emit controle->KeyPress(ascii);
}

} // namespace Clavier
