#pragma once
// Tableau des concurrents d'une course : une grille de cellules texte avec lignes et colonnes
// fixes, couleurs, alignement, gras, largeurs en twips, cellule courante, première colonne visible
// et tri ordinal stable sur une colonne. C'est aussi le modèle que la fenêtre de chronométrage
// affiche.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class GrilleConcurrents : public QAbstractTableModel {
    Q_OBJECT
public:
    // Couleur "par défaut de la grille" : aucune couleur posée sur la cellule.
    static constexpr uint32_t CouleurDefaut = 0xFFFFFFFFu;
    // Alignements de cellule : horizontal x 3 + vertical ; General, à gauche et centré en hauteur.
    enum Alignement {
        GaucheHaut = 0,
        GaucheCentre = 1,
        GaucheBas = 2,
        CentreHaut = 3,
        CentreCentre = 4,
        CentreBas = 5,
        DroiteHaut = 6,
        DroiteCentre = 7,
        DroiteBas = 8,
        General = 9
    };

    // Rôles du modèle pour la vue (le cœur ne dépend pas de QtGui) : couleurs 32 bits et gras.
    enum Role { RoleFond = Qt::UserRole + 1, RoleEncre, RoleGras };

    explicit GrilleConcurrents(QObject* parent = nullptr);

    // Lot de modifications : pendant sa vie, les cellules écrites ne signalent rien ; le dernier
    // lot fermé (ils s'emboîtent) envoie un seul dataChanged qui couvre tout ce qui a été touché,
    // pour que la vue se redessine une fois par lot et non une fois par cellule.
    class Lot {
    public:
        explicit Lot(GrilleConcurrents& grille);
        ~Lot();
        Lot(const Lot&) = delete;
        Lot& operator=(const Lot&) = delete;

    private:
        GrilleConcurrents& m_grille;
    };

    int Rows() const { return static_cast<int>(m_lignes.size()); }
    void setRows(int n);
    int Cols() const { return m_colonnes; }
    void setCols(int n);
    int FixedRows() const { return m_lignesFixes; }
    void setFixedRows(int n);
    int FixedCols() const { return m_colonnesFixes; }
    void setFixedCols(int n);

    // Hors de la grille : texte vide en lecture, écriture ignorée.
    const QString& TextMatrix(int r, int c) const;
    void setTextMatrix(int r, int c, const QString& texte);

    uint32_t CellBackColor(int r, int c) const;
    void setCellBackColor(int r, int c, uint32_t couleur);
    uint32_t CellForeColor(int r, int c) const;
    void setCellForeColor(int r, int c, uint32_t couleur);
    int CellAlignment(int r, int c) const;
    void setCellAlignment(int r, int c, int alignement);
    bool CellFontBold(int r, int c) const;
    void setCellFontBold(int r, int c, bool gras);

    // Couleurs de toute la grille : encre des cellules ordinaires, fond et encre des cellules fixes
    // et sélectionnées (CouleurDefaut : celles de la vue ; le fond des cellules ordinaires est
    // toujours celui de la vue). Une couleur posée sur une cellule passe avant.
    uint32_t ForeColor() const { return m_couleurs[0]; }
    void setForeColor(uint32_t c) { poserCouleur(0, c); }
    uint32_t BackColorFixed() const { return m_couleurs[1]; }
    void setBackColorFixed(uint32_t c) { poserCouleur(1, c); }
    uint32_t ForeColorFixed() const { return m_couleurs[2]; }
    void setForeColorFixed(uint32_t c) { poserCouleur(2, c); }
    uint32_t BackColorSel() const { return m_couleurs[3]; }
    void setBackColorSel(uint32_t c) { poserCouleur(3, c); }
    uint32_t ForeColorSel() const { return m_couleurs[4]; }
    void setForeColorSel(uint32_t c) { poserCouleur(4, c); }

    // Largeur de colonne en twips ; -1 = largeur par défaut.
    int ColWidth(int c) const;
    void setColWidth(int c, int twips);

    // En-têtes de la ligne 0 séparés par "|".
    void setFormatString(const QString& format);
    QString FormatString() const { return m_format; }

    int Row() const { return m_row; }
    void setRow(int r) { m_row = r; }
    int Col() const { return m_col; }
    void setCol(int c) { m_col = c; }
    int LeftCol() const { return m_leftCol; }
    void setLeftCol(int c);

    // Tri ordinal, sensible à la casse, croissant et stable des lignes non fixes sur une colonne.
    // Les index persistants (ligne courante, sélection d'une vue) suivent leur ligne.
    void Trier(int colonne);
    // Vide toutes les cellules et remet les styles par défaut, sans changer la taille.
    void Effacer();

    // Lignes (croissantes) dont la cellule de cette colonne porte exactement ce texte ; aucune pour
    // un texte vide. L'index est tenu par la grille : toute écriture dans la colonne, tout tri et
    // tout changement de taille le jettent, il est refait à la question suivante.
    const std::vector<int>& LignesPortant(int colonne, const QString& texte) const;
    // Change à chaque fois que l'index est jeté : qui garde une réponse sait qu'elle a vieilli.
    uint64_t VersionIndex() const { return m_versionIndex; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void premiereColonneChangee(int colonne);
    void apparenceChangee();

private:
    struct Cellule {
        QString texte;
        uint32_t fond = CouleurDefaut;
        uint32_t encre = CouleurDefaut;
        int8_t alignement = General;
        bool gras = false;
    };
    using Ligne = std::vector<Cellule>;

    void poserCouleur(int i, uint32_t c) {
        m_couleurs[static_cast<size_t>(i)] = c;
        emit apparenceChangee();
    }
    bool dedans(int r, int c) const { return r >= 0 && c >= 0 && r < Rows() && c < m_colonnes; }
    Cellule* cellule(int r, int c);
    void signalerCellule(int r, int c);
    void signalerZone(int haut, int gauche, int bas, int droite);
    void fermerLot();
    void jeterIndex() {
        m_indexAJour = false;
        ++m_versionIndex;
    }

    std::vector<Ligne> m_lignes;
    std::vector<int> m_largeurs;
    std::array<uint32_t, 5> m_couleurs{CouleurDefaut, CouleurDefaut, CouleurDefaut, CouleurDefaut,
                                       CouleurDefaut};
    int m_colonnes = 0;
    int m_lignesFixes = 0;
    int m_colonnesFixes = 0;
    int m_row = 0, m_col = 0, m_leftCol = 0;
    QString m_format;
    // Lots ouverts et zone touchée pendant eux (haut > bas : rien de touché).
    int m_lots = 0;
    int m_haut = 0, m_gauche = 0, m_bas = -1, m_droite = -1;
    // Hachage simple des codes : celui de QHash (graine aléatoire) coûte plus que l'index
    // n'épargne.
    struct Hachage {
        size_t operator()(const QString& s) const noexcept {
            uint64_t h = 14695981039346656037ull;
            for (QChar c : s)
                h = (h ^ c.unicode()) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    // Index texte -> lignes d'une colonne (celle de la dernière question).
    mutable std::unordered_map<QString, std::vector<int>, Hachage> m_index;
    mutable int m_colonneIndexee = -1;
    mutable bool m_indexAJour = false;
    mutable uint64_t m_versionIndex = 0;
};
