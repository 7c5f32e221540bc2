#pragma once
// Valeurs ambiantes du conteneur d'un contrôle, prises de sa fenêtre parente. Le conteneur peut
// les imposer par des propriétés dynamiques : "UserMode" (bool), "ForeColor", "BackColor"
// (couleurs 32 bits) ; à défaut, la police et la palette du parent, et le mode exécution.
#include <QFont>
#include <QString>

class QWidget;

struct Ambiant {
    QFont Font;
    quint32 ForeColor = 0;
    quint32 BackColor = 0;
    QString DisplayName;
    bool UserMode = true;
    bool DisplayAsDefault = false;
};

Ambiant AmbiantDe(const QWidget* controle);
