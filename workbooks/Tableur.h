#pragma once
// Le tableur vu par les opérations des classeurs : ouvrir un classeur sur place, prendre une
// feuille par son nom, l'activer, la protéger ou la déprotéger sans mot de passe, compter ses
// lignes utilisées, lire et écrire des cellules (par blocs : chaque appel au vrai tableur est un
// aller-retour), enregistrer au même format, fermer, quitter. Toute panne lève Erreur avec une
// description française.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// Valeur d'une cellule : vide, nombre ou texte (le résultat d'une formule compte comme sa valeur).
struct ValeurCellule {
    enum Genre { Vide, Nombre, Texte };
    Genre genre = Vide;
    double nombre = 0;
    QString texte;

    static ValeurCellule deNombre(double v) { return {Nombre, v, {}}; }
    static ValeurCellule deTexte(const QString& t) {
        return t.isEmpty() ? ValeurCellule{} : ValeurCellule{Texte, 0, t};
    }
    bool estVide() const { return genre == Vide; }
    bool operator==(const ValeurCellule&) const = default;
};

// Un bloc lu : lignes puis colonnes, indices 0 pour la première cellule du bloc.
using BlocCellules = std::vector<std::vector<ValeurCellule>>;

// Bornes d'une feuille .xls : 65536 lignes, 256 colonnes (A à IV).
inline constexpr int LignesFeuilleXls = 65536;
inline constexpr int ColonnesFeuilleXls = 256;

class Feuille {
public:
    virtual ~Feuille() = default;
    virtual QString Nom() const = 0;
    virtual void Activer() = 0;
    virtual void Proteger() = 0;
    // Lève Erreur sur une feuille protégée par un mot de passe.
    virtual void Deproteger() = 0;
    virtual bool Protegee() = 0;
    // Lignes de la plage utilisée (de la première à la dernière ligne utilisée ; 1 pour une feuille
    // vide).
    virtual int LignesUtilisees() = 0;
    // Numéro de la dernière ligne de la plage utilisée (1 pour une feuille vide).
    virtual int DerniereLigneUtilisee() = 0;
    // Lignes et colonnes numérotées à partir de 1, bornes comprises.
    virtual BlocCellules Lire(int ligne1, int colonne1, int ligne2, int colonne2) = 0;
    // Chaque texte reste un texte, caractère pour caractère. Lève Erreur sur une feuille protégée.
    virtual void Ecrire(int ligne, int colonne, const QList<QStringList>& lignes) = 0;
    // Vide le contenu des cellules (pas leur format). Lève Erreur sur une feuille protégée.
    virtual void Effacer(int ligne1, int colonne1, int ligne2, int colonne2) = 0;

    ValeurCellule Valeur(int ligne, int colonne);
    void EcrireTexte(int ligne, int colonne, const QString& texte);
};

class Classeur {
public:
    virtual ~Classeur() = default;
    // Lève Erreur quand la feuille n'existe pas.
    virtual Feuille& feuille(const QString& nom) = 0;
    virtual bool ContientFeuille(const QString& nom) = 0;
    // Copie la feuille `modele` (cellules, formats, protection) sous le nom `nom`, placée juste
    // après la feuille `apres`. Lève Erreur quand `modele` ou `apres` manque, ou que `nom` existe.
    virtual Feuille& CopierFeuille(const QString& modele, const QString& nom,
                                   const QString& apres) = 0;
    // Ajoute une feuille vide `nom` juste après la feuille `apres`. Lève Erreur quand `apres`
    // manque ou que `nom` existe.
    virtual Feuille& AjouterFeuille(const QString& nom, const QString& apres) = 0;
    virtual void Enregistrer() = 0;
    // Sans effet quand il est déjà fermé ; le destructeur ferme sans enregistrer.
    virtual void Fermer() = 0;
    virtual QString Chemin() const = 0;
};

class Tableur {
public:
    virtual ~Tableur() = default;
    // Lève Erreur : fichier absent, qui n'est pas un classeur, ou ouvert par un autre programme.
    virtual std::unique_ptr<Classeur> Ouvrir(const QString& chemin) = 0;
    // Pour le lire seulement (il ne sera pas enregistré) : un classeur en lecture seule, ou sur un
    // disque plein, s'ouvre.
    virtual std::unique_ptr<Classeur> OuvrirPourLire(const QString& chemin) {
        return Ouvrir(chemin);
    }
    // Fin de l'action : ferme ce qui reste ouvert et rend l'application.
    virtual void Quitter() = 0;
};

// Un tableur qui lit sans jamais écrire : ses classeurs ne sont pas enregistrés (Enregistrer ne
// fait rien), ils sont refermés tels qu'ils étaient. Les outils qui relisent une course s'en
// servent : un classeur qu'ils refusent, ou qu'ils ne font que lire, reste identique octet pour
// octet.
class TableurLectureSeule : public Tableur {
public:
    explicit TableurLectureSeule(Tableur& reel) : m_reel(reel) {}
    std::unique_ptr<Classeur> Ouvrir(const QString& chemin) override;
    void Quitter() override { m_reel.Quitter(); }

private:
    Tableur& m_reel;
};

// Texte d'une valeur lue, tel que le classeur l'affiche.
// Nombre : conversion régionale ("12", "1,5") ; texte : tel quel ; vide : "".
QString TexteDe(const ValeurCellule& v);
// Lecture d'une heure du jour, rendue en hh:mm:ss. Nombre : la fraction du jour ; texte :
// h:mm[:ss[,mmm]]. Faux quand la valeur ne se lit pas comme une heure.
bool LireHeure(const ValeurCellule& v, QString& heure);
// Valeur numérique d'une cellule, comme une formule du classeur la compte (vide = 0, texte au
// format régional).
// Faux quand c'est un texte qui n'est pas un nombre.
bool LireNombre(const ValeurCellule& v, double& nombre);
