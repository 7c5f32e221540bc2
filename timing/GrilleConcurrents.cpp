#include "timing/GrilleConcurrents.h"
#include <algorithm>
#include <numeric>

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

GrilleConcurrents::Lot::Lot(GrilleConcurrents& grille) : m_grille(grille) {
    ++m_grille.m_lots;
}

GrilleConcurrents::Lot::~Lot() {
    if (--m_grille.m_lots == 0) m_grille.fermerLot();
}

void GrilleConcurrents::fermerLot() {
    // La taille a pu baisser pendant le lot : seule la partie encore dans la grille est signalée.
    const int bas = std::min(m_bas, Rows() - 1), droite = std::min(m_droite, m_colonnes - 1);
    const int haut = m_haut, gauche = m_gauche;
    m_haut = m_gauche = 0;
    m_bas = m_droite = -1;
    if (haut <= bas && gauche <= droite) emit dataChanged(index(haut, gauche), index(bas, droite));
}

void GrilleConcurrents::signalerZone(int haut, int gauche, int bas, int droite) {
    if (haut > bas || gauche > droite) return;
    if (m_lots == 0) {
        emit dataChanged(index(haut, gauche), index(bas, droite));
        return;
    }
    if (m_haut > m_bas) {
        m_haut = haut, m_gauche = gauche, m_bas = bas, m_droite = droite;
        return;
    }
    m_haut = std::min(m_haut, haut);
    m_gauche = std::min(m_gauche, gauche);
    m_bas = std::max(m_bas, bas);
    m_droite = std::max(m_droite, droite);
}

void GrilleConcurrents::setRows(int n) {
    n = std::max(n, 0);
    const int avant = Rows();
    if (n == avant) return;
    jeterIndex();
    if (n > avant) {
        beginInsertRows({}, avant, n - 1);
        m_lignes.resize(static_cast<size_t>(n), Ligne(static_cast<size_t>(m_colonnes)));
        endInsertRows();
    } else {
        beginRemoveRows({}, n, avant - 1);
        m_lignes.resize(static_cast<size_t>(n));
        m_lignesFixes = std::min(m_lignesFixes, n);
        endRemoveRows();
    }
}

void GrilleConcurrents::setCols(int n) {
    n = std::max(n, 0);
    const int avant = m_colonnes;
    if (n == avant) return;
    jeterIndex();
    if (n > avant)
        beginInsertColumns({}, avant, n - 1);
    else
        beginRemoveColumns({}, n, avant - 1);
    m_colonnes = n;
    for (auto& l : m_lignes)
        l.resize(static_cast<size_t>(n));
    m_largeurs.resize(static_cast<size_t>(n), -1);
    m_colonnesFixes = std::min(m_colonnesFixes, n);
    m_leftCol = std::clamp(m_leftCol, m_colonnesFixes, std::max(m_colonnesFixes, n - 1));
    if (n > avant)
        endInsertColumns();
    else
        endRemoveColumns();
}

// Le nombre de lignes et de colonnes fixes ne déplace aucune cellule, mais la vue les gèle : elle
// relit sa disposition.
void GrilleConcurrents::setFixedRows(int n) {
    n = std::clamp(n, 0, Rows());
    if (n == m_lignesFixes) return;
    emit layoutAboutToBeChanged();
    m_lignesFixes = n;
    emit layoutChanged();
}

void GrilleConcurrents::setFixedCols(int n) {
    n = std::clamp(n, 0, m_colonnes);
    if (n == m_colonnesFixes) return;
    emit layoutAboutToBeChanged();
    m_colonnesFixes = n;
    m_leftCol = std::max(m_leftCol, m_colonnesFixes);
    emit layoutChanged();
}

GrilleConcurrents::Cellule* GrilleConcurrents::cellule(int r, int c) {
    return dedans(r, c) ? &m_lignes[static_cast<size_t>(r)][static_cast<size_t>(c)] : nullptr;
}

void GrilleConcurrents::signalerCellule(int r, int c) {
    signalerZone(r, c, r, c);
}

const QString& GrilleConcurrents::TextMatrix(int r, int c) const {
    return dedans(r, c) ? m_lignes[static_cast<size_t>(r)][static_cast<size_t>(c)].texte : vide;
}

void GrilleConcurrents::setTextMatrix(int r, int c, const QString& texte) {
    Cellule* cel = cellule(r, c);
    if (!cel || cel->texte == texte) return;
    if (c == m_colonneIndexee) jeterIndex();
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
    const auto premiere = static_cast<size_t>(m_lignesFixes);
    // L'ordre est calculé à part : la grille ne change (et ne le dit) que si une ligne bouge.
    std::vector<int> ordre(m_lignes.size() - premiere);
    std::iota(ordre.begin(), ordre.end(), m_lignesFixes);
    std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) {
        return m_lignes[size_t(a)][c].texte < m_lignes[size_t(b)][c].texte;
    });
    if (std::is_sorted(ordre.begin(), ordre.end())) return;

    emit layoutAboutToBeChanged({}, VerticalSortHint);
    jeterIndex();
    std::vector<int> nouvelle(m_lignes.size());
    std::iota(nouvelle.begin(), nouvelle.end(), 0);
    std::vector<Ligne> triees;
    triees.reserve(m_lignes.size());
    for (size_t r = 0; r < premiere; ++r)
        triees.push_back(std::move(m_lignes[r]));
    for (int ancienne : ordre) {
        nouvelle[size_t(ancienne)] = static_cast<int>(triees.size());
        triees.push_back(std::move(m_lignes[size_t(ancienne)]));
    }
    m_lignes = std::move(triees);
    const QModelIndexList avant = persistentIndexList();
    QModelIndexList apres;
    apres.reserve(avant.size());
    for (const QModelIndex& i : avant)
        apres.append(index(nouvelle[size_t(i.row())], i.column()));
    changePersistentIndexList(avant, apres);
    // Ce qu'un lot ouvert avait touché parmi ces lignes est peut-être ailleurs maintenant.
    if (m_lots > 0 && m_haut <= m_bas && m_bas >= m_lignesFixes)
        signalerZone(m_lignesFixes, m_gauche, Rows() - 1, m_droite);
    emit layoutChanged({}, VerticalSortHint);
}

void GrilleConcurrents::Effacer() {
    jeterIndex();
    for (auto& l : m_lignes)
        std::fill(l.begin(), l.end(), Cellule{});
    signalerZone(0, 0, Rows() - 1, m_colonnes - 1);
}

const std::vector<int>& GrilleConcurrents::LignesPortant(int colonne, const QString& texte) const {
    static const std::vector<int> aucune;
    if (texte.isEmpty() || colonne < 0 || colonne >= m_colonnes) return aucune;
    if (!m_indexAJour || colonne != m_colonneIndexee) {
        // Une autre colonne : les réponses données pour l'ancienne ne tiennent plus.
        if (colonne != m_colonneIndexee) ++m_versionIndex;
        m_index.clear();
        m_colonneIndexee = colonne;
        const auto c = static_cast<size_t>(colonne);
        for (int r = 0; r < Rows(); ++r) {
            const QString& t = m_lignes[size_t(r)][c].texte;
            if (!t.isEmpty()) m_index[t].push_back(r);
        }
        m_indexAJour = true;
    }
    const auto trouve = m_index.find(texte);
    return trouve == m_index.end() ? aucune : trouve->second;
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
