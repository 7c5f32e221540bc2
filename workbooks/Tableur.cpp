#include "workbooks/Tableur.h"
#include "base/Erreur.h"
#include "base/TexteHeure.h"
#include "timing/Nombres.h"
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

ValeurCellule Feuille::Valeur(int ligne, int colonne) {
    BlocCellules bloc = Lire(ligne, colonne, ligne, colonne);
    return bloc.empty() || bloc[0].empty() ? ValeurCellule{} : bloc[0][0];
}

void Feuille::EcrireTexte(int ligne, int colonne, const QString& texte) {
    Ecrire(ligne, colonne, {QStringList{texte}});
}

namespace {

class ClasseurLectureSeule : public Classeur {
public:
    explicit ClasseurLectureSeule(std::unique_ptr<Classeur> reel) : m_reel(std::move(reel)) {}
    Feuille& feuille(const QString& nom) override { return m_reel->feuille(nom); }
    bool ContientFeuille(const QString& nom) override { return m_reel->ContientFeuille(nom); }
    Feuille& CopierFeuille(const QString& modele, const QString& nom,
                           const QString& apres) override {
        return m_reel->CopierFeuille(modele, nom, apres);
    }
    Feuille& AjouterFeuille(const QString& nom, const QString& apres) override {
        return m_reel->AjouterFeuille(nom, apres);
    }
    void Enregistrer() override {}
    void Fermer() override { m_reel->Fermer(); }
    QString Chemin() const override { return m_reel->Chemin(); }

private:
    std::unique_ptr<Classeur> m_reel;
};

} // namespace

std::unique_ptr<Classeur> TableurLectureSeule::Ouvrir(const QString& chemin) {
    return std::make_unique<ClasseurLectureSeule>(m_reel.OuvrirPourLire(chemin));
}

QString TexteDe(const ValeurCellule& v) {
    switch (v.genre) {
    case ValeurCellule::Nombre:
        return NombreEnTexte(v.nombre);
    case ValeurCellule::Texte:
        return v.texte;
    case ValeurCellule::Vide:
        break;
    }
    return {};
}

bool LireHeure(const ValeurCellule& v, QString& heure) {
    if (v.genre == ValeurCellule::Vide) {
        heure = QStringLiteral("00:00:00");
        return true;
    }
    if (v.genre == ValeurCellule::Nombre) {
        if (!std::isfinite(v.nombre) || v.nombre < 0) return false;
        const double fraction = v.nombre - std::floor(v.nombre);
        heure = TexteHeureDeMillisecondes(std::llround(fraction * 86400000.0));
        return true;
    }
    // Texte : h:mm, h:mm:ss ou h:mm:ss suivi de millièmes (ignorés).
    const auto h = LireTexteHeure(v.texte);
    if (!h) return false;
    heure = TexteHeure(h->h, h->m, h->s);
    return true;
}

bool LireNombre(const ValeurCellule& v, double& nombre) {
    switch (v.genre) {
    case ValeurCellule::Vide:
        nombre = 0;
        return true;
    case ValeurCellule::Nombre:
        nombre = v.nombre;
        return std::isfinite(nombre);
    case ValeurCellule::Texte:
        break;
    }
    try {
        nombre = LectureStricte(v.texte);
        return true;
    } catch (const ErreurConversion&) {
    }
    bool ok = false;
    nombre = QLocale::c().toDouble(v.texte.trimmed(), &ok);
    return ok && std::isfinite(nombre);
}
