#pragma once
// Outils communs des fichiers qui parlent à soffice : textes et chemins convertis, propriétés, et
// le contexte UNO local (créé une fois pour tout le processus).
#include <QString>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace lo {

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

inline constexpr const char* DossierProgramme = "/usr/lib/libreoffice/program";

rtl::OUString versOU(const QString& t);
QString deOU(const rtl::OUString& t);
rtl::OUString urlDe(const QString& chemin);
css::beans::PropertyValue propriete(const char* nom, const Any& valeur);
Reference<css::uno::XComponentContext> contexteLocal();

} // namespace lo
