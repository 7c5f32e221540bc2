#include "timing/GrilleConcurrents.h"
#include <algorithm>

namespace {
const QString vide;

Qt::Alignment versQt(int a) {
    static const Qt::Alignment table[] = {
        Qt::AlignLeft | Qt::AlignTop,
        Qt::AlignLeft | Qt::AlignVCenter,
        Qt::AlignLeft | Qt::AlignBottom,
        Qt::AlignHCenter | Qt::AlignTop,
        Qt::AlignCenter,
        Qt::AlignHCenter | Qt::AlignBottom,
        Qt::AlignRight | Qt::AlignTop,
        Qt::AlignRight | Qt::AlignVCenter,
        Qt::AlignRight | Qt::AlignBottom,
        Qt::AlignLeft | Qt::AlignVCenter,
    };
    return a >= 0 && a <= 9 ? table[a] : table[9];
}
} // namespace

GrilleConcurrents::GrilleConcurrents(QObject* parent) : QAbstractTableModel(parent) {}

void GrilleConcurrents::setRows(int n) {
    n = std::max(n, 0);
    if (n == Rows()) return;
    beginResetModel();
    m_lignes.resize(static_cast<size_t>(n), Ligne(static_cast<size_t>(m_colonnes)));
    m_lignesFixes = std::min(m_lignesFixes, n);
    endResetModel();
}

void GrilleConcurrents::setCols(int n) {
    n = std::max(n, 0);
    if (n == m_colonnes) return;
    beginResetModel();
    m_colonnes = n;
    for (auto& l : m_lignes)
        l.resize(static_cast<size_t>(n));
    m_largeurs.resize(static_cast<size_t>(n), -1);
    m_colonnesFixes = std::min(m_colonnesFixes, n);
    m_leftCol = std::clamp(m_leftCol, m_colonnesFixes, std::max(m_colonnesFixes, n - 1));
    endResetModel();
}

void GrilleConcurrents::setFixedRows(int n) {
    m_lignesFixes = std::clamp(n, 0, Rows());
    emit layoutChanged();
}

void GrilleConcurrents::setFixedCols(int n) {
    m_colonnesFixes = std::clamp(n, 0, m_colonnes);
    m_leftCol = std::max(m_leftCol, m_colonnesFixes);
    emit layoutChanged();
}

GrilleConcurrents::Cellule* GrilleConcurrents::cellule(int r, int c) {
    return dedans(r, c) ? &m_lignes[static_cast<size_t>(r)][static_cast<size_t>(c)] : nullptr;
}

void GrilleConcurrents::signalerCellule(int r, int c) {
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i);
}

const QString& GrilleConcurrents::TextMatrix(int r, int c) const {
    return dedans(r, c) ? m_lignes[static_cast<size_t>(r)][static_cast<size_t>(c)].texte : vide;
}

void GrilleConcurrents::setTextMatrix(int r, int c, const QString& texte) {
    Cellule* cel = cellule(r, c);
    if (!cel || cel->texte == texte) return;
    cel->texte = texte;
    signalerCellule(r, c);
}

uint32_t GrilleConcurrents::CellBackColor(int r, int c) const {
    return dedans(r, c) ? m_lignes[size_t(r)][size_t(c)].fond : CouleurDefaut;
}
void GrilleConcurrents::setCellBackColor(int r, int c, uint32_t couleur) {
    if (Cellule* cel = cellule(r, c)) {
        cel->fond = couleur;
        signalerCellule(r, c);
    }
}
uint32_t GrilleConcurrents::CellForeColor(int r, int c) const {
    return dedans(r, c) ? m_lignes[size_t(r)][size_t(c)].encre : CouleurDefaut;
}
void GrilleConcurrents::setCellForeColor(int r, int c, uint32_t couleur) {
    if (Cellule* cel = cellule(r, c)) {
        cel->encre = couleur;
        signalerCellule(r, c);
    }
}
int GrilleConcurrents::CellAlignment(int r, int c) const {
    return dedans(r, c) ? m_lignes[size_t(r)][size_t(c)].alignement : static_cast<int>(General);
}
void GrilleConcurrents::setCellAlignment(int r, int c, int alignement) {
    if (Cellule* cel = cellule(r, c)) {
        cel->alignement = static_cast<int8_t>(alignement);
        signalerCellule(r, c);
    }
}
bool GrilleConcurrents::CellFontBold(int r, int c) const {
    return dedans(r, c) && m_lignes[size_t(r)][size_t(c)].gras;
}
void GrilleConcurrents::setCellFontBold(int r, int c, bool gras) {
    if (Cellule* cel = cellule(r, c)) {
        cel->gras = gras;
        signalerCellule(r, c);
    }
}

int GrilleConcurrents::ColWidth(int c) const {
    return c >= 0 && c < m_colonnes ? m_largeurs[size_t(c)] : -1;
}
void GrilleConcurrents::setColWidth(int c, int twips) {
    if (c < 0 || c >= m_colonnes) return;
    m_largeurs[size_t(c)] = twips;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void GrilleConcurrents::setFormatString(const QString& format) {
    m_format = format;
    const QStringList entetes = format.split(u'|');
    for (int c = 0; c < entetes.size() && c < m_colonnes; ++c)
        setTextMatrix(0, c, entetes[c]);
}

void GrilleConcurrents::setLeftCol(int c) {
    c = std::clamp(c, m_colonnesFixes, std::max(m_colonnesFixes, m_colonnes - 1));
    if (c == m_leftCol) return;
    m_leftCol = c;
    emit premiereColonneChangee(c);
}

void GrilleConcurrents::Trier(int colonne) {
    if (colonne < 0 || colonne >= m_colonnes || m_lignesFixes >= Rows()) return;
    const auto c = static_cast<size_t>(colonne);
    std::stable_sort(m_lignes.begin() + m_lignesFixes, m_lignes.end(),
                     [c](const Ligne& a, const Ligne& b) { return a[c].texte < b[c].texte; });
    emit dataChanged(index(m_lignesFixes, 0), index(Rows() - 1, m_colonnes - 1));
}

void GrilleConcurrents::Effacer() {
    for (auto& l : m_lignes)
        std::fill(l.begin(), l.end(), Cellule{});
    if (Rows() > 0 && m_colonnes > 0)
        emit dataChanged(index(0, 0), index(Rows() - 1, m_colonnes - 1));
}

int GrilleConcurrents::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows();
}

int GrilleConcurrents::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_colonnes;
}

QVariant GrilleConcurrents::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || !dedans(i.row(), i.column())) return {};
    const Cellule& cel = m_lignes[size_t(i.row())][size_t(i.column())];
    switch (role) {
    case Qt::DisplayRole:
        return cel.texte;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(versQt(cel.alignement));
    case RoleFond:
        return cel.fond;
    case RoleEncre:
        return cel.encre;
    case RoleGras:
        return cel.gras;
    default:
        return {};
    }
}
