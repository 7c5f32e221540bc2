#pragma once
// Ce qu'une action sur un classeur montre pendant qu'elle tourne : le pointeur en sablier et le
// cadre de progression avec sa légende et sa barre. La fenêtre de chronométrage le réalise.
#include "workbooks/Progression.h"
#include <QString>

class CadreProgression : public Progression {
public:
    // Sablier ; cadre visible avec cette légende.
    virtual void afficherCadre(const QString& legende) = 0;
    // Cadre caché ; pointeur normal.
    virtual void masquerCadre() = 0;
};

// Un cadre qui ne montre rien (programmes sans fenêtre, tests).
class CadreProgressionMemoire : public CadreProgression {
public:
    void afficherCadre(const QString& l) override {
        Legende = l;
        CadreVisible = true;
    }
    void masquerCadre() override { CadreVisible = false; }
    void setVisible(bool v) override { barre.setVisible(v); }
    void setMin(int v) override { barre.setMin(v); }
    void setMax(int v) override { barre.setMax(v); }
    void setValue(int v) override { barre.setValue(v); }
    int Value() const override { return barre.Value(); }

    QString Legende;
    bool CadreVisible = false;
    ProgressionMemoire barre;
};
