#include "shell/chronometrage/VueGrille.h"
#include "base/Twips.h"
#include "shell/MesurePolice.h"
#include "timing/GrilleConcurrents.h"
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Couleurs de la grille : rouge + 256 x vert + 65536 x bleu ; CouleurDefaut laisse celle de la vue.
bool couleur(uint32_t valeur, QColor& c) {
    if (valeur == GrilleConcurrents::CouleurDefaut || (valeur & 0x80000000u)) return false;
    c = QColor(int(valeur & 0xFF), int((valeur >> 8) & 0xFF), int((valeur >> 16) & 0xFF));
    return true;
}

Qt::Alignment alignement(int a) {
    switch (a) {
    case GrilleConcurrents::GaucheHaut:
        return Qt::AlignLeft | Qt::AlignTop;
    case GrilleConcurrents::GaucheCentre:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case GrilleConcurrents::GaucheBas:
        return Qt::AlignLeft | Qt::AlignBottom;
    case GrilleConcurrents::CentreHaut:
        return Qt::AlignHCenter | Qt::AlignTop;
    case GrilleConcurrents::CentreCentre:
        return Qt::AlignCenter;
    case GrilleConcurrents::CentreBas:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case GrilleConcurrents::DroiteHaut:
        return Qt::AlignRight | Qt::AlignTop;
    case GrilleConcurrents::DroiteCentre:
        return Qt::AlignRight | Qt::AlignVCenter;
    case GrilleConcurrents::DroiteBas:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

constexpr int LargeurParDefautTwips = 960;
// Les colonnes de travail (clé de classement, code du transpondeur) restent à 50 twips : un
// simple trait, sans texte, plutôt que des bribes de clé.
constexpr int LargeurColonneTravailTwips = 50;
// Marge de texte de chaque côté d'une cellule, plus le trait de la grille.
constexpr int MargeTexte = 3;

} // namespace

VueGrille::VueGrille(GrilleConcurrents& grille, QWidget* parent)
    : QAbstractScrollArea(parent), m_grille(grille) {
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    // Chaque signal demande un dessin ; Qt les fond en un seul au prochain tour de boucle.
    const auto dessin = [this] { aRedessiner(); };
    connect(&grille, &QAbstractItemModel::dataChanged, this, dessin);
    connect(&grille, &QAbstractItemModel::layoutChanged, this, dessin);
    connect(&grille, &QAbstractItemModel::modelReset, this, dessin);
    connect(&grille, &QAbstractItemModel::rowsInserted, this, dessin);
    connect(&grille, &QAbstractItemModel::rowsRemoved, this, dessin);
    connect(&grille, &QAbstractItemModel::columnsInserted, this, dessin);
    connect(&grille, &QAbstractItemModel::columnsRemoved, this, dessin);
    connect(&grille, &QAbstractItemModel::headerDataChanged, this, dessin);
    connect(&grille, &GrilleConcurrents::apparenceChangee, this, dessin);
    connect(&grille, &GrilleConcurrents::premiereColonneChangee, this, dessin);
    majBarres();
}

int VueGrille::hauteurLigne() const {
    return fontMetrics().height() + 4;
}

int VueGrille::largeurColonne(int c) const {
    const int t = m_grille.ColWidth(c);
    const int largeur = std::max(0, EnPixels(t < 0 ? LargeurParDefautTwips : t));
    if (colonneDeTravail(c)) return largeur;
    return std::max(largeur, largeurTextes(c) + 2 * MargeTexte + 1);
}

bool VueGrille::colonneDeTravail(int c) const {
    const int t = m_grille.ColWidth(c);
    return t >= 0 && t <= LargeurColonneTravailTwips;
}

int VueGrille::largeurTextes(int c) const {
    // Mesuré en gras, la police la plus large de la grille.
    QFont grasse = font();
    grasse.setBold(true);
    const QFontMetrics m(grasse);
    int w = 0;
    const auto mesurer = [&](const QString& t) { w = std::max(w, m.horizontalAdvance(t)); };
    // Ce que chaque genre de colonne peut tenir, qu'il soit déjà écrit ou non : la largeur ne
    // bouge pas au premier passage.
    const QString heure = QStringLiteral("00:00:00,000"), place = QStringLiteral("999");
    if (c == 0 || c == 5) w = LargeurModele(m, place);
    if (c == 6) {
        w = LargeurModele(m, heure);
        mesurer(QStringLiteral("Hors Course"));
        mesurer(QStringLiteral("Abandon"));
    }
    if (c > 6) w = LargeurModele(m, c % 2 == 0 ? heure : place);
    // Les lignes fixes (en-têtes, vitesses, distance) ; les dossards et les noms, écrits au
    // chargement et à l'actualisation.
    const int lignes = c == 3 || c == 4 ? m_grille.Rows() : std::min(2, m_grille.Rows());
    for (int r = 0; r < lignes; ++r)
        mesurer(m_grille.TextMatrix(r, c));
    return w;
}

void VueGrille::aRedessiner() {
    majBarres();
    viewport()->update();
}

void VueGrille::majBarres() {
    const int fixesC = m_grille.FixedCols(), fixesL = m_grille.FixedRows();
    QScrollBar* h = horizontalScrollBar();
    const int maxH = std::max(0, m_grille.Cols() - 1 - fixesC);
    {
        // La barre suit LeftCol ; elle ne le réécrit pas en se recalant.
        const QSignalBlocker bloque(h);
        h->setRange(0, maxH);
        h->setValue(std::clamp(m_grille.LeftCol() - fixesC, 0, maxH));
    }
    const int visibles = std::max(1, viewport()->height() / std::max(1, hauteurLigne()) - fixesL);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, m_grille.Rows() - fixesL - visibles));
    v->setPageStep(visibles);
}

void VueGrille::scrollContentsBy(int, int) {
    const int gauche = m_grille.FixedCols() + horizontalScrollBar()->value();
    if (gauche != m_grille.LeftCol()) m_grille.setLeftCol(gauche);
    viewport()->update();
}

void VueGrille::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    majBarres();
}

int VueGrille::ligneEn(const QPoint& p) const {
    const int h = hauteurLigne();
    if (p.y() < 0 || h <= 0) return -1;
    const int i = p.y() / h;
    const int fixes = m_grille.FixedRows();
    const int r = i < fixes ? i : i + verticalScrollBar()->value();
    return r < m_grille.Rows() ? r : -1;
}

namespace {
int CodeBouton(Qt::MouseButton b) {
    return b == Qt::RightButton ? 2 : b == Qt::LeftButton ? 1 : 4;
}
} // namespace

void VueGrille::mousePressEvent(QMouseEvent* e) {
    if (surPression) surPression(CodeBouton(e->button()), ligneEn(e->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(e);
}

void VueGrille::mouseReleaseEvent(QMouseEvent* e) {
    const int ligne = ligneEn(e->position().toPoint());
    if (e->button() == Qt::LeftButton && ligne >= m_grille.FixedRows()) {
        m_grille.setRow(ligne);
        viewport()->update();
    }
    if (surClic) surClic(CodeBouton(e->button()), ligne);
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void VueGrille::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const int h = hauteurLigne();
    const int rows = m_grille.Rows(), cols = m_grille.Cols();
    const int fixesL = std::min(m_grille.FixedRows(), rows);
    const int fixesC = std::min(m_grille.FixedCols(), cols);
    const int largeurVue = viewport()->width(), hauteurVue = viewport()->height();

    // Colonnes à dessiner : les fixes, puis les défilantes à partir de LeftCol.
    std::vector<std::pair<int, int>> colonnes; // (colonne, x)
    int x = 0;
    std::vector<int> largeurs; // mesurées une fois par dessin
    for (int c = 0; c < fixesC && x < largeurVue; ++c) {
        colonnes.emplace_back(c, x);
        largeurs.push_back(largeurColonne(c));
        x += largeurs.back();
    }
    for (int c = std::max(fixesC, m_grille.LeftCol()); c < cols && x < largeurVue; ++c) {
        colonnes.emplace_back(c, x);
        largeurs.push_back(largeurColonne(c));
        x += largeurs.back();
    }
    std::vector<int> lignes;
    for (int r = 0; r < fixesL; ++r)
        lignes.push_back(r);
    for (int r = fixesL + verticalScrollBar()->value();
         r < rows && int(lignes.size()) * h < hauteurVue; ++r)
        lignes.push_back(r);

    QFont normale = font(), grasse = font();
    grasse.setBold(true);
    QColor fondGrille = pal.color(QPalette::Base), encreGrille = pal.color(QPalette::Text);
    QColor fondFixe = pal.color(QPalette::Button), encreFixe = pal.color(QPalette::ButtonText);
    QColor fondSel = pal.color(QPalette::Highlight),
           encreSel = pal.color(QPalette::HighlightedText);
    couleur(m_grille.ForeColor(), encreGrille);
    couleur(m_grille.BackColorFixed(), fondFixe);
    couleur(m_grille.ForeColorFixed(), encreFixe);
    couleur(m_grille.BackColorSel(), fondSel);
    couleur(m_grille.ForeColorSel(), encreSel);
    const QColor trait = pal.color(QPalette::Mid);
    const int ligneCourante = m_grille.Row();

    // Un concurrent arrivé : son dossard, son nom, ses tours et son temps sur fond vert pâle.
    const QColor fondArrive(198, 239, 206);
    for (size_t i = 0; i < lignes.size(); ++i) {
        const int r = lignes[i];
        const int y = int(i) * h;
        const EtatLigne etat = etatLigne && r >= fixesL ? etatLigne(r) : EtatLigne{};
        const int tours = int(m_grille.TextMatrix(r, 5).toDouble());
        for (size_t j = 0; j < colonnes.size(); ++j) {
            const auto [c, cx] = colonnes[j];
            const int w = largeurs[j];
            if (w <= 0) continue;
            const QRect cellule(cx, y, w, h);
            const bool fixe = r < fixesL || c < fixesC;
            const bool selection = !fixe && r == ligneCourante && ligneCourante >= fixesL;
            QColor fond = fixe ? fondFixe : selection ? fondSel : fondGrille;
            QColor encre = fixe ? encreFixe : selection ? encreSel : encreGrille;
            couleur(m_grille.CellBackColor(r, c), fond);
            couleur(m_grille.CellForeColor(r, c), encre);
            if (etat.arrive && !selection && c >= 3 && c <= 6) fond = fondArrive;
            p.fillRect(cellule, fond);
            p.setPen(trait);
            p.drawRect(cellule.adjusted(0, 0, -1, -1));
            const QString& texte = m_grille.TextMatrix(r, c);
            // Les passages gardés après l'arrivée (temps de course), à la suite de ses tours, entre
            // parenthèses en gris italique : ils ne comptent pas et ne sont pas au tableau
            // enregistré ; l'info-bulle de la ligne les nomme.
            const int k = (c - 6) / 2 - tours - 1;
            if (texte.isEmpty() && c > 6 && c % 2 == 0 && k >= 0 &&
                k < int(etat.apresArrivee.size())) {
                QFont italique = normale;
                italique.setItalic(true);
                p.setFont(italique);
                p.setPen(pal.color(QPalette::PlaceholderText));
                p.drawText(cellule.adjusted(MargeTexte, 0, -MargeTexte, 0),
                           Qt::AlignCenter | Qt::TextSingleLine,
                           u'(' + etat.apresArrivee[k] + u')');
                continue;
            }
            if (texte.isEmpty() || colonneDeTravail(c)) continue;
            p.setFont(m_grille.CellFontBold(r, c) ? grasse : normale);
            p.setPen(encre);
            p.drawText(cellule.adjusted(MargeTexte, 0, -MargeTexte, 0),
                       alignement(m_grille.CellAlignment(r, c)) | Qt::TextSingleLine, texte);
        }
    }
}

bool VueGrille::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip && etatLigne) {
        const auto* aide = static_cast<QHelpEvent*>(e);
        const int r = ligneEn(aide->pos());
        if (r >= m_grille.FixedRows()) {
            const EtatLigne etat = etatLigne(r);
            QString texte = etat.arrive ? QStringLiteral("Arrivé") : QString();
            if (!etat.apresArrivee.isEmpty())
                texte += QStringLiteral(" ; passages après l'arrivée (ne comptent pas) : ") +
                         etat.apresArrivee.join(QStringLiteral(", "));
            if (!texte.isEmpty()) {
                QToolTip::showText(aide->globalPos(), texte, viewport());
                return true;
            }
        }
        QToolTip::hideText();
    }
    return QAbstractScrollArea::viewportEvent(e);
}
