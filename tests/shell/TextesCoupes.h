#pragma once
// Les textes qu'une fenêtre montre coupés : étiquettes, cadres et boutons de Kelmor visibles dont
// le texte, dans leur propre police, dépasse la place qu'ils ont.
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

inline QStringList TextesCoupes(const QWidget* fenetre) {
    QStringList coupes;
    const auto noter = [&](const QWidget* w, const QString& texte, int besoin, int place) {
        if (besoin > place)
            coupes << QStringLiteral("%1 « %2 » : %3 px pour %4")
                          .arg(w->objectName(), texte)
                          .arg(place)
                          .arg(besoin);
    };
    for (const QWidget* w : fenetre->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(fenetre)) continue;
        const QFontMetrics m(w->font());
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
            QString texte = l->text();
            if (l->buddy()) texte.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            for (const QString& ligne : texte.split(u'\n'))
                noter(l, ligne, m.horizontalAdvance(ligne), l->contentsRect().width());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                noter(g, g->title(), m.horizontalAdvance(g->title()), g->width() - 8);
        } else if (w->metaObject()->indexOfProperty("Caption") >= 0 &&
                   w->metaObject()->indexOfSignal("Click()") >= 0) {
            QString legende = w->property("Caption").toString();
            legende.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            legende.remove(u'&');
            legende.replace(u'\x01', u'&');
            for (const QString& ligne : legende.split(u'\n'))
                noter(w, ligne, m.horizontalAdvance(ligne), w->width() - 4);
        }
    }
    return coupes;
}
