#include "tests/workbooks/Banc.h"
#include "workbooks/uno/ClasseurExemple.h"
#include "workbooks/uno/TableurLibreOffice.h"
#include <QDir>
#include <QFile>

namespace {

class BancLibreOffice : public Banc {
public:
    QString fabriquer(const ModeleClasseur& m, const QString& nom) override {
        const QString chemin = QDir::isAbsolutePath(nom) ? nom : m_dossier.filePath(nom);
        auto t = CreerTableur();
        FabriquerClasseur(*t, chemin, m);
        t->Quitter();
        return chemin;
    }
    Tableur& tableur() override {
        m_tableur = CreerTableur();
        return *m_tableur;
    }
    void finAction() override {
        if (m_tableur) m_tableur->Quitter();
        m_tableur.reset();
    }
    void ecrire(const QString& chemin, const QString& feuille, int l, int c,
                const QVariant& v) override {
        auto t = CreerTableur();
        auto classeur = t->Ouvrir(chemin);
        Feuille& f = classeur->feuille(feuille);
        const bool protegee = f.Protegee();
        f.Deproteger();
        EcrireValeurs(f, l, c, {{v}});
        if (protegee) f.Proteger();
        classeur->Enregistrer();
        classeur->Fermer();
        t->Quitter();
    }
    BlocCellules lire(const QString& chemin, const QString& feuille, int l1, int c1, int l2,
                      int c2) override {
        auto t = CreerTableur();
        auto classeur = t->Ouvrir(chemin);
        BlocCellules b = classeur->feuille(feuille).Lire(l1, c1, l2, c2);
        classeur->Fermer();
        t->Quitter();
        return b;
    }
    bool protegee(const QString& chemin, const QString& feuille) override {
        auto t = CreerTableur();
        auto classeur = t->Ouvrir(chemin);
        const bool p = classeur->feuille(feuille).Protegee();
        classeur->Fermer();
        t->Quitter();
        return p;
    }
    bool contient(const QString& chemin, const QString& feuille) override {
        auto t = CreerTableur();
        auto classeur = t->Ouvrir(chemin);
        const bool oui = classeur->ContientFeuille(feuille);
        classeur->Fermer();
        t->Quitter();
        return oui;
    }

    QByteArray empreinte(const QString& chemin) override {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dossier;
    std::unique_ptr<Tableur> m_tableur;
};

} // namespace

std::unique_ptr<Banc> CreerBanc() {
    return std::make_unique<BancLibreOffice>();
}
