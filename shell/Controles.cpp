#include "shell/Controles.h"
#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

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

} // namespace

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
