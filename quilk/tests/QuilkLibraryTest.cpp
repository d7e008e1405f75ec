/*
 * Loads libquilk.so as a COM host would and checks its four exports, the registry entries they
 * write and remove, and the whole way from a registered button to a filled page. Registration has
 * to come first in the browser test, because the toolbar finds the extension through the registry
 * alone. Objects made by the library keep it loaded, so the window holding one must be gone before
 * unloading can succeed. The test of refused writes calls the registration code linked into this
 * program instead, since the refusal is set in this process's own registry code.
 */
#include "quilk/QuilkObj.h"

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/BrowserExtensions.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>

using namespace platform::com;
using platform::RegistryRoot;
namespace registry = platform::registry;

namespace {

// Must be an absolute path: registration writes the absolute path that the loader reports, and the
// tests compare that text with this one.
const QString kLibrary = QStringLiteral(QUILK_LIBRARY_FILE);
// The button's own identifier, which is not the class identifier below. The two differ in their
// first group, 2225A222 against 3335A333, and the extension key refers to the class through
// ClsidExtension.
const QString kExtensionKey =
    "Software\\Microsoft\\Internet Explorer\\Extensions\\{2225A222-A789-11CE-86F8-0020AFD8C6DB}";
const QString kClassKey = "CLSID\\{3335A333-A789-11CE-86F8-0020AFD8C6DB}";
const QString kButtonsKey = "Software\\IE5Tools\\ToolBar Buttons";

// libquilk.so as a host loads it, with its four exports.
class LoadedLibrary {
public:
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call. RTLD_LOCAL keeps
    // the library's symbols apart from the global scope, which matters because this program
    // contains some of the same code.
    LoadedLibrary() : m_handle(dlopen(kLibrary.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {
        // The function pointers keep their null defaults, so complete() reports the failure and
        // the destructor has nothing to close.
        if (!m_handle)
            return;
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(m_handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(m_handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(m_handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<DllUnregisterServerFn>(dlsym(m_handle, "DllUnregisterServer"));
    }
    ~LoadedLibrary() {
        // Gives back this object's reference alone; the library stays in memory while another
        // handle is open. The function pointers must not be called after this.
        if (m_handle)
            dlclose(m_handle);
    }
    // Tests assert this before calling through any pointer, as a missing export leaves its pointer
    // null.
    bool complete() const { return m_handle && getClassObject && canUnloadNow && registerServer && unregisterServer; }

    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllUnregisterServerFn unregisterServer = nullptr;

private:
    void* m_handle;
};

bool libraryIsLoaded() {
    // RTLD_NOLOAD finds a library already in memory without loading it, but success still adds a
    // reference. That has to be closed again, or asking would itself keep the library loaded.
    void* handle = dlopen(kLibrary.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The default text tells a value that doesn't exist from one that is empty.
QString value(RegistryRoot root, const QString& key, const QString& name) {
    return registry::readString(root, key, name, "<missing>", -1);
}

class QuilkLibraryTest : public orvel::test::OrvelTest {};

TEST_F(QuilkLibraryTest, ExportsHandOutTheFactoryForTheClassAlone) {
    LoadedLibrary library;
    ASSERT_TRUE(library.complete()) << dlerror();
    // Starts as a non-null value so that the null check below proves the failed call cleared it.
    void* object = reinterpret_cast<void*>(1);
    // Differs from the real class identifier in its last digit alone, DC for DB.
    EXPECT_EQ(library.getClassObject(makeGuid("{3335A333-A789-11CE-86F8-0020AFD8C6DC}"), IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(library.getClassObject(IID_IClassFactory, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(library.getClassObject(quilk::CLSID_Quillock, IID_IClassFactory, factory.put()), S_OK);
    ASSERT_TRUE(factory);
    EXPECT_EQ(library.canUnloadNow(), S_OK) << "the factory alone keeps nothing loaded";

    ComPtr<IUnknown> outer;
    ComPtr<IOleCommandTarget> command;
    // A non-null outer object asks for aggregation, which is refused.
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IOleCommandTarget, command.put()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IServiceProvider, command.put()), E_NOINTERFACE);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleCommandTarget, command.put()), S_OK);
    // A second reference to the same object through another interface. Releasing the first one
    // below must therefore leave the library in use until this one goes too.
    auto withSite = command.query<IObjectWithSite>(IID_IObjectWithSite);
    EXPECT_TRUE(withSite);
    EXPECT_EQ(library.canUnloadNow(), S_FALSE);
    command.reset();
    EXPECT_EQ(library.canUnloadNow(), S_FALSE) << "one object is still held";
    withSite.reset();
    EXPECT_EQ(library.canUnloadNow(), S_OK);

    // A lock keeps the library loaded without any object, and the matching unlock ends that.
    EXPECT_EQ(factory->LockServer(true), S_OK);
    EXPECT_EQ(library.canUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(library.canUnloadNow(), S_OK);
}

TEST_F(QuilkLibraryTest, RegistrationWritesTheButtonAndRemovalTakesItAway) {
    LoadedLibrary library;
    ASSERT_TRUE(library.complete()) << dlerror();
    // A saved toolbar layout, which registration makes the browser build anew.
    const QString layout = "Software\\Microsoft\\Internet Explorer\\Toolbar";
    ASSERT_TRUE(registry::setBinary(RegistryRoot::CurrentUser, layout, "{1E796980-9CC5-11D1-A83F-00C04FC99D61}", "x"));
    ASSERT_TRUE(registry::setString(RegistryRoot::CurrentUser, layout + "\\WebBrowser", "Layout", "y"));
    ASSERT_TRUE(registry::setString(RegistryRoot::CurrentUser, layout, "Other", "kept"));

    const QStringList names = {"Default Visible", "ButtonText", "MenuText", "MenuStatusBar",
                               "HotIcon",         "Icon",       "CLSID",    "ClsidExtension"};
    // The second round registers over existing entries and must give the same result, with no
    // duplicate names.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(library.registerServer(), S_OK);
        EXPECT_EQ(registry::valueNames(RegistryRoot::LocalMachine, kExtensionKey), names);
        const QStringList data = {"Yes",
                                  "Quillet",
                                  "Quillock...",
                                  "Tresswick Quillet",
                                  kLibrary + ",1",
                                  kLibrary + ",1",
                                  "{1FBA04EE-3024-11d2-8F1F-0000F87ABD16}",
                                  "{3335A333-A789-11CE-86F8-0020AFD8C6DB}"};
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(value(RegistryRoot::LocalMachine, kExtensionKey, names[i]), data[i]) << names[i].toStdString();
        EXPECT_EQ(registry::valueNames(RegistryRoot::LocalMachine, kButtonsKey), QStringList{"Quillet"});
        EXPECT_EQ(value(RegistryRoot::LocalMachine, kButtonsKey, "Quillet"), "{2225A222-A789-11CE-86F8-0020AFD8C6DB}");
        EXPECT_EQ(value(RegistryRoot::ClassesRoot, kClassKey + "\\InprocServer32", ""), kLibrary);
        EXPECT_EQ(value(RegistryRoot::ClassesRoot, kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
        // The saved layout value and the WebBrowser subkey go, while the unrelated value beside
        // them stays.
        EXPECT_EQ(registry::valueNames(RegistryRoot::CurrentUser, layout), QStringList{"Other"});
        EXPECT_FALSE(registry::keyExists(RegistryRoot::CurrentUser, layout + "\\WebBrowser"));
    }

    // A neighbour's entry in the shared key: removal must take out Quillet's value and leave the
    // key and this value standing.
    ASSERT_TRUE(registry::setString(RegistryRoot::LocalMachine, kButtonsKey, "Another", "{x}"));
    // The second round removes what is already gone, which counts as success.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(library.unregisterServer(), S_OK) << "round " << round;
        EXPECT_FALSE(registry::keyExists(RegistryRoot::LocalMachine, kExtensionKey));
        EXPECT_FALSE(registry::keyExists(RegistryRoot::ClassesRoot, kClassKey));
        EXPECT_EQ(registry::valueNames(RegistryRoot::LocalMachine, kButtonsKey), QStringList{"Another"});
        EXPECT_EQ(registry::valueNames(RegistryRoot::CurrentUser, layout), QStringList{"Other"});
    }
}

TEST_F(QuilkLibraryTest, RegistrationWithoutTheRightToWriteFails) {
    // The registration code linked in: the write refusal is this process's own.
    registry::setWritesRefused(RegistryRoot::LocalMachine, true);
    // Writes are refused for the local machine root alone. The class entry under the classes root
    // comes earlier and succeeds, so the call fails half done and nothing is rolled back.
    EXPECT_EQ(quilk::factory().UpdateRegistry(true, kLibrary), E_FAIL);
    EXPECT_FALSE(registry::keyExists(RegistryRoot::LocalMachine, kExtensionKey));
    EXPECT_EQ(value(RegistryRoot::ClassesRoot, kClassKey + "\\InprocServer32", ""), kLibrary)
        << "what was written before the failure stays";
    registry::setWritesRefused(RegistryRoot::LocalMachine, false);
    EXPECT_EQ(quilk::factory().UpdateRegistry(true, kLibrary), S_OK) << "no saved toolbar layout is no failure";
    // Writing is allowed again here, so the failure comes from the path of 2001 characters.
    EXPECT_EQ(quilk::RegisterExtensionKeys(QString(2001, 'x')), E_FAIL);
}

TEST_F(QuilkLibraryTest, BrowserWindowsShowOneButtonPerRegisteredExtension) {
    {
        // The library is closed at the end of this block, so the toolbar has to load it by itself.
        // Registering twice must still lead to one button.
        LoadedLibrary library;
        ASSERT_TRUE(library.complete());
        ASSERT_EQ(library.registerServer(), S_OK);
        ASSERT_EQ(library.registerServer(), S_OK);
    }
    // An extension whose library is gone gets no button, and a hidden one none either.
    const QString broken = "Software\\Microsoft\\Internet Explorer\\Extensions\\{00000000-1111-2222-3333-444444444444}";
    // Complete enough to be shown, but its class points to a file that doesn't exist. The count of
    // 1 below proves it was skipped.
    registry::setString(RegistryRoot::LocalMachine, broken, "Default Visible", "Yes");
    registry::setString(RegistryRoot::LocalMachine, broken, "ButtonText", "Broken");
    registry::setString(RegistryRoot::LocalMachine, broken, "ClsidExtension", "{00000000-1111-2222-3333-555555555555}");
    registry::setString(RegistryRoot::ClassesRoot, "CLSID\\{00000000-1111-2222-3333-555555555555}\\InprocServer32", "",
                        tempPath("missing/libnothing.so"));

    QGuiApplication::clipboard()->setText("before");
    {
        // The window lives in a block of its own because its end releases the extension object,
        // which the unload check after it depends on.
        QWidget window;
        auto* toolbar = new platform::ui::Toolbar(&window);
        toolbar->addButton("Back", "Back");
        auto* browser = new platform::web::FakeWebBrowser(&window);
        ASSERT_TRUE(browser->Navigate("http://www.example.org/login"));
        // One document with two password fields of lengths 10 and 9. The smaller decides, so both
        // must receive the same 9 characters.
        browser->setPageDocuments({{"http://www.example.org/login", {10, 9}}});
        EXPECT_EQ(platform::web::addExtensionButtons(toolbar, browser), 1);
        EXPECT_EQ(platform::web::addExtensionButtons(toolbar, browser), 0) << "a window gets each button once";
        ASSERT_EQ(toolbar->buttonCount(), 2);
        // Buttons count from 1, and "Back" is the first.
        const QString key = toolbar->buttonKey(2);
        EXPECT_EQ(key, "{2225A222-A789-11CE-86F8-0020AFD8C6DB}");
        EXPECT_EQ(toolbar->buttonCaption(key), "Quillet");
        EXPECT_EQ(toolbar->buttonToolTip(key), "Tresswick Quillet");
        window.show();

        // The library's own dialog, found as a user finds it: the window titled "Tresswick Quillet".
        bool shown = false;
        // The click on the toolbar doesn't return until the dialog closes, so a timer has to
        // operate the dialog from within its event loop.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // Skips a dialog that exists but isn't on screen, so a tick after OK doesn't act
                // on it again.
                if (top->windowTitle() != "Tresswick Quillet" || !top->isVisible())
                    continue;
                shown = true;
                top->findChild<QLineEdit*>("txtMasterPassword")->setText("secret");
                // Looked up as a plain widget and clicked by slot name, which works without
                // knowing its exact type here.
                auto* copy = top->findChild<QWidget*>("cbCopyToClipboard");
                QMetaObject::invokeMethod(copy, "click");
                top->findChild<QPushButton*>("btnOK")->click();
            }
        });
        watch.start(10);
        toolbar->clickByKey(key);
        watch.stop();
        EXPECT_TRUE(shown);
        const QStringList values = browser->passwordValues(0);
        ASSERT_EQ(values.size(), 2);
        EXPECT_EQ(values[0].size(), 9);
        EXPECT_EQ(values[1], values[0]);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), values[0]);
        EXPECT_EQ(platform::web::unloadBrowserExtensions(), 0) << "the window still holds its object";
    }
    // The window is gone: the library may go, and takes its text off the clipboard as it goes.
    EXPECT_EQ(platform::web::unloadBrowserExtensions(), 1);
    // The handle opened at the start of the test is long closed, so nothing in the test itself can
    // hold the library.
    EXPECT_FALSE(libraryIsLoaded());
    // The clipboard ends up empty; the text "before" that the password replaced isn't brought
    // back.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

} // namespace
