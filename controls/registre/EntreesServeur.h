#pragma once
// Points d'entrée d'inscription et de fabrique de la bibliothèque, exportés par leur nom : un
// conteneur les trouve sans connaître ses classes.
// Ils travaillent sur le registre de l'utilisateur : <données XDG>/Kelmor/registre.ini.
#include "kelmor_export.h"

#include <QString>

extern "C" {
// 0 (S_OK) en cas de succès ; un code d'échec négatif sinon.
KELMOR_EXPORT int DllRegisterServer();
KELMOR_EXPORT int DllUnregisterServer();
// rclsid et riid : textes d'identifiants "{...}" ; *ppv reçoit la fabrique de la classe.
KELMOR_EXPORT int DllGetClassObject(const char* rclsid, const char* riid, void** ppv);
// 0 (S_OK) quand aucun objet de la bibliothèque n'est vivant, 1 (S_FALSE) sinon.
KELMOR_EXPORT int DllCanUnloadNow();
}

class QObject;

namespace Kelmor {
// Le fichier de registre de l'utilisateur.
QString CheminRegistre();

// Fabrique d'une classe, rendue par DllGetClassObject.
class KELMOR_EXPORT FabriqueClasse {
public:
    explicit FabriqueClasse(QString identifiantProg)
        : m_identifiantProg(std::move(identifiantProg)) {}
    // Nouvelle instance (valeurs initiales) : un contrôle ou une page (parent : un QWidget ou
    // rien), un GSubClasser, un cControls ou un cMessage.
    QObject* CreateInstance(QObject* parent) const;
    void LockServer(bool verrouiller) const;
    const QString& identifiantProg() const { return m_identifiantProg; }

private:
    QString m_identifiantProg;
};
// Objets vivants de la bibliothèque créés par ses fabriques.
int objetsVivants();
} // namespace Kelmor
