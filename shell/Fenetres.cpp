#include "shell/Fenetres.h"
#include "timing/Programme.h"
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QHash<QString, FabriqueFenetre>& Fabriques() {
    static QHash<QString, FabriqueFenetre> f;
    return f;
}

QHash<QString, QPointer<QWidget>>& Creees() {
    static QHash<QString, QPointer<QWidget>> c;
    return c;
}

// Fenêtre d'attente pour celles qui ne sont pas encore là : elle se nomme comme elles.
class FenetreVide : public QWidget {
public:
    explicit FenetreVide(const QString& nom) {
        setObjectName(nom);
        setWindowTitle(nom);
        setAttribute(Qt::WA_QuitOnClose, false);
        auto* disposition = new QVBoxLayout(this);
        disposition->addWidget(new QLabel(QStringLiteral("Fenêtre en préparation."), this));
        resize(480, 320);
    }
};

// Arrête la boucle modale quand la fenêtre disparaît.
class GardienModal : public QObject {
public:
    GardienModal(QWidget* fenetre, QEventLoop* boucle) : QObject(fenetre), m_boucle(boucle) {
        fenetre->installEventFilter(this);
    }

protected:
    // Pas sur Close : une fenêtre peut refuser sa fermeture ; acceptée, elle se cache.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) m_boucle->quit();
        return false;
    }

private:
    QEventLoop* m_boucle;
};

} // namespace

void EnregistrerFenetre(const QString& nom, FabriqueFenetre fabrique) {
    Fabriques().insert(nom, std::move(fabrique));
}

QWidget* Fenetre(const QString& nom) {
    QPointer<QWidget>& existante = Creees()[nom];
    if (existante) return existante;
    const auto fabrique = Fabriques().constFind(nom);
    QWidget* fenetre = fabrique != Fabriques().constEnd() ? (*fabrique)() : nullptr;
    if (!fenetre) fenetre = new FenetreVide(nom);
    existante = fenetre;
    return fenetre;
}

void AfficherModal(QWidget* fenetre, bool bloquerLesAutres) {
    if (!fenetre) return;
    if (auto* dialogue = qobject_cast<QDialog*>(fenetre); dialogue && bloquerLesAutres) {
        dialogue->exec();
        return;
    }
    QPointer<QWidget> garde(fenetre);
    QEventLoop boucle;
    auto* gardien = new GardienModal(fenetre, &boucle);
    QObject::connect(fenetre, &QObject::destroyed, &boucle, &QEventLoop::quit);
    fenetre->setWindowModality(bloquerLesAutres ? Qt::ApplicationModal : Qt::NonModal);
    fenetre->show();
    fenetre->raise();
    fenetre->activateWindow();
    if (fenetre->isVisible()) boucle.exec();
    if (garde) delete gardien;
}

void LibererFenetres() {
    for (QPointer<QWidget>& f : Creees())
        delete f.data();
    Creees().clear();
}
