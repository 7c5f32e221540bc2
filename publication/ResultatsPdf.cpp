#include "publication/ResultatsPdf.h"
#include "publication/CodeQr.h"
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

// Colonnes imprimées : leur rang dans les lignes publiées, leur titre et leur alignement. Chacune
// prend la largeur de son texte le plus long (titre compris) ; le nom prend le reste.
struct ColonnePdf {
    int rang; // RangEnPlus : la colonne de plus de la course
    const char16_t* titre;
    Qt::Alignment alignement;
};
constexpr int RangEnPlus = -1;
constexpr int RangNom = 2;
const ColonnePdf Colonnes[] = {
    {0, u"Place", Qt::AlignCenter},
    {1, u"Dossard", Qt::AlignCenter},
    {2, u"Nom du coureur", Qt::AlignLeft | Qt::AlignVCenter},
    {3, u"Tours", Qt::AlignCenter},
    {4, u"Temps", Qt::AlignCenter},
    {5, u"Écart", Qt::AlignCenter},
    {6, u"Dernier tour", Qt::AlignCenter},
    {7, u"Meilleur tour", Qt::AlignCenter},
    {8, u"Reste", Qt::AlignCenter},
    {9, u"Statut", Qt::AlignCenter},
};
// Un nom ne prend pas plus de lignes que cela (au-delà, coupé avec « … »).
constexpr int LignesNomMax = 6;

QString ValeurChamp(const InstantaneCourse& c, const QString& titre) {
    for (const auto& [t, v] : c.champs)
        if (t == titre) return v;
    return {};
}

// Une valeur suivie de son unité, quand elle est là.
QString AvecUnite(const QString& valeur, const QString& unite) {
    return valeur.trimmed().isEmpty() ? QString() : valeur.trimmed() + u'\u00a0' + unite;
}

// Un temps de passage (hh:mm:ss,mmm), pas un statut (Abandon, Hors Course) ni rien.
bool EstUnTemps(const QString& t) {
    return t.size() >= 12 && t[2] == u':' && t[5] == u':';
}

struct Comptes {
    int inscrits = 0, partants = 0, classes = 0;
};
// Partant : au moins un tour, ou un statut (abandon...) ; classé : un partant qui a un temps.
Comptes Compter(const InstantaneCourse& c) {
    Comptes k;
    for (const QStringList& l : c.lignes) {
        ++k.inscrits;
        const QString tours = l.value(3).trimmed(), temps = l.value(4).trimmed();
        const bool parti =
            (!tours.isEmpty() && tours != u"0") || (!temps.isEmpty() && !EstUnTemps(temps));
        if (!parti) continue;
        ++k.partants;
        k.classes += EstUnTemps(temps);
    }
    return k;
}

// Le nom tel qu'imprimé : ses lignes (sauts de ligne et retours compris) coupées à la largeur,
// au plus LignesNomMax, la dernière terminée par « … » quand il en reste.
QStringList LignesDuNom(const QString& nom, const QFontMetricsF& fm, double largeur) {
    QStringList lignes;
    QString texte = nom;
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraphe : texte.split(u'\n')) {
        QString reste = paragraphe.simplified();
        if (reste.isEmpty()) continue;
        while (!reste.isEmpty()) {
            // Le plus long début qui tient (par dichotomie), coupé de préférence à une espace ou
            // après un trait d'union.
            int bas = 1, haut = int(reste.size());
            while (bas < haut) {
                const int milieu = (bas + haut + 1) / 2;
                if (fm.horizontalAdvance(reste.left(milieu)) <= largeur)
                    bas = milieu;
                else
                    haut = milieu - 1;
            }
            int n = bas;
            if (n < reste.size()) {
                const int coupe =
                    int(std::max(reste.lastIndexOf(u' ', n), reste.lastIndexOf(u'-', n - 1) + 1));
                if (coupe > n / 3) n = coupe;
            }
            lignes << reste.left(n).trimmed();
            reste = reste.mid(n).trimmed();
        }
    }
    if (lignes.isEmpty()) lignes << QString();
    if (lignes.size() > LignesNomMax) {
        QString fin = lignes[LignesNomMax - 1] + u' ' + lignes[LignesNomMax];
        fin = fm.elidedText(fin, Qt::ElideRight, largeur);
        if (!fin.endsWith(u'…')) fin += QStringLiteral(" …");
        lignes = lignes.mid(0, LignesNomMax);
        lignes.last() = fin;
    }
    return lignes;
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

QString EcrireResultatsPdf(const InstantaneCourse& c, const QString& chemin, const QDateTime& quand,
                           const QString& adresse) {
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
    // Les emoji que DejaVu n'a pas viennent de Symbola, dessinée en contours : une police en
    // images (emoji en couleur) ne s'inclut pas dans un PDF.
    QFont texte(QStringLiteral("DejaVu Sans"));
    texte.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Symbola")});
    texte.setPointSizeF(8);
    // Un espacement non nul empêche les ligatures (« ffi » en un signe) : le texte du PDF se
    // cherche et se copie tel qu'écrit.
    texte.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    QFont gras = texte;
    gras.setBold(true);
    QFont titre = gras;
    titre.setPointSizeF(18);
    QFont sousTitre = gras;
    sousTitre.setPointSizeF(13);
    QFont petit = texte;
    petit.setPointSizeF(6.5);
    const QFontMetricsF fmTexte(texte, &pdf);
    const double ligne = fmTexte.height() * 1.35;
    const double interligneNom = fmTexte.height() * 1.1;

    const QString titrePage = c.provisoire ? QStringLiteral("Résultats provisoires")
                                           : QStringLiteral("Classement officiel");
    const QString date = QStringLiteral("Édité le %1 à %2")
                             .arg(quand.toString(u"dd/MM/yyyy"), quand.toString(u"HH:mm"));
    const QDate jour = c.jour.isValid() ? c.jour : quand.date();
    const Comptes k = Compter(c);
    QStringList infos;
    infos << QStringLiteral("Course du %1    Départ : %2    Durée : %3")
                 .arg(jour.toString(u"dd/MM/yyyy"), ValeurChamp(c, QStringLiteral("Début")),
                      ValeurChamp(c, QStringLiteral("Durée")));
    infos << QStringLiteral("Tours à faire : %1 (%2)")
                 .arg(ValeurChamp(c, QStringLiteral("A faire")), c.circuits);
    infos << QStringLiteral(
                 "Distance du premier : %1    Vitesse moyenne : %2    Meilleur tour : %3")
                 .arg(AvecUnite(ValeurChamp(c, QStringLiteral("Distance")), QStringLiteral("km")),
                      AvecUnite(ValeurChamp(c, QStringLiteral("Vitesse")), QStringLiteral("km/h")),
                      ValeurChamp(c, QStringLiteral("Meilleur")));
    infos << QStringLiteral("Inscrits : %1    Partants : %2    Classés : %3    Non classés : %4")
                 .arg(k.inscrits)
                 .arg(k.partants)
                 .arg(k.classes)
                 .arg(k.partants - k.classes);
    const QString drapeau = ValeurChamp(c, QStringLiteral("Drapeau"));
    infos << QStringLiteral("Règle d'arrivée : %1    Drapeau : %2")
                 .arg(ValeurChamp(c, QStringLiteral("Arrivée")),
                      drapeau.isEmpty() ? QStringLiteral("pas tombé") : drapeau);
    infos << c.bilan;

    // Les colonnes : celles des pages, et après le nom celle que la course a en plus.
    std::vector<ColonnePdf> colonnes(std::begin(Colonnes), std::end(Colonnes));
    if (!c.titreEnPlus.isEmpty())
        colonnes.insert(colonnes.begin() + RangNom + 1,
                        {RangEnPlus, nullptr, Qt::AlignLeft | Qt::AlignVCenter});
    const auto titreDe = [&](const ColonnePdf& col) {
        return col.rang == RangEnPlus ? c.titreEnPlus : QString::fromUtf16(col.titre);
    };
    const auto valeur = [&](const ColonnePdf& col, size_t r) {
        return col.rang == RangEnPlus ? c.enPlus.value(qsizetype(r)) : c.lignes[r].value(col.rang);
    };
    // Les largeurs : chaque colonne celle de son texte le plus long (le club au plus un
    // cinquième de la page), le nom le reste, au moins le quart de la page : le tableau passe à
    // un corps plus petit (jusqu'à 5,5 points, avec le club et le statut) quand il le faut pour
    // cela, plutôt que de couper un temps.
    QFont texteTableau = texte, grasTableau = gras;
    std::vector<double> largeurs;
    double prises = 0;
    for (double taille = 8; taille >= 5.5; taille -= 0.5) {
        texteTableau.setPointSizeF(taille);
        grasTableau.setPointSizeF(taille);
        const QFontMetricsF fmT(texteTableau, &pdf), fmG(grasTableau, &pdf);
        largeurs.clear();
        prises = 0;
        for (const ColonnePdf& col : colonnes) {
            double w = fmG.horizontalAdvance(titreDe(col));
            if (col.rang != RangNom)
                for (size_t r = 0; r < c.lignes.size(); ++r)
                    w = std::max(w, fmT.horizontalAdvance(valeur(col, r)));
            w += 2.2 * mm;
            if (col.rang == RangEnPlus) w = std::min(w, page.width() / 5);
            largeurs.push_back(w);
            if (col.rang != RangNom) prises += w;
        }
        if (prises <= page.width() * 0.75) break;
    }
    const QFontMetricsF fmTab(texteTableau, &pdf), fmTabGras(grasTableau, &pdf);
    largeurs[RangNom] = std::max(page.width() * 0.22, page.width() - prises);
    // Des valeurs démesurées (un dossard de 40 caractères) : tout est ramené à la page.
    const double total = prises + largeurs[RangNom];
    if (total > page.width())
        for (double& w : largeurs)
            w *= page.width() / total;

    // Les lignes du tableau et leur hauteur (un nom long prend plusieurs lignes).
    std::vector<QStringList> noms;
    std::vector<double> hauteurs;
    for (const QStringList& l : c.lignes) {
        noms.push_back(LignesDuNom(l.value(RangNom), fmTab, largeurs[RangNom] - 2 * mm));
        hauteurs.push_back(ligne + (noms.back().size() - 1) * interligneNom);
    }

    // Hauteur de l'en-tête de page : titre, course, informations, puis le tableau.
    const double hautTitre = QFontMetricsF(titre, &pdf).height() * 1.2;
    const double hautSous = QFontMetricsF(sousTitre, &pdf).height() * 1.3;
    const double coteQr = adresse.isEmpty() ? 0 : 24 * mm;
    const double debutTableau =
        hautTitre + hautSous + std::max(ligne * (1 + infos.size()), coteQr + ligne) + 2 * mm;
    const double piedHauteur = ligne * 1.5;
    const double basTableau = page.height() - piedHauteur;
    // Après l'arrêt : la mention du classement officiel et la ligne de signature.
    const double hautSignature = c.provisoire ? 0 : ligne * 5;

    // Les pages : autant de lignes que la hauteur en tient ; la signature sur la dernière.
    std::vector<int> debuts{0};
    double y = debutTableau + ligne;
    for (int r = 0; r < int(hauteurs.size()); ++r) {
        if (y + hauteurs[size_t(r)] > basTableau && r > debuts.back()) {
            debuts.push_back(r);
            y = debutTableau + ligne;
        }
        y += hauteurs[size_t(r)];
    }
    const bool signatureSeule = y + hautSignature > basTableau;
    if (signatureSeule) debuts.push_back(int(hauteurs.size()));
    const int pages = int(debuts.size());
    debuts.push_back(int(hauteurs.size()));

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
        y = 0;
        p.setFont(titre);
        p.drawText(QRectF(0, y, page.width(), hautTitre), Qt::AlignLeft | Qt::AlignVCenter,
                   titrePage);
        p.setFont(texte);
        p.drawText(QRectF(0, y, page.width(), hautTitre), Qt::AlignRight | Qt::AlignVCenter, date);
        y += hautTitre;
        p.setFont(sousTitre);
        const QRectF sous(0, y, page.width() - coteQr - 2 * mm, hautSous);
        p.drawText(sous, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(sousTitre, &pdf)
                       .elidedText(QStringLiteral("%1 — %2").arg(c.nom.simplified(), c.etat),
                                   Qt::ElideMiddle, sous.width()));
        y += hautSous;
        p.setFont(texte);
        for (const QString& info : infos) {
            p.drawText(QRectF(0, y, page.width() - coteQr - 2 * mm, ligne),
                       Qt::AlignLeft | Qt::AlignVCenter, info);
            y += ligne;
        }
        if (coteQr > 0) {
            // L'adresse de la page des résultats : un téléphone l'ouvre d'un coup d'œil.
            const QRectF carre(page.width() - coteQr, hautTitre, coteQr, coteQr);
            DessinerCodeQr(p, carre, adresse);
            p.setFont(petit);
            p.drawText(QRectF(page.width() - 60 * mm, hautTitre + coteQr, 60 * mm, ligne),
                       Qt::AlignRight | Qt::AlignTop, adresse);
            p.setFont(texte);
        }
        y = debutTableau;

        // En-tête du tableau.
        p.setFont(grasTableau);
        p.fillRect(QRectF(0, y, page.width(), ligne), QColor(205, 221, 238));
        double x = 0;
        for (size_t k = 0; k < colonnes.size(); ++k) {
            const double w = largeurs[k];
            p.drawText(QRectF(x + mm, y, w - 2 * mm, ligne), colonnes[k].alignement,
                       fmTabGras.elidedText(titreDe(colonnes[k]), Qt::ElideRight, w - 2 * mm));
            x += w;
        }
        y += ligne;
        p.setFont(texteTableau);
        const int premiere = debuts[size_t(numeroPage - 1)];
        for (int r = premiere; r < debuts[size_t(numeroPage)]; ++r) {
            const double h = hauteurs[size_t(r)];
            if ((r - premiere) % 2 == 1)
                p.fillRect(QRectF(0, y, page.width(), h), QColor(242, 246, 250));
            x = 0;
            for (size_t k = 0; k < colonnes.size(); ++k) {
                const ColonnePdf& col = colonnes[k];
                const double w = largeurs[k];
                if (col.rang == RangNom) {
                    const QStringList& n = noms[size_t(r)];
                    for (int i = 0; i < n.size(); ++i)
                        p.drawText(QRectF(x + mm, y + i * interligneNom, w - 2 * mm, ligne),
                                   col.alignement, n[i]);
                } else {
                    const QRectF cellule(x + mm, y, w - 2 * mm, ligne);
                    p.drawText(
                        cellule, col.alignement,
                        fmTab.elidedText(valeur(col, size_t(r)), Qt::ElideRight, cellule.width()));
                }
                x += w;
            }
            y += h;
        }
        if (numeroPage == pages && !c.provisoire) {
            y += ligne;
            p.setFont(gras);
            p.drawText(QRectF(0, y, page.width(), ligne), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Classement officiel établi le %1 à %2.")
                           .arg(quand.toString(u"dd/MM/yyyy"), quand.toString(u"HH:mm:ss")));
            y += 2 * ligne;
            p.setFont(texte);
            p.drawText(
                QRectF(0, y, page.width(), ligne), Qt::AlignLeft | Qt::AlignBottom,
                QStringLiteral("Le juge-arbitre : %1    Signature : %1").arg(QString(40, u'_')));
        }
        p.setPen(QColor(150, 150, 150));
        p.drawLine(QPointF(0, page.height() - piedHauteur),
                   QPointF(page.width(), page.height() - piedHauteur));
        p.setPen(Qt::black);
        const QRectF pied(0, page.height() - ligne, page.width(), ligne);
        p.drawText(pied, Qt::AlignLeft | Qt::AlignVCenter,
                   fmTexte.elidedText(c.nom.simplified(), Qt::ElideRight, page.width() * 0.7));
        p.drawText(pied, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Page %1 / %2").arg(numeroPage).arg(pages));
    }
    if (!p.end()) return QStringLiteral("Le fichier %1 n'a pas pu être terminé.").arg(chemin);
    return {};
}

QString ResultatsPdfDeLaCourse(const Programme& prog, int n, const QDateTime& quand,
                               QString& chemin, const QString& adresse) {
    if (!CoursePubliee(prog, n)) return QStringLiteral("La course %1 n'a pas de classeur.").arg(n);
    const InstantaneCourse c = Photographier(prog, n);
    chemin = CheminResultatsPdf(prog.CheminClasseur[size_t(n)], c.nom, quand);
    return EcrireResultatsPdf(c, chemin, quand, adresse);
}
