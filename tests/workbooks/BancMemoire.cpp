#include "tests/workbooks/Banc.h"
#include "tests/workbooks/TableurMemoire.h"

namespace {

ValeurCellule valeurDe(const QVariant& v) {
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double)
        return ValeurCellule::deNombre(v.toDouble());
    return ValeurCellule::deTexte(v.toString());
}

class BancMemoire : public Banc {
public:
    QString fabriquer(const ModeleClasseur& m, const QString& nom) override {
        ClasseurMemoire c;
        auto& r = c.feuilles[QStringLiteral("Renseignements")];
        r.mettre(1, 1, ValeurCellule::deTexte(QStringLiteral("Renseignements de l'épreuve")));
        r.mettre(16, 3, valeurDe(m.toursA));
        r.mettre(17, 3, valeurDe(m.longueurA));
        r.mettre(18, 3, valeurDe(m.toursB));
        r.mettre(19, 3, valeurDe(m.longueurB));
        const QList<QVariantList> arrivee = CellulesArrivee(m);
        for (qsizetype i = 0; i < arrivee.size(); ++i) {
            r.mettre(21 + int(i), 2, ValeurCellule::deTexte(arrivee[i][0].toString()));
            r.mettre(21 + int(i), 3, valeurDe(arrivee[i][1]));
        }
        auto& e =
            c.feuilles[m.sansFeuilleEmarg ? QStringLiteral("Inscrits") : QStringLiteral("Emarg")];
        e.mettre(1, 1, ValeurCellule::deTexte(QStringLiteral("Feuille d'émargement")));
        for (int i = 1; i <= m.inscrits; ++i) {
            e.mettre(6 + i, 1, ValeurCellule::deNombre(DossardExemple(i)));
            e.mettre(6 + i, 2, ValeurCellule::deTexte(NomExemple(i)));
            if (m.exclus.contains(i))
                e.mettre(6 + i, 8, ValeurCellule::deTexte(QStringLiteral("X")));
            e.mettre(6 + i, 11, ValeurCellule::deNombre(0));
            if (!m.sansTranspondeur.contains(i))
                e.mettre(6 + i, 12, ValeurCellule::deNombre(CodeExemple(m, i)));
        }
        e.mettre(7 + m.inscrits, 1, ValeurCellule::deTexte(QStringLiteral("Fin de liste")));
        e.protegee = true;
        e.motDePasse = m.motDePasseEmarg;
        auto& k = c.feuilles[QStringLiteral("Classement_Transpondeur")];
        k.mettre(1, 1, ValeurCellule::deTexte(QStringLiteral("Classement transpondeur")));
        k.protegee = true;
        c.feuilles[QStringLiteral("Notes")].mettre(1, 1, ValeurCellule::deNombre(42));
        m_tableur.fichiers[nom] = c;
        return nom;
    }
    Tableur& tableur() override { return m_tableur; }
    void finAction() override {}
    void ecrire(const QString& chemin, const QString& feuille, int l, int c,
                const QVariant& v) override {
        m_tableur.fichiers.at(chemin).feuilles.at(feuille).mettre(l, c, valeurDe(v));
    }
    BlocCellules lire(const QString& chemin, const QString& feuille, int l1, int c1, int l2,
                      int c2) override {
        auto& f = m_tableur.fichiers.at(chemin).feuilles.at(feuille);
        BlocCellules b;
        for (int l = l1; l <= l2; ++l) {
            b.emplace_back();
            for (int c = c1; c <= c2; ++c)
                b.back().push_back(f.valeur(l, c));
        }
        return b;
    }
    bool protegee(const QString& chemin, const QString& feuille) override {
        return m_tableur.fichiers.at(chemin).feuilles.at(feuille).protegee;
    }
    bool contient(const QString& chemin, const QString& feuille) override {
        return m_tableur.fichiers.at(chemin).feuilles.count(feuille) > 0;
    }

    QByteArray empreinte(const QString& chemin) override {
        auto it = m_tableur.fichiers.find(chemin);
        return it == m_tableur.fichiers.end() ? QByteArray()
                                              : QByteArray::number(it->second.enregistrements);
    }

private:
    TableurMemoire m_tableur;
};

} // namespace

std::unique_ptr<Banc> CreerBanc() {
    return std::make_unique<BancMemoire>();
}
