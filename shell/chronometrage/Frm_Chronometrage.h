#pragma once
// La fenêtre de chronométrage : les quatre courses, leurs panneaux de commande et leurs tableaux.
#include <QWidget>

class Frm_Chronometrage : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Chronometrage(QWidget* parent = nullptr);
};
