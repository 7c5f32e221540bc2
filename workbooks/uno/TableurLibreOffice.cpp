// Les entrées publiques du vrai tableur ; chaque travail vit dans son fichier (Soffice, Garde,
// Ouvrier, Reserve, TableurUno).
#include "workbooks/uno/TableurLibreOffice.h"
#include "base/Erreur.h"
#include "base/Message.h"
#include "workbooks/uno/Garde.h"
#include "workbooks/uno/Reserve.h"
#include "workbooks/uno/TableurUno.h"

std::unique_ptr<Tableur> CreerTableur() {
    return std::make_unique<lo::TableurLO>();
}

bool AvecTableur(const std::function<bool(Tableur&)>& operation) {
    std::unique_ptr<Tableur> tableur;
    try {
        tableur = CreerTableur();
    } catch (const Erreur& e) {
        AfficherMessage(QStringLiteral("Vivozorozozuv"), Boutons::Ok | Boutons::Information,
                        e.description() + QStringLiteral(" !"));
        return false;
    }
    const bool resultat = operation(*tableur);
    tableur->Quitter();
    return resultat;
}

void PrechaufferTableur() {
    lo::Reserve::elle().prechauffer();
}

void ArreterTableur() {
    lo::Reserve::elle().arreter();
}

bool ClasseurEnTraitement(const QString& chemin) {
    return lo::Reserve::elle().tient(chemin);
}

void DefinirDelaiReponse(int ms) {
    lo::DefinirDelaiReponseMs(ms);
}

void NettoyerEnUrgence() {
    lo::NettoyerSofficeEnUrgence();
}

long long ProcessusTableur() {
    return lo::Reserve::elle().pid();
}
