#include "publication/ResultatsPdf.h"
#include "timing/Programme.h"
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace {

// Colonnes imprimées : leur rang dans les lignes publiées, leur titre, leur part de la largeur.
struct ColonnePdf {
    int rang;
    const char16_t* titre;
    double part;
    Qt::Alignment alignement;
};
const ColonnePdf Colonnes[] = {
    {0, u"Place", 0.06, Qt::AlignCenter},
    {1, u"Dossard", 0.07, Qt::AlignCenter},
    {2, u"Nom du coureur", 0.175, Qt::AlignLeft | Qt::AlignVCenter},
    {3, u"Tours", 0.05, Qt::AlignCenter},
    {4, u"Temps", 0.12, Qt::AlignCenter},
    {5, u"Écart", 0.14, Qt::AlignCenter},
    {6, u"Dernier tour", 0.12, Qt::AlignCenter},
    {7, u"Meilleur tour", 0.12, Qt::AlignCenter},
    {8, u"Reste", 0.05, Qt::AlignCenter},
    {9, u"Statut", 0.095, Qt::AlignCenter},
};

QString ValeurChamp(const InstantaneCourse& c, const QString& titre) {
    for (const auto& [t, v] : c.champs)
        if (t == titre) return v;
    return {};
}

} // namespace

QString CheminResultatsPdf(const QString& classeur, const QString& nomCourse,
                           const QDateTime& quand) {
    QString nom = nomCourse.isEmpty() ? QStringLiteral("course") : nomCourse;
    for (QChar& ch : nom)
        if (ch == u'/' || ch == u'\\' || ch.isSpace()) ch = u'_';
    const QString dossier =
        classeur.isEmpty() ? QDir::currentPath() : QFileInfo(classeur).absolutePath();
    return QDir(dossier).filePath(
        QStringLiteral("%1-resultats-%2.pdf").arg(nom, quand.toString(u"yyyyMMdd-HHmmss")));
}

QString EcrireResultatsPdf(const InstantaneCourse& c, const QString& chemin,
                           const QDateTime& quand) {
    QPdfWriter pdf(chemin);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Résultats — %1").arg(c.nom));
    pdf.setCreator(QStringLiteral("Vivozorozozuv"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&pdf)) return QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(chemin);

    const QRectF page = QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
    const double mm = pdf.resolution() / 25.4;
    QFont texte(QStringLiteral("DejaVu Sans"));
    texte.setPointSizeF(8);
    QFont gras = texte;
    gras.setBold(true);
    QFont titre = gras;
    titre.setPointSizeF(18);
    QFont sousTitre = gras;
    sousTitre.setPointSizeF(13);
    const double ligne = QFontMetricsF(texte, &pdf).height() * 1.35;

    const QString titrePage =
        c.provisoire ? QStringLiteral("Résultats provisoires") : QStringLiteral("Résultats");
    const QString date = QStringLiteral("Édité le %1 à %2")
                             .arg(quand.toString(u"dd/MM/yyyy"), quand.toString(u"HH:mm"));
    QStringList infos;
    infos << QStringLiteral("Tours à faire : %1 (%2)")
                 .arg(ValeurChamp(c, QStringLiteral("A faire")), c.circuits);
    infos << QStringLiteral("Distance du premier : %1    Vitesse moyenne : %2    Meilleur tour : %3"
                            "    Durée : %4")
                 .arg(ValeurChamp(c, QStringLiteral("Distance")),
                      ValeurChamp(c, QStringLiteral("Vitesse")),
                      ValeurChamp(c, QStringLiteral("Meilleur")),
                      ValeurChamp(c, QStringLiteral("Durée")));
    const QString drapeau = ValeurChamp(c, QStringLiteral("Drapeau"));
    infos << QStringLiteral("Règle d'arrivée : %1    Drapeau : %2")
                 .arg(ValeurChamp(c, QStringLiteral("Arrivée")),
                      drapeau.isEmpty() ? QStringLiteral("pas tombé") : drapeau);
    infos << c.bilan;

    // Hauteur de l'en-tête de page : titre, course, date, informations, puis le tableau.
    const double hautTitre = QFontMetricsF(titre, &pdf).height() * 1.2;
    const double hautSous = QFontMetricsF(sousTitre, &pdf).height() * 1.3;
    const double debutTableau = hautTitre + hautSous + ligne * (1 + infos.size()) + 3 * mm;
    const double piedHauteur = ligne * 1.5;
    const int parPage =
        std::max(1, int((page.height() - debutTableau - ligne - piedHauteur) / ligne));
    const int lignes = int(c.lignes.size());
    const int pages = std::max(1, (lignes + parPage - 1) / parPage);

    for (int numeroPage = 1; numeroPage <= pages; ++numeroPage) {
        if (numeroPage > 1) pdf.newPage();
        if (c.provisoire) {
            // En travers de la page, derrière le texte.
            p.save();
            p.translate(page.center());
            p.rotate(-50);
            QFont filigrane = gras;
            filigrane.setPointSizeF(80);
            p.setFont(filigrane);
            p.setPen(QColor(215, 215, 215));
            const QRectF r(-page.height(), -page.width() / 4, 2 * page.height(), page.width() / 2);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("PROVISOIRE"));
            p.restore();
        }
        p.setPen(Qt::black);
        double y = 0;
        p.setFont(titre);
        p.drawText(QRectF(0, y, page.width(), hautTitre), Qt::AlignLeft | Qt::AlignVCenter,
                   titrePage);
        p.setFont(texte);
        p.drawText(QRectF(0, y, page.width(), hautTitre), Qt::AlignRight | Qt::AlignVCenter, date);
        y += hautTitre;
        p.setFont(sousTitre);
        p.drawText(QRectF(0, y, page.width(), hautSous), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 — %2").arg(c.nom, c.etat));
        y += hautSous;
        p.setFont(texte);
        for (const QString& info : infos) {
            p.drawText(QRectF(0, y, page.width(), ligne), Qt::AlignLeft | Qt::AlignVCenter, info);
            y += ligne;
        }
        y = debutTableau;

        // En-tête du tableau.
        p.setFont(gras);
        p.fillRect(QRectF(0, y, page.width(), ligne), QColor(205, 221, 238));
        double x = 0;
        for (const ColonnePdf& col : Colonnes) {
            const double w = col.part * page.width();
            p.drawText(QRectF(x + mm, y, w - 2 * mm, ligne), col.alignement,
                       QString::fromUtf16(col.titre));
            x += w;
        }
        y += ligne;
        p.setFont(texte);
        const int premiere = (numeroPage - 1) * parPage;
        for (int r = premiere; r < std::min(lignes, premiere + parPage); ++r) {
            if ((r - premiere) % 2 == 1)
                p.fillRect(QRectF(0, y, page.width(), ligne), QColor(242, 246, 250));
            const QStringList& l = c.lignes[size_t(r)];
            x = 0;
            for (const ColonnePdf& col : Colonnes) {
                const double w = col.part * page.width();
                const QString t = col.rang < l.size() ? l[col.rang] : QString();
                const QRectF cellule(x + mm, y, w - 2 * mm, ligne);
                p.drawText(
                    cellule, col.alignement,
                    QFontMetricsF(texte, &pdf).elidedText(t, Qt::ElideRight, cellule.width()));
                x += w;
            }
            y += ligne;
        }
        p.setPen(QColor(150, 150, 150));
        p.drawLine(QPointF(0, page.height() - piedHauteur),
                   QPointF(page.width(), page.height() - piedHauteur));
        p.setPen(Qt::black);
        const QRectF pied(0, page.height() - ligne, page.width(), ligne);
        p.drawText(pied, Qt::AlignLeft | Qt::AlignVCenter, c.nom);
        p.drawText(pied, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Page %1 / %2").arg(numeroPage).arg(pages));
    }
    if (!p.end()) return QStringLiteral("Le fichier %1 n'a pas pu être terminé.").arg(chemin);
    return {};
}

QString ResultatsPdfDeLaCourse(const Programme& prog, int n, const QDateTime& quand,
                               QString& chemin) {
    if (!CoursePubliee(prog, n)) return QStringLiteral("La course %1 n'a pas de classeur.").arg(n);
    const InstantaneCourse c = Photographier(prog, n);
    chemin = CheminResultatsPdf(prog.CheminClasseur[size_t(n)], c.nom, quand);
    return EcrireResultatsPdf(c, chemin, quand);
}
