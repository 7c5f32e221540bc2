#include "tests/workbooks/TableurMemoire.h"
#include <algorithm>

namespace {

class FeuilleM : public Feuille {
public:
    FeuilleM(QString nom, FeuilleMemoire& f) : m_nom(std::move(nom)), m_f(f) {}
    QString Nom() const override { return m_nom; }
    void Activer() override {}
    void Proteger() override { m_f.protegee = true; }
    void Deproteger() override {
        if (m_f.protegee && !m_f.motDePasse.isEmpty())
            throw Erreur(
                QStringLiteral("La feuille « %1 » est protégée par un mot de passe").arg(m_nom));
        m_f.protegee = false;
    }
    bool Protegee() override { return m_f.protegee; }
    int LignesUtilisees() override {
        if (m_f.cellules.empty()) return 1;
        int haut = 65536, bas = 1;
        for (auto& [cle, v] : m_f.cellules) {
            haut = std::min(haut, cle.first);
            bas = std::max(bas, cle.first);
        }
        return bas - haut + 1;
    }
    int DerniereLigneUtilisee() override {
        int bas = 1;
        for (auto& [cle, v] : m_f.cellules)
            bas = std::max(bas, cle.first);
        return bas;
    }
    BlocCellules Lire(int l1, int c1, int l2, int c2) override {
        bornes(l1, c1, l2, c2);
        BlocCellules b(static_cast<size_t>(l2 - l1 + 1),
                       std::vector<ValeurCellule>(static_cast<size_t>(c2 - c1 + 1)));
        for (int l = l1; l <= l2; ++l)
            for (int c = c1; c <= c2; ++c)
                b[static_cast<size_t>(l - l1)][static_cast<size_t>(c - c1)] = m_f.valeur(l, c);
        return b;
    }
    void Ecrire(int ligne, int colonne, const QList<QStringList>& lignes) override {
        verifier();
        qsizetype largeur = 0;
        for (auto& l : lignes)
            largeur = std::max(largeur, l.size());
        if (largeur > 0)
            bornes(ligne, colonne, ligne + int(lignes.size()) - 1, colonne + int(largeur) - 1);
        for (qsizetype i = 0; i < lignes.size(); ++i)
            for (qsizetype j = 0; j < largeur; ++j)
                m_f.mettre(ligne + int(i), colonne + int(j),
                           ValeurCellule::deTexte(j < lignes[i].size() ? lignes[i][j] : QString()));
    }
    void Effacer(int l1, int c1, int l2, int c2) override {
        verifier();
        bornes(l1, c1, l2, c2);
        for (int l = l1; l <= l2; ++l)
            for (int c = c1; c <= c2; ++c)
                m_f.cellules.erase({l, c});
    }

private:
    // Les bornes d'une feuille .xls, comme le vrai tableur.
    void bornes(int l1, int c1, int l2, int c2) const {
        if (l1 < 1 || c1 < 1 || l2 < l1 || c2 < c1 || l2 > LignesFeuilleXls ||
            c2 > ColonnesFeuilleXls)
            throw Erreur(QStringLiteral("Cellules hors de la feuille « %1 »").arg(m_nom));
    }
    void verifier() {
        if (m_f.protegee) throw Erreur(QStringLiteral("La feuille « %1 » est protégée").arg(m_nom));
    }
    QString m_nom;
    FeuilleMemoire& m_f;
};

class ClasseurM : public Classeur {
public:
    ClasseurM(QString chemin, ClasseurMemoire& original)
        : m_chemin(std::move(chemin)), m_original(original), m_copie(original) {}
    Feuille& feuille(const QString& nom) override {
        auto it = m_copie.feuilles.find(nom);
        if (it == m_copie.feuilles.end())
            throw Erreur(QStringLiteral("La feuille « %1 » n'existe pas dans le classeur %2")
                             .arg(nom, m_chemin));
        m_vues.push_back(std::make_unique<FeuilleM>(nom, it->second));
        return *m_vues.back();
    }
    bool ContientFeuille(const QString& nom) override { return m_copie.feuilles.count(nom) > 0; }
    Feuille& CopierFeuille(const QString& modele, const QString& nom,
                           const QString& apres) override {
        if (ContientFeuille(nom))
            throw Erreur(QStringLiteral("La feuille « %1 » existe déjà dans le classeur %2")
                             .arg(nom, m_chemin));
        // feuille() lève l'erreur d'une feuille absente.
        if (!ContientFeuille(apres)) feuille(apres);
        if (!ContientFeuille(modele)) feuille(modele);
        m_copie.feuilles[nom] = m_copie.feuilles.at(modele);
        return feuille(nom);
    }
    Feuille& AjouterFeuille(const QString& nom, const QString& apres) override {
        if (ContientFeuille(nom))
            throw Erreur(QStringLiteral("La feuille « %1 » existe déjà dans le classeur %2")
                             .arg(nom, m_chemin));
        if (!ContientFeuille(apres)) feuille(apres);
        m_copie.feuilles[nom] = FeuilleMemoire{};
        return feuille(nom);
    }
    // Comme un fichier : rien n'est gardé sans enregistrement.
    void Enregistrer() override {
        ++m_copie.enregistrements;
        m_original = m_copie;
    }
    void Fermer() override {}
    QString Chemin() const override { return m_chemin; }

private:
    QString m_chemin;
    ClasseurMemoire& m_original;
    ClasseurMemoire m_copie;
    std::vector<std::unique_ptr<FeuilleM>> m_vues;
};

} // namespace

std::unique_ptr<Classeur> TableurMemoire::Ouvrir(const QString& chemin) {
    auto it = fichiers.find(chemin);
    if (it == fichiers.end())
        throw Erreur(QStringLiteral("Le fichier %1 est introuvable").arg(chemin));
    return std::make_unique<ClasseurM>(chemin, it->second);
}
