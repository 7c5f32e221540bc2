#pragma once
// Points d'entrée classiques d'un serveur de composants en processus, exportés par leur nom.
// Ils travaillent sur le registre de l'utilisateur : <données XDG>/Kelmor/registre.ini.
#include <QString>

extern "C" {
// 0 (S_OK) en cas de succès ; un code d'échec négatif sinon.
int DllRegisterServer();
int DllUnregisterServer();
// rclsid et riid : textes d'identifiants "{...}" ; *ppv reçoit la fabrique de la classe.
int DllGetClassObject(const char* rclsid, const char* riid, void** ppv);
// 0 (S_OK) quand aucun objet de la bibliothèque n'est vivant, 1 (S_FALSE) sinon.
int DllCanUnloadNow();
}

namespace Kelmor {
// Le fichier de registre de l'utilisateur.
QString CheminRegistre();
} // namespace Kelmor

class QObject;

namespace Kelmor {
// Fabrique d'une classe, rendue par DllGetClassObject.
class FabriqueClasse {
public:
    explicit FabriqueClasse(QString identifiantProg)
        : m_identifiantProg(std::move(identifiantProg)) {}
    // Nouvelle instance (valeurs initiales) : un contrôle (parent : un QWidget ou rien) ou un
    // GSubClasser ; nullptr pour les classes qui ne sont pas des objets Qt.
    QObject* CreateInstance(QObject* parent) const;
    void LockServer(bool verrouiller) const;
    const QString& identifiantProg() const { return m_identifiantProg; }

private:
    QString m_identifiantProg;
};
// Objets vivants de la bibliothèque créés par ses fabriques (contrôles, sous-classeurs).
int objetsVivants();
} // namespace Kelmor
