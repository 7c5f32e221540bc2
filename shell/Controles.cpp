#include "shell/Controles.h"
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Porte une action appelée par le signal Click d'un contrôle connu seulement par son nom.
class RelaisClic : public QObject {
    Q_OBJECT
public:
    RelaisClic(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}
public slots:
    void declencher() { m_action(); }

private:
    std::function<void()> m_action;
};

bool APropriete(const QObject* objet, const char* nom) {
    return objet->metaObject()->indexOfProperty(nom) >= 0;
}

// Luminance relative d'une couleur rouge + 256 x vert + 65536 x bleu, et rapport de contraste de
// deux couleurs (de 1 à 21).
double luminance(quint32 c) {
    const auto canal = [](quint32 v) {
        const double x = (v & 0xFF) / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(c) + 0.7152 * canal(c >> 8) + 0.0722 * canal(c >> 16);
}
double contraste(quint32 a, quint32 b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Le gris des légendes inactives, gardé partout où il se lit.
constexpr quint32 GrisInactif = 161 + 256 * 161 + 65536 * 146;

} // namespace

quint32 EncreInactiveLisible(quint32 fond) {
    // Une couleur système (bit de poids fort) : celle des boutons de la palette.
    if (fond & 0x80000000u) {
        const QColor b = QApplication::palette().color(QPalette::Button);
        fond = quint32(b.red()) | quint32(b.green()) << 8 | quint32(b.blue()) << 16;
    }
    // La face d'un bouton inactif : son fond éclairci de 48 puis assombri de 24, par composante.
    quint32 face = 0;
    for (int d : {0, 8, 16}) {
        const int c = std::clamp(std::min(int((fond >> d) & 0xFF) + 48, 255) - 24, 0, 255);
        face |= quint32(c) << d;
    }
    // Menée pas à pas vers le noir ou le blanc (celui qui contraste le plus) jusqu'à 4,6:1 : un peu
    // au-dessus de 4,5, le lissage des lettres en prend.
    constexpr double Voulu = 4.6;
    const quint32 cible = contraste(0, face) >= contraste(0xFFFFFF, face) ? 0 : 0xFFFFFF;
    quint32 c = GrisInactif;
    for (int pas = 1; pas <= 32 && contraste(c, face) < Voulu; ++pas) {
        const double t = pas / 32.0;
        c = 0;
        for (int d : {0, 8, 16})
            c |= quint32(
                     std::lround(((GrisInactif >> d) & 0xFF) * (1 - t) + ((cible >> d) & 0xFF) * t))
                 << d;
    }
    return c;
}

QWidget* CreerControle(const QString& identifiant, QWidget* parent, const QVariantMap& sac) {
    return Kelmor::create(identifiant, parent, SacProprietes(sac));
}

QWidget* CreerBoutonCommande(QWidget* parent, const QString& nom, const QString& legende) {
    QWidget* b = CreerControle(
        Kelmor::Identifiant::GXPCmdButton, parent,
        {{Kelmor::Propriete::Caption, legende}, {Kelmor::Propriete::HandPointer, true}});
    if (!b) return nullptr;
    b->setObjectName(nom);
    FixerLegende(b, legende);
    return b;
}

QVariantMap ProprietesModele(const QWidget* modele) {
    if (!modele) return {};
    return Kelmor::proprietes(modele).versVariantMap();
}

void FixerLegende(QWidget* bouton, const QString& legende) {
    bouton->setProperty(Kelmor::Propriete::Caption, legende);
}

QString Legende(const QWidget* bouton) {
    return bouton->property(Kelmor::Propriete::Caption).toString();
}

void FixerActif(QWidget* bouton, bool actif) {
    if (!actif && APropriete(bouton, Kelmor::Propriete::DisabledForeColor) &&
        APropriete(bouton, Kelmor::Propriete::BackColor))
        bouton->setProperty(Kelmor::Propriete::DisabledForeColor,
                            QVariant::fromValue(EncreInactiveLisible(
                                bouton->property(Kelmor::Propriete::BackColor).toUInt())));
    if (APropriete(bouton, Kelmor::Propriete::Enabled))
        bouton->setProperty(Kelmor::Propriete::Enabled, actif);
    else
        bouton->setEnabled(actif);
}

bool Actif(const QWidget* bouton) {
    return APropriete(bouton, Kelmor::Propriete::Enabled)
               ? bouton->property(Kelmor::Propriete::Enabled).toBool()
               : bouton->isEnabled();
}

void ConnecterClic(QWidget* bouton, std::function<void()> action) {
    if (bouton->metaObject()->indexOfSignal("Click()") < 0) return;
    auto* relais = new RelaisClic(bouton, std::move(action));
    QObject::connect(bouton, SIGNAL(Click()), relais, SLOT(declencher()));
}

void CliquerControle(QWidget* bouton) {
    // Comme une touche d'accès : rien quand le bouton est inactif.
    if (bouton->metaObject()->indexOfMethod("AccessKeyPress()") >= 0)
        QMetaObject::invokeMethod(bouton, "AccessKeyPress");
    else if (Actif(bouton))
        QMetaObject::invokeMethod(bouton, "Click");
}

void DetruireControles(QWidget* fenetre) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && fenetre->isAncestorOf(focus)) focus->clearFocus();
    const QObjectList enfants = fenetre->children();
    QList<QPointer<QWidget>> controles;
    for (QObject* enfant : enfants)
        if (enfant->isWidgetType() && !static_cast<QWidget*>(enfant)->isWindow())
            controles.append(static_cast<QWidget*>(enfant));
    for (const QPointer<QWidget>& controle : controles) {
        if (!controle) continue;
        DetruireControles(controle);
        delete controle.data();
    }
}

#include "Controles.moc"
