#include "workbooks/uno/Uno.h"

#include <QFileInfo>

#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include <mutex>

namespace lo {

rtl::OUString versOU(const QString& t) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(t.utf16()), t.size());
}

QString deOU(const rtl::OUString& t) {
    return QString(reinterpret_cast<const QChar*>(t.getStr()), t.getLength());
}

rtl::OUString urlDe(const QString& chemin) {
    rtl::OUString url;
    osl::FileBase::getFileURLFromSystemPath(versOU(QFileInfo(chemin).absoluteFilePath()), url);
    return url;
}

css::beans::PropertyValue propriete(const char* nom, const Any& valeur) {
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(nom);
    p.Value = valeur;
    return p;
}

Reference<css::uno::XComponentContext> contexteLocal() {
    static std::once_flag fait;
    static Reference<css::uno::XComponentContext> contexte;
    std::call_once(fait, [] {
        // Sans les types de offapi, Desktop::create plante sans exception.
        rtl::Bootstrap::set("URE_MORE_TYPES", "<file:///usr/lib/libreoffice/program/types>*");
        contexte = cppu::defaultBootstrap_InitialComponentContext(
            "file:///usr/lib/libreoffice/program/unorc");
    });
    return contexte;
}

} // namespace lo
