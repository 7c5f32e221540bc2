#include "shell/chronometrage/Frm_Chronometrage.h"

Frm_Chronometrage::Frm_Chronometrage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frm_Chronometrage"));
}
