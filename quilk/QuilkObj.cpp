/*
 * Puts a button into the browser and carries out a click on it. The browser gets a TQuillock
 * through getClassObject and the factory and hands it a site; Exec then goes to runClick. A click
 * takes the page's site name, empties the matching password fields, gets a password from the
 * dialog and puts it on the clipboard or into the fields, as the options say. Browser, dialog,
 * clipboard record and counters lie in one LibraryState, so all TQuillock objects work with the
 * same ones. The registration functions write and remove the registry entries for the class and
 * its button.
 */
#include "quilk/QuilkObj.h"

#include "quilk/QuilkFrm.h"

#include "platform/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>

namespace quilk {

using namespace platform::com;
using platform::RegistryRoot;
using platform::web::IBrowserWindow;

namespace {

// One of each per loaded library, shared by every TQuillock: everything runs on the one UI thread.
struct LibraryState {
    ComPtr<IBrowserWindow> browser;
    // Goes null by itself when the dialog is deleted; runClick relies on that after exec.
    QPointer<TMainForm> dialog;
    // What the tool last put on the clipboard, so that unloading empties only that.
    QString clipboardText;
    // Tells a copied text from none. Without it the empty clipboardText of the start would equal
    // the empty text() of a clipboard that holds, say, a picture, and shutDownLibrary would clear
    // it.
    bool clipboardSet = false;
    // Living TQuillock objects. Together with locks, the balance of the LockServer calls, this
    // decides canUnloadNow.
    int objects = 0;
    int locks = 0;
    std::function<void()> beeper;

    // The library's unloading (or the program's end when it was never unloaded).
    ~LibraryState() { shutDownLibrary(); }
};

LibraryState& state() {
    // Built at first use. The destructor's shutDownLibrary comes back here for the same object,
    // whose members are still alive because they go only after the destructor's body.
    static LibraryState s;
    return s;
}

void beep() {
    if (state().beeper)
        state().beeper();
    else
        QApplication::beep();
}

// The site name of the page shown. Only web pages give one: a page of another scheme has no site whose
// password could be meant, so nothing is derived or filled for it.
QString pageSiteName(const QString& address) {
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // The empty name makes FillPasswordFields return before it reads or changes a field.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return SiteNameFromUrl(address);
}

} // namespace

QString SiteNameFromUrl(const QString& address) {
    if (address == QLatin1String("about:blank"))
        return {};
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return address;
    QString host = address.mid(scheme + 3, kMaxHostScan);
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        host.truncate(slash);

    QString candidate = host;
    QString rest = host;
    while (rest.contains(QLatin1Char('.'))) {
        candidate = rest;
        rest = candidate.mid(candidate.indexOf(QLatin1Char('.')) + 1);
        if (rest.size() < 7)
            break;
    }
    return candidate;
}

// The caller sets smallest to its upper bound first; it only ever goes down. An empty text empties
// the fields, which is how runClick makes its first pass. A document that fails a call is passed
// over and the walk goes on.
int FillPasswordFields(IBrowserWindow* browser, const QString& siteName, const QString& text, int& smallest) {
    if (!browser || siteName.isEmpty())
        return 0;
    quint32 documents = 0;
    if (failed(browser->ReadDocuments(&documents)))
        return 0;
    int count = 0;
    for (quint32 document = 0; document < documents; ++document) {
        // Frames of other sites are left alone: their fields get neither this site's password nor a say
        // in its length.
        ComText url;
        if (failed(browser->DocumentURL(document, &url)))
            continue;
        if (SiteNameFromUrl(takeText(url)) != siteName)
            continue;
        quint32 fields = 0;
        if (failed(browser->PasswordFieldCount(document, &fields)))
            continue;
        for (quint32 field = 0; field < fields; ++field) {
            qint32 maxLength = 0;
            // Starting from 1000, fields of 20, 6 and 12 characters leave 12: the 6 is not above 7
            // and is ignored, just as a field that reports 0 is.
            if (succeeded(browser->PasswordFieldMaxLength(document, field, &maxLength)) && maxLength != 0 &&
                maxLength > 7 && maxLength < smallest)
                smallest = maxLength;
        }
        quint32 set = 0;
        if (succeeded(browser->SetPasswordFields(document, reinterpret_cast<const char16_t*>(text.utf16()),
                                                 quint32(text.size()), &set)))
            count += int(set);
    }
    return count;
}

// ---- TQuillock --------------------------------------------------------------------------------------

TQuillock::TQuillock() {
    ++state().objects;
}

TQuillock::~TQuillock() {
    --state().objects;
}

HRESULT TQuillock::QueryInterface(const Guid& interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    // TQuillock has two interface bases, so IUnknown must be answered with the same one each time:
    // COM compares IUnknown pointers to tell whether two interfaces belong to one object.
    if (interfaceId == IID_IUnknown || interfaceId == IID_IObjectWithSite)
        *object = static_cast<IObjectWithSite*>(this);
    else if (interfaceId == IID_IOleCommandTarget)
        *object = static_cast<IOleCommandTarget*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

quint32 TQuillock::AddRef() {
    return ++m_refs;
}

quint32 TQuillock::Release() {
    // The count is copied first because m_refs no longer exists after the delete.
    const quint32 refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

// Goes from the site to the top-level browser's service provider and from there to the browser
// window. If a step on the way fails, an empty pointer replaces the kept browser, and the next
// click runs without a page address. A null site changes nothing.
HRESULT TQuillock::SetSite(platform::com::IUnknown* site) {
    if (!site)
        return S_OK;
    ComPtr<IServiceProvider> provider;
    ComPtr<IServiceProvider> topLevel;
    ComPtr<IBrowserWindow> browser;
    if (succeeded(site->QueryInterface(IID_IServiceProvider, provider.put())) && provider &&
        succeeded(provider->QueryService(platform::web::SID_STopLevelBrowser, IID_IServiceProvider, topLevel.put())) &&
        topLevel)
        topLevel->QueryService(platform::web::SID_SWebBrowserApp, platform::web::IID_IBrowserWindow, browser.put());
    state().browser = browser;
    return S_OK;
}

HRESULT TQuillock::GetSite(const Guid&, void** site) {
    // The kept browser is never handed out.
    if (site)
        *site = nullptr;
    return S_OK;
}

// Only the first command is answered, as supported and enabled, whatever its group or id.
HRESULT TQuillock::QueryStatus(const Guid*, quint32 count, OleCmd* commands, void*) {
    if (count > 0 && commands)
        commands[0].cmdf = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
    return S_OK;
}

HRESULT TQuillock::Exec(const Guid*, quint32, quint32, ComVariant*, ComVariant*) {
    runClick();
    return S_OK;
}

void runClick() {
    LibraryState& s = state();
    if (!s.dialog)
        s.dialog = new TMainForm;
    // The plain pointer is good only while s.dialog is not null: exec runs an event loop in which
    // the dialog can be deleted.
    TMainForm* dialog = s.dialog;
    // A window that goes away while the dialog is up must not leave the click with a dead browser.
    const ComPtr<IBrowserWindow> browser = s.browser;

    QString address;
    if (browser) {
        ComText url;
        if (succeeded(browser->LocationURL(&url)))
            address = takeText(url);
    }
    const QString site = pageSiteName(address);

    // First pass: every password field is emptied while the smallest maximum length is found.
    int smallest = kNoMaxLength;
    FillPasswordFields(browser.get(), site, QString(), smallest);
    dialog->setWantedLength(smallest);

    bool shown = false;
    // With a master password in the box, AutoFill ticked and a site name other than the one in the
    // box, the click derives and fills without showing the dialog. A further click with the same
    // name in the box opens it, so the user can still reach the options.
    if (dialog->txtTarget->text() != site && !dialog->txtMasterPassword->text().isEmpty() &&
        dialog->cbAutoFill->isChecked()) {
        // The name has to be in its box before Scramble, which reads it from there.
        dialog->txtTarget->setText(site);
        dialog->Scramble();
    } else {
        dialog->txtTarget->setText(site);
        dialog->exec();
        shown = true;
    }
    // s is the library's state and outlives the dialog, so it can be asked whether the dialog is
    // still there before the pointer is used again.
    if (!s.dialog)
        return;

    const QString result = dialog->txtScrambledPassword->text();
    if (dialog->cbCopyToClipboard->isChecked()) {
        QGuiApplication::clipboard()->setText(result);
        s.clipboardText = result;
        s.clipboardSet = true;
    }
    if (dialog->cbAutoFill->isChecked() && !result.isEmpty()) {
        int ignored = kNoMaxLength;
        // Uses the site name taken before the dialog opened, while the document addresses are read
        // anew. If the page has moved to another site meanwhile, its documents do not match and
        // stay unfilled. The length found goes into a throwaway variable, so the dialog's wanted
        // length is kept.
        const int filled = FillPasswordFields(browser.get(), site, result, ignored);
        // The message comes only after a click that showed the dialog; a silent click on a page
        // without password fields stays silent.
        if (filled == 0 && dialog->cbAutoFill->isChecked() && shown) {
            beep();
            platform::ui::msgBox(QLatin1String(kNoFieldsMessage), platform::vbOKOnly | platform::vbExclamation,
                                 QStringLiteral("Quillock"));
        }
    }
}

TMainForm* passwordDialog() {
    return state().dialog;
}

// May run twice, by an explicit call and again from ~LibraryState: the first run leaves no dialog,
// no clipboard record and no browser, so the second finds nothing to do.
void shutDownLibrary() {
    LibraryState& s = state();
    // Without the application (the program's end) there is neither a window nor a clipboard to tidy.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (s.dialog) {
            s.dialog->close();
            delete s.dialog;
        }
        // Only the tool's own text goes: what the user copied since then stays.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (s.clipboardSet && clipboard->text() == s.clipboardText)
            clipboard->clear();
    }
    s.clipboardText.clear();
    s.clipboardSet = false;
    s.browser.reset();
}

void setBeeper(std::function<void()> beeper) {
    state().beeper = std::move(beeper);
}

// ---- TQuillockFactory and registration -------------------------------------------------------------

TQuillockFactory& factory() {
    static TQuillockFactory f;
    return f;
}

HRESULT TQuillockFactory::QueryInterface(const Guid& interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    if (interfaceId == IID_IUnknown || interfaceId == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        // No AddRef here: the factory is a static object whose AddRef and Release return fixed
        // numbers and never delete it.
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT TQuillockFactory::CreateInstance(platform::com::IUnknown* outer, const Guid& interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // The new object starts with one reference. A successful QueryInterface makes it 2 and Release
    // brings it back to 1, which the caller owns. If the interface is refused, Release goes from 1
    // to 0 and deletes the object.
    auto* quillock = new TQuillock;
    const HRESULT result = quillock->QueryInterface(interfaceId, object);
    quillock->Release();
    return result;
}

HRESULT TQuillockFactory::LockServer(bool lock) {
    // Calls must come in pairs: a lock without its unlock keeps canUnloadNow at S_FALSE.
    state().locks += lock ? 1 : -1;
    return S_OK;
}

HRESULT TQuillockFactory::UpdateRegistry(bool doRegister, const QString& libraryFile) {
    using namespace platform::registry;
    const QString classKey = QStringLiteral("CLSID\\") + guidToString(CLSID_Quillock);
    if (doRegister) {
        // The empty name is tested first, so nothing is written for it. "Apartment" has COM call
        // each object on the thread that created it, which the plain reference count and the
        // shared state need.
        if (libraryFile.isEmpty() ||
            !setString(RegistryRoot::ClassesRoot, classKey + QStringLiteral("\\InprocServer32"), QString(),
                       libraryFile) ||
            !setString(RegistryRoot::ClassesRoot, classKey + QStringLiteral("\\InprocServer32"),
                       QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")))
            return E_FAIL;
        return RegisterExtensionKeys(libraryFile);
    }
    if (!deleteKey(RegistryRoot::ClassesRoot, classKey))
        return E_FAIL;
    return UnregisterExtensionKeys();
}

HRESULT RegisterExtensionKeys(const QString& libraryFile) {
    using namespace platform::registry;
    // The file name travelled through a buffer of 2000 characters; a longer one cannot be registered whole.
    if (libraryFile.isEmpty() || libraryFile.size() > 2000)
        return E_FAIL;
    const QString extensionId = QLatin1String(kExtensionId);
    const QString key = QLatin1String(kExtensionsKey) + extensionId;
    // The usual "file,index" form for an icon inside a library.
    const QString icon = libraryFile + QStringLiteral(",1");
    const std::pair<const char*, QString> values[] = {
        {"Default Visible", QStringLiteral("Yes")},
        {"ButtonText", QStringLiteral("Quillet")},
        {"MenuText", QStringLiteral("Quillock...")},
        {"MenuStatusBar", QStringLiteral("Tresswick Quillet")},
        {"HotIcon", icon},
        {"Icon", icon},
        {"CLSID", QLatin1String(kButtonClassId)},
        {"ClsidExtension", guidToString(CLSID_Quillock)},
    };
    // ClsidExtension names the class the button calls, while CLSID names the browser's own button
    // class. The first value that cannot be written ends the loop.
    for (const auto& [name, data] : values)
        if (!setString(RegistryRoot::LocalMachine, key, QLatin1String(name), data))
            return E_FAIL;
    if (!setString(RegistryRoot::LocalMachine, QLatin1String(kToolbarButtonsKey), QStringLiteral("Quillet"),
                   extensionId))
        return E_FAIL;

    // The saved layout goes so that the browser builds its toolbar anew with the button; either part may
    // be missing.
    const QString layout = QLatin1String(kToolbarLayoutKey);
    // The results of both deletions are ignored, so the old layout cannot make the registration
    // fail.
    if (keyExists(RegistryRoot::CurrentUser, layout)) {
        deleteValue(RegistryRoot::CurrentUser, layout, QLatin1String(kSavedToolbarLayout));
        deleteKey(RegistryRoot::CurrentUser, layout + QStringLiteral("WebBrowser"));
    }
    return S_OK;
}

HRESULT UnregisterExtensionKeys() {
    using namespace platform::registry;
    const QString buttons = QLatin1String(kToolbarButtonsKey);
    // Without the key there is no value to remove, and that does not count as a failure.
    if (keyExists(RegistryRoot::LocalMachine, buttons) &&
        !deleteValue(RegistryRoot::LocalMachine, buttons, QStringLiteral("Quillet")))
        return E_FAIL;
    if (!deleteKey(RegistryRoot::LocalMachine, QLatin1String(kExtensionsKey) + QLatin1String(kExtensionId)))
        return E_FAIL;
    return S_OK;
}

HRESULT getClassObject(const Guid& classId, const Guid& interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (classId != CLSID_Quillock)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory().QueryInterface(interfaceId, object);
}

HRESULT canUnloadNow() {
    // The kept dialog and browser do not count here; shutDownLibrary lets go of them.
    return state().objects == 0 && state().locks == 0 ? S_OK : S_FALSE;
}

} // namespace quilk
