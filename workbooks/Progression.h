#pragma once
// Ce que les opérations des classeurs demandent à une barre de progression (la GProgressBar de
// Kelmor la réalisera) : Visible, Min, Max, Value.
class Progression {
public:
    virtual ~Progression() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void setMin(int min) = 0;
    virtual void setMax(int max) = 0;
    virtual void setValue(int valeur) = 0;
    virtual int Value() const = 0;
};

// Une barre qui ne montre rien mais retient ses valeurs (appelants sans fenêtre, tests).
class ProgressionMemoire : public Progression {
public:
    void setVisible(bool v) override { Visible = v; }
    void setMin(int v) override { Min = v; }
    void setMax(int v) override { Max = v; }
    void setValue(int v) override { m_valeur = v; }
    int Value() const override { return m_valeur; }

    bool Visible = false;
    int Min = 0;
    int Max = 100;

private:
    int m_valeur = 0;
};
