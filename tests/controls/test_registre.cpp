// Registre des classes, création par identifiant, points d'entrée par leur nom.
#include "Kelmor.h"
#include "controls/GProgressBar/GProgressBar.h"
#include "controls/GXPCmdButton/GXPCmdButton.h"
#include "controls/commun/GSubClasser.h"
#include "controls/commun/SacProprietes.h"
#include "controls/registre/EntreesServeur.h"

#include <QFile>
#include <QMetaProperty>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(Registre, CreationParIdentifiant) {
    QWidget f;
    struct Cas {
        const char* id;
        const char* classe;
    };
    // Each case pairs an identifier with the class it must create: ProgIDs match regardless of
    // case, and CLSIDs are accepted with or without braces and in upper or lower case.
    for (const Cas c :
         {Cas{"Kelmor.GXPCmdButton", "GXPCmdButton"}, Cas{"kelmor.gprogressbar", "GProgressBar"},
          Cas{"{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}", "GXPCmdButton"},
          Cas{"eb547520-df60-4131-9d27-db26b3978800", "GProgressBar"},
          Cas{"Kelmor.GXPCheckBox", "GXPCheckBox"}, Cas{"Kelmor.GXPRadioButton", "GXPRadioButton"},
          Cas{"{2E84844B-DBA1-4171-A436-BDFA08B6B6F7}", "GXPUpDown"},
          Cas{"Kelmor.GTextBox", "GTextBox"}}) {
        QWidget* w = Kelmor::create(QString::fromLatin1(c.id), &f, SacProprietes());
        ASSERT_NE(w, nullptr) << c.id;
        // className() from the meta-object names the concrete class that was built.
        EXPECT_STREQ(w->metaObject()->className(), c.classe);
        EXPECT_EQ(w->parentWidget(), &f);
    }
    // An unknown identifier returns nullptr rather than throwing.
    EXPECT_EQ(Kelmor::create(QStringLiteral("Kelmor.GInconnu"), &f, SacProprietes()), nullptr);
    EXPECT_EQ(Kelmor::create(QStringLiteral("Kelmor.GSubClasser"), &f), nullptr); // pas un contrôle
    EXPECT_EQ(Kelmor::create(QStringLiteral("Kelmor.GTextBoxProp"), &f), nullptr); // une page
    // 17 classes are registered in all, counting the ones that are not controls.
    EXPECT_EQ(Kelmor::classes().size(), 17);
}

// Les noms publiés dans Kelmor.h : chaque identifiant crée son contrôle, chaque nom de propriété
// en est une vraie, et toute propriété déclarée par un contrôle a son nom publié.
TEST(Registre, NomsPubliesDesControlesEtDesProprietes) {
    QWidget f;
    QSet<QString> publiees, declarees;
    // Every published property name goes into one set for the comparisons at the end.
    for (const char* nom : Kelmor::Propriete::Toutes)
        publiees.insert(QLatin1String(nom));
    QStringList identifiants;
    for (const char* id : Kelmor::Identifiant::Controles) {
        identifiants << QLatin1String(id);
        QWidget* w = Kelmor::create(QLatin1String(id), &f);
        ASSERT_NE(w, nullptr) << id;
        // Each published control identifier is "Kelmor." followed by the class name.
        EXPECT_EQ(QLatin1String(id), QStringLiteral("Kelmor.") + w->metaObject()->className());
        const QMetaObject* mo = w->metaObject();
        // Starting at QWidget's property count skips the properties inherited from QWidget, so
        // only the ones declared by the control classes are kept.
        for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
            declarees.insert(QLatin1String(mo->property(i).name()));
    }
    for (const Kelmor::Classe& c : Kelmor::classes()) {
        // Only classes of kind "controle" must appear among the published identifiers; every other
        // kind is skipped.
        if (c.genre != QStringLiteral("controle")) continue;
        EXPECT_TRUE(identifiants.contains(c.identifiantProg)) << qPrintable(c.identifiantProg);
    }
    // The two set differences check both directions: a declared property with no published name,
    // and a published name that no control declares.
    for (const QString& nom : declarees - publiees)
        ADD_FAILURE() << "propriété sans nom publié : " << qPrintable(nom);
    for (const QString& nom : publiees - declarees)
        ADD_FAILURE() << "nom publié d'aucune propriété : " << qPrintable(nom);
}

TEST(Registre, SacSansEgardALaCasse) {
    SacProprietes s;
    // The third argument is the default; a value that differs from it is stored.
    s.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Ok"), QString());
    EXPECT_EQ(s.ReadProperty(QStringLiteral("CAPTION")).toString(), QStringLiteral("Ok"));
    // The lower-case name matches the stored "Caption", so this write removes that key.
    s.WriteProperty(QStringLiteral("caption"), QString(), QString()); // égale au défaut : retirée
    EXPECT_FALSE(s.contient(QStringLiteral("Caption")));
    // An absent key returns the default passed in, 7 here.
    EXPECT_EQ(s.ReadProperty(QStringLiteral("Absente"), 7).toInt(), 7);
    s.WriteProperty(QStringLiteral("Value"), 50.0f, 50.0f);
    // 50.0 equals its default, so it is never stored and the bag stays empty.
    EXPECT_EQ(s.nombre(), 0);
}

TEST(Registre, PointsEntreeParLeurNom) {
    QTemporaryDir donnees;
    ASSERT_TRUE(donnees.isValid());
    const QByteArray avant = qgetenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME pointing at a temporary directory, the registry file lands under
    // Kelmor/registre.ini inside it, away from the user's own data.
    qputenv("XDG_DATA_HOME", donnees.path().toLocal8Bit());

    // The library is loaded as a file and its entry points are looked up by name, as a host would
    // do.
    void* lib = dlopen(FICHIER_KELMOR, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Sans = int (*)();
    using Fabrique = int (*)(const char*, const char*, void**);
    auto inscrire = reinterpret_cast<Sans>(dlsym(lib, "DllRegisterServer"));
    auto desinscrire = reinterpret_cast<Sans>(dlsym(lib, "DllUnregisterServer"));
    auto fabrique = reinterpret_cast<Fabrique>(dlsym(lib, "DllGetClassObject"));
    auto dechargeable = reinterpret_cast<Sans>(dlsym(lib, "DllCanUnloadNow"));
    ASSERT_TRUE(inscrire && desinscrire && fabrique && dechargeable);

    const QString chemin = donnees.path() + QStringLiteral("/Kelmor/registre.ini");
    {
        QSettings autre(chemin, QSettings::IniFormat); // une inscription étrangère survit
        autre.setValue(QStringLiteral("CLSID/{AUTRE}/ProgID"), QStringLiteral("Autre.Chose"));
    }
    // Registration adds the library's classes next to the foreign entry already in the file.
    ASSERT_EQ(inscrire(), 0);
    {
        QSettings reg(chemin, QSettings::IniFormat);
        // Keys map both ways: from ProgID to CLSID and from CLSID back to ProgID.
        EXPECT_EQ(reg.value(QStringLiteral("ProgID/Kelmor.GXPCmdButton/CLSID")).toString(),
                  QStringLiteral("{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}"));
        EXPECT_EQ(reg.value(QStringLiteral("CLSID/{EB547520-DF60-4131-9D27-DB26B3978800}/ProgID"))
                      .toString(),
                  QStringLiteral("Kelmor.GProgressBar"));
        EXPECT_TRUE(
            reg.value(QStringLiteral("CLSID/{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}/Control"))
                .toBool());
        // A control's page list starts with its own page.
        EXPECT_EQ(
            reg.value(QStringLiteral("CLSID/{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}/PropertyPages"))
                .toStringList()
                .first(),
            QStringLiteral("GXPCmdButtonProp"));
        // The server path names the loaded library file.
        EXPECT_TRUE(
            reg.value(QStringLiteral("CLSID/{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}/InprocServer32"))
                .toString()
                .contains(QStringLiteral("libKelmor")));
        EXPECT_EQ(
            reg.value(QStringLiteral("TypeLib/{4A4B76A3-E3BF-4D79-B6DF-499E2F842F9D}/9.1/Default"))
                .toString(),
            QStringLiteral("Kelmor"));
        // Interfaces publiées du bouton et de la barre, et leurs événements.
        struct Interface {
            const char* iid;
            const char* nom;
        };
        for (const Interface i :
             {Interface{"{6A0DB6AD-DA0D-4337-A23C-B05EF547C559}", "_GXPCmdButton"},
              Interface{"{F1882539-B58F-417C-B680-D2B9864134A2}", "__GXPCmdButton"},
              Interface{"{3B99F794-CBA0-460C-9DA5-97F4E75B8987}", "_GProgressBar"},
              Interface{"{B901C2C5-FF61-460D-BD3D-6E0DB326421E}", "__GProgressBar"}})
            EXPECT_EQ(reg.value(QStringLiteral("Interface/%1/Default").arg(QLatin1String(i.iid)))
                          .toString(),
                      QLatin1String(i.nom));
        // Toutes les classes, les pages des contrôles dans leur ordre.
        reg.beginGroup(QStringLiteral("CLSID"));
        EXPECT_EQ(reg.childGroups().size(), 18); // 17 et l'inscription étrangère
        EXPECT_EQ(reg.value(QStringLiteral("{2E84844B-DBA1-4171-A436-BDFA08B6B6F7}/PropertyPages"))
                      .toStringList(),
                  QStringList({"GXPUpDownProp"}));
        EXPECT_EQ(reg.value(QStringLiteral("{26B83F52-058C-43FE-B2E2-1697ACC4C287}/PropertyPages"))
                      .toStringList(),
                  QStringList({"GTextBoxProp", "StandardColor", "StandardFont"}));
        // This CLSID is marked as not creatable.
        EXPECT_TRUE(reg.value(QStringLiteral("{DFEC7EAF-204A-4E0B-BA25-C23CD7621D74}/NonCreable"))
                        .toBool());
    }

    void* f = nullptr;
    // A null interface identifier is accepted, and f receives a class factory.
    EXPECT_EQ(fabrique("{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}", nullptr, &f), 0);
    ASSERT_NE(f, nullptr);
    // An unknown CLSID returns this failure code and sets f to null.
    EXPECT_EQ(fabrique("{00000000-1111-2222-3333-444444444444}", nullptr, &f), int(0x80040111u));
    EXPECT_EQ(f, nullptr);
    // cControl returns the same code as an unknown CLSID, so no factory is handed out for it.
    EXPECT_EQ(fabrique("{F5BC8539-A269-46B1-AF4B-D2BBDC1CEED4}", nullptr, &f),
              int(0x80040111u)); // cControl
    // An unsupported interface identifier gives a different failure code.
    EXPECT_EQ(fabrique("{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}",
                       "{11111111-0000-0000-0000-000000000000}", &f),
              int(0x80004002u));
    ASSERT_EQ(fabrique("{7200BCF7-B62E-4B5C-87C3-D52E583CAB21}",
                       "{00000001-0000-0000-C000-000000000046}", &f),
              0);
    // The result is 0 when no created object is alive; holding only the factory does not count.
    EXPECT_EQ(dechargeable(), 0);
    QObject* bouton = static_cast<Kelmor::FabriqueClasse*>(f)->CreateInstance(nullptr);
    ASSERT_NE(qobject_cast<GXPCmdButton*>(bouton), nullptr);
    // The result is 1 while one created object lives, and 0 again once that object is deleted.
    EXPECT_EQ(dechargeable(), 1);
    delete bouton;
    EXPECT_EQ(dechargeable(), 0);
    // create refused GSubClasser as a control, but its factory still builds one.
    ASSERT_EQ(fabrique("{4303E0E1-993D-4DE5-8C1E-E6B6D0A8CE85}", nullptr, &f), 0);
    QObject* sousClasseur = static_cast<Kelmor::FabriqueClasse*>(f)->CreateInstance(nullptr);
    EXPECT_NE(qobject_cast<GSubClasser*>(sousClasseur), nullptr);
    EXPECT_EQ(dechargeable(), 1);
    delete sousClasseur;
    EXPECT_EQ(dechargeable(), 0);

    // Les classes créables rendent de vrais objets : collections, messages, pages.
    struct Creable {
        const char* clsid;
        const char* classe;
    };
    for (const Creable c : {Creable{"{583B22D1-8D76-4767-9C4E-BE421C90A456}", "cControls"},
                            Creable{"{30EAD4C6-F5CF-44FD-9255-436EEC540343}", "cMessage"},
                            Creable{"{915A9013-6795-479C-9690-9C5E6F5ACCE7}", "GTextBoxProp"},
                            Creable{"{4E6F224F-ABF9-4FAE-A4E2-C1084E5C214C}", "GXPCheckBox"}}) {
        ASSERT_EQ(fabrique(c.clsid, nullptr, &f), 0) << c.classe;
        QObject* o = static_cast<Kelmor::FabriqueClasse*>(f)->CreateInstance(nullptr);
        ASSERT_NE(o, nullptr) << c.classe;
        const QString nom = QString::fromLatin1(o->metaObject()->className());
        // A page CLSID may yield a subclass of PageProprietes, so inheriting from it is accepted
        // in place of the exact class name.
        EXPECT_TRUE(nom == QLatin1String(c.classe) || o->inherits("PageProprietes")) << c.classe;
        EXPECT_EQ(dechargeable(), 1);
        delete o;
        EXPECT_EQ(dechargeable(), 0);
    }
    ASSERT_EQ(fabrique("{30EAD4C6-F5CF-44FD-9255-436EEC540343}", nullptr, &f), 0);
    auto* message = static_cast<Kelmor::FabriqueClasse*>(f)->CreateInstance(nullptr);
    // MsgCode is a writable Qt property: setProperty returns true, and the member then holds the
    // value.
    EXPECT_TRUE(message->setProperty("MsgCode", WM_KILLFOCUS));
    EXPECT_EQ(qobject_cast<cMessage*>(message)->MsgCode, WM_KILLFOCUS);
    delete message;

    // Unregistering removes every key the library wrote, including the whole Interface group, and
    // keeps the CLSID group only because the foreign entry is still in it.
    ASSERT_EQ(desinscrire(), 0);
    {
        QSettings reg(chemin, QSettings::IniFormat);
        EXPECT_FALSE(reg.contains(QStringLiteral("ProgID/Kelmor.GXPCmdButton/CLSID")));
        EXPECT_FALSE(reg.childGroups().contains(QStringLiteral("Interface")));
        EXPECT_TRUE(reg.childGroups().contains(QStringLiteral("CLSID")));
        EXPECT_EQ(reg.value(QStringLiteral("CLSID/{AUTRE}/ProgID")).toString(),
                  QStringLiteral("Autre.Chose"));
        reg.beginGroup(QStringLiteral("CLSID"));
        EXPECT_EQ(reg.childGroups(), QStringList({QStringLiteral("{AUTRE}")}));
    }
    dlclose(lib);
    // The saved value is put back; when it was null the variable is unset instead of being set to
    // an empty value.
    if (avant.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", avant);
}
