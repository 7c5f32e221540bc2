#include "base/Message.h"
#include "base/Couture.h"
#include <QHash>

namespace {

struct AfficheurInstalle : Couture<AfficheurInstalle, Afficheur> {};

const QString crlf = QStringLiteral("\r\n");

// Messages codés, par groupe ("Err", "Ale", "Inf", "Ret") puis sous-groupe.
QString texteCode(const QString& code) {
    static const QHash<QString, QString> inf_bou = {
        {QStringLiteral("InfBouton"),
         QStringLiteral("La feuille n'est pas assez grande pour supporter les boutons en taille "
                        "standard \r\n Ils seront redimentionnés à l'affichage")},
    };
    if (code.left(3) == u"Inf" && code.mid(3, 3) == u"Bou") {
        auto it = inf_bou.constFind(code);
        if (it != inf_bou.constEnd()) return *it;
    }
    return QStringLiteral("Le message ") + code + QStringLiteral(" n'est pas répertorié");
}

} // namespace

int AfficherMessage(QString& codes, const QString& titre, int& boutons, QString& texte) {
    QString corps;
    QString dernier;
    bool unCode = false;
    while (!codes.trimmed().isEmpty()) {
        const qsizetype yen = codes.indexOf(u'¥');
        QString code;
        if (yen < 0) {
            code = codes;
            codes.clear();
        } else {
            code = codes.left(yen);
            codes.remove(0, yen + 1);
        }
        dernier = texteCode(code);
        corps += crlf + crlf + dernier;
        unCode = true;
    }

    QString invite;
    if (!texte.trimmed().isEmpty() && !dernier.trimmed().isEmpty())
        invite = corps + crlf + crlf + texte;
    else if (!texte.isEmpty() && !unCode)
        invite = texte;
    else
        invite = corps;

    return AfficheurInstalle::Appeler([](const QString&, const QString&, int) { return 1; }, titre,
                                      invite, boutons);
}

int AfficherMessage(const QString& titre, int boutons, const QString& texte) {
    QString codes, t = texte;
    return AfficherMessage(codes, titre, boutons, t);
}

void InstallerAfficheur(Afficheur a) {
    AfficheurInstalle::Installer(std::move(a));
}
