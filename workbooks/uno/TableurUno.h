#pragma once
// Le tableur, ses classeurs et leurs feuilles sur une instance de soffice.
#include "workbooks/Tableur.h"
#include "workbooks/uno/Soffice.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <memory>
#include <vector>

namespace lo {

class FeuilleLO : public Feuille {
public:
    FeuilleLO(std::shared_ptr<Instance> inst, Reference<css::frame::XModel> modele,
              Reference<css::sheet::XSpreadsheet> feuille, QString nom);

    QString Nom() const override { return m_nom; }
    void Activer() override;
    void Proteger() override;
    void Deproteger() override;
    bool Protegee() override;
    int LignesUtilisees() override;
    int DerniereLigneUtilisee() override;
    BlocCellules Lire(int l1, int c1, int l2, int c2) override;
    void Ecrire(int ligne, int colonne, const QList<QStringList>& lignes) override;
    void Effacer(int l1, int c1, int l2, int c2) override;

    Reference<css::sheet::XSpreadsheet> uno() const { return m_feuille; }
    Instance& instance() { return *m_inst; }

private:
    QString quoi(const QString& operation) const;
    void verifierPlage(int l1, int c1, int l2, int c2) const;
    void verifierNonProtegee();

    std::shared_ptr<Instance> m_inst;
    Reference<css::frame::XModel> m_modele;
    Reference<css::sheet::XSpreadsheet> m_feuille;
    QString m_nom;
};

class ClasseurLO : public Classeur {
public:
    ClasseurLO(std::shared_ptr<Instance> inst, QString chemin,
               Reference<css::lang::XComponent> doc);
    ~ClasseurLO() override;

    QString Chemin() const override { return m_chemin; }
    Feuille& feuille(const QString& nom) override;
    bool ContientFeuille(const QString& nom) override;
    Feuille& AjouterFeuille(const QString& nom, const QString& apres) override;
    Feuille& CopierFeuille(const QString& modele, const QString& nom,
                           const QString& apres) override;
    void Enregistrer() override;
    void Fermer() override;

private:
    void enregistrer();

    std::shared_ptr<Instance> m_inst;
    QString m_chemin;
    Reference<css::lang::XComponent> m_doc;
    Reference<css::frame::XModel> m_modele;
    std::vector<std::unique_ptr<FeuilleLO>> m_feuilles;
};

class TableurLO : public Tableur {
public:
    // Prend l'instance prête de la réserve (attend son démarrage).
    TableurLO();
    ~TableurLO() override;

    std::unique_ptr<Classeur> Ouvrir(const QString& chemin) override;
    std::unique_ptr<Classeur> OuvrirPourLire(const QString& chemin) override;
    void Quitter() override;

    std::shared_ptr<Instance> instance() const { return m_inst; }

private:
    std::unique_ptr<Classeur> ouvrir(const QString& chemin, bool pourEcrire);
    std::unique_ptr<Classeur> ouvrirReserve(const QString& chemin, const QString& absolu,
                                            bool pourEcrire);

    std::shared_ptr<Instance> m_inst;
    std::vector<QString> m_mesClasseurs;
};

} // namespace lo
