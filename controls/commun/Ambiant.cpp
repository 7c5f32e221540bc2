/*
 * Builds the ambient values for a control. Font and palette colours come from its direct parent
 * widget, or from the application when there is none. ForeColor, BackColor and UserMode can be
 * overridden by a dynamic property on any ancestor, and the nearest ancestor that sets it wins.
 */
#include "controls/commun/Ambiant.h"

#include "controls/commun/MAPI.h"
#include "controls/registre/Kelmor.h"

#include <QApplication>
#include <QWidget>

namespace {
// La première valeur posée en remontant les conteneurs.
QVariant ProprieteConteneur(const QWidget* controle, const char* nom) {
    // The search starts at the parent, so a property set on the control itself is not seen. A null
    // control yields an invalid QVariant.
    for (const QWidget* w = controle ? controle->parentWidget() : nullptr; w;
         w = w->parentWidget()) {
        const QVariant v = w->property(nom);
        if (v.isValid()) return v;
    }
    return {};
}
} // namespace

Ambiant AmbiantDe(const QWidget* controle) {
    Ambiant a;
    const QWidget* parent = controle ? controle->parentWidget() : nullptr;
    a.Font = parent ? parent->font() : QApplication::font();
    const QPalette pal = parent ? parent->palette() : QApplication::palette();

    const QVariant fore = ProprieteConteneur(controle, Kelmor::Ambiante::ForeColor);
    a.ForeColor = fore.isValid() ? fore.value<quint32>()
                                 : MAPI::DepuisQColor(pal.color(QPalette::WindowText));
    const QVariant back = ProprieteConteneur(controle, Kelmor::Ambiante::BackColor);
    a.BackColor =
        back.isValid() ? back.value<quint32>() : MAPI::DepuisQColor(pal.color(QPalette::Window));
    const QVariant mode = ProprieteConteneur(controle, Kelmor::Ambiante::UserMode);
    // With no ancestor setting the property, UserMode defaults to true.
    a.UserMode = mode.isValid() ? mode.toBool() : true;

    if (controle) {
        a.DisplayName = controle->objectName();
        // An unnamed widget falls back to its meta-object class name.
        if (a.DisplayName.isEmpty())
            a.DisplayName = QString::fromLatin1(controle->metaObject()->className());
        a.DisplayAsDefault = controle->property(Kelmor::Ambiante::DisplayAsDefault).toBool();
    }
    return a;
}
