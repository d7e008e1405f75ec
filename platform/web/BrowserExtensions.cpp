/*
 * Puts the registered browser extensions on a window's toolbar and runs them on its page.
 * addExtensionButtons reads the registry, loads the libraries into a process-wide table, has each
 * class factory make an object for this window and stores that object under its button's key. A
 * click hands the object the window's site, through which the extension reaches the browser's
 * address, documents and password fields, and then runs its command. The window's extensions share
 * one site, which counts its references and may outlive the window. Libraries stay loaded until
 * unloadBrowserExtensions finds them idle.
 */
#include "platform/web/BrowserExtensions.h"

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/BrowserSite.h"
#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <dlfcn.h>

namespace platform::web {

Q_LOGGING_CATEGORY(lcExtensions, "orvel.web.extensions")

using namespace platform::com;

namespace {

struct Library {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

// An entry exists only for a library that loaded with both exports. Failures are not recorded, so
// the next window tries such a file again.
QHash<QString, Library>& libraries() {
    static QHash<QString, Library> loaded;
    return loaded;
}

// Loads an extension library once per process; null when it cannot be loaded or lacks the exports.
const Library* loadLibrary(const QString& file) {
    QHash<QString, Library>& loaded = libraries();
    if (auto it = loaded.constFind(file); it != loaded.constEnd())
        return &*it;
    // dlopen searches the library paths for a name without a slash, so such a name could load a
    // different file than the one meant.
    if (!QFileInfo(file).isAbsolute()) {
        qCWarning(lcExtensions) << "An extension library is not registered with an absolute file name:" << file;
        return nullptr;
    }
    // RTLD_NOW makes missing symbols fail here rather than in a later call, and RTLD_LOCAL keeps
    // the libraries' equally named exports apart.
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCWarning(lcExtensions) << "Could not load the extension library" << file << dlerror();
        return nullptr;
    }
    Library library;
    library.handle = handle;
    library.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    library.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    if (!library.getClassObject || !library.canUnloadNow) {
        qCWarning(lcExtensions) << "The extension library" << file << "lacks the component exports";
        dlclose(handle);
        return nullptr;
    }
    // Connected by the load that finds the table empty, so further libraries beside it add no
    // second call at the end.
    if (loaded.isEmpty() && QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { unloadBrowserExtensions(); });
    // The pointer leads into the hash, where a later insert or erase can move or remove the entry;
    // addExtensionButtons uses it before it loads the next library.
    return &*loaded.insert(file, library);
}

// Pages whose fields an extension may see: web pages only.
bool isWebPage(const QString& address) {
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// The site a window hands its extensions: the top-level browser's service provider and the browser.
// Reference counted; it outlives its window when an extension keeps it, and then reports an empty page.
class BrowserSiteObject final : public IServiceProvider, public IBrowserWindow {
public:
    explicit BrowserSiteObject(WebBrowser* browser) : m_browser(browser) {}
    BrowserSiteObject(const BrowserSiteObject&) = delete;
    BrowserSiteObject& operator=(const BrowserSiteObject&) = delete;

    HRESULT QueryInterface(const Guid& interfaceId, void** object) override {
        if (!object)
            return E_POINTER;
        // Both bases derive from IUnknown, so the cast must pick one. Taking the IServiceProvider
        // side each time gives callers the same IUnknown pointer, by which COM tells whether two
        // interfaces belong to one object.
        if (interfaceId == IID_IUnknown || interfaceId == IID_IServiceProvider)
            *object = static_cast<IServiceProvider*>(this);
        else if (interfaceId == IID_IBrowserWindow)
            *object = static_cast<IBrowserWindow*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    quint32 AddRef() override { return ++m_refs; }
    quint32 Release() override {
        // The new count is kept in a local because the member is gone after the delete. The count
        // is not atomic, so references belong on one thread.
        const quint32 refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

    HRESULT QueryService(const Guid& service, const Guid& interfaceId, void** object) override {
        if (!object)
            return E_POINTER;
        // Both services lead back to this object, so an extension that asks for the top-level
        // browser first and the browser window second ends at the same site.
        if (service == SID_STopLevelBrowser || service == SID_SWebBrowserApp)
            return QueryInterface(interfaceId, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT LocationURL(ComText* url) override {
        if (!url)
            return E_POINTER;
        *url = allocText(m_browser ? m_browser->LocationURL() : QString());
        return S_OK;
    }
    HRESULT ReadDocuments(quint32* count) override {
        if (!count)
            return E_POINTER;
        // The old list goes first, so when the browser is gone or shows no web page the count is 0
        // and the calls below refuse every index. With a top document and one frame the count is
        // 2, and index 2 gives E_INVALIDARG.
        m_documents.clear();
        if (m_browser && isWebPage(m_browser->LocationURL()))
            m_documents = m_browser->pageDocuments();
        *count = quint32(m_documents.size());
        return S_OK;
    }
    HRESULT DocumentURL(quint32 document, ComText* url) override {
        if (!url)
            return E_POINTER;
        if (document >= quint32(m_documents.size()))
            return E_INVALIDARG;
        *url = allocText(m_documents.at(document).url);
        return S_OK;
    }
    HRESULT PasswordFieldCount(quint32 document, quint32* count) override {
        if (!count)
            return E_POINTER;
        if (document >= quint32(m_documents.size()))
            return E_INVALIDARG;
        *count = quint32(m_documents.at(document).passwordMaxLengths.size());
        return S_OK;
    }
    HRESULT PasswordFieldMaxLength(quint32 document, quint32 field, qint32* maxLength) override {
        if (!maxLength)
            return E_POINTER;
        if (document >= quint32(m_documents.size()) ||
            field >= quint32(m_documents.at(document).passwordMaxLengths.size()))
            return E_INVALIDARG;
        *maxLength = m_documents.at(document).passwordMaxLengths.at(field);
        return S_OK;
    }
    HRESULT SetPasswordFields(quint32 document, const char16_t* text, quint32 length, quint32* set) override {
        if (!set || (!text && length))
            return E_POINTER;
        *set = 0;
        if (document >= quint32(m_documents.size()))
            return E_INVALIDARG;
        // Asked again because the browser may have gone, or moved to an address that is no web
        // page, since ReadDocuments. The call then still succeeds, with 0 fields set.
        if (!m_browser || !isWebPage(m_browser->LocationURL()))
            return S_OK;
        const int count = m_browser->setPasswordFields(int(document), QString::fromUtf16(text, qsizetype(length)));
        *set = quint32(qMax(0, count));
        return S_OK;
    }

private:
    ~BrowserSiteObject() = default;

    QPointer<WebBrowser> m_browser;
    QList<PageDocument> m_documents;
    // Starts at 1 for the creator; createBrowserSite passes that reference on to its caller.
    quint32 m_refs = 1;
};

// The extension objects of one window, kept with its toolbar.
class ExtensionButtons : public QObject {
public:
    ExtensionButtons(ui::Toolbar* toolbar, WebBrowser* browser)
        : QObject(toolbar), m_site(new BrowserSiteObject(browser)) {
        connect(toolbar, &ui::Toolbar::buttonClick, this, [this](const QString& key) { click(key); });
    }
    // Extensions may hold the site beyond the window, so they are told to let go of it while
    // m_entries still keeps the objects alive.
    ~ExtensionButtons() override {
        for (const Entry& entry : std::as_const(m_entries))
            entry.object->SetSite(nullptr);
    }

    void add(const QString& key, ComPtr<IObjectWithSite> object) {
        object->SetSite(static_cast<IServiceProvider*>(m_site.get()));
        m_entries.append({key, std::move(object)});
    }

private:
    struct Entry {
        QString key;
        ComPtr<IObjectWithSite> object;
    };

    void click(const QString& key) {
        for (const Entry& entry : std::as_const(m_entries)) {
            if (entry.key.compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // Copies: the click may run a modal dialog, during which this window can go away.
            const ComPtr<IObjectWithSite> object = entry.object;
            const ComPtr<BrowserSiteObject> site = m_site;
            // Several windows share one library: the clicked window's site comes first.
            object->SetSite(static_cast<IServiceProvider*>(site.get()));
            const auto command = object.query<IOleCommandTarget>(IID_IOleCommandTarget);
            if (!command)
                return;
            OleCmd status;
            command->QueryStatus(nullptr, 1, &status, nullptr);
            if (status.cmdf & OLECMDF_ENABLED)
                command->Exec(nullptr, 0, 0, nullptr, nullptr);
            // Leaves without going back to m_entries: the window, and this object with it, may
            // have been destroyed during Exec.
            return;
        }
    }

    ComPtr<BrowserSiteObject> m_site;
    QList<Entry> m_entries;
};

} // namespace

QList<BrowserExtension> registeredBrowserExtensions() {
    using namespace platform::registry;
    QList<BrowserExtension> extensions;
    const QString key = QLatin1String(kExtensionsKey);
    for (const QString& id : subKeys(RegistryRoot::LocalMachine, key)) {
        const QString path = key + QLatin1Char('\\') + id;
        if (readString(RegistryRoot::LocalMachine, path, QStringLiteral("Default Visible"), {})
                .compare(QLatin1String("Yes"), Qt::CaseInsensitive) != 0)
            continue;
        BrowserExtension extension;
        extension.id = id;
        extension.buttonText = readString(RegistryRoot::LocalMachine, path, QStringLiteral("ButtonText"), {});
        extension.toolTip = readString(RegistryRoot::LocalMachine, path, QStringLiteral("MenuStatusBar"), {});
        extension.classId = readString(RegistryRoot::LocalMachine, path, QStringLiteral("ClsidExtension"), {});
        // Class ids that cannot be parsed stop here, which lets addExtensionButtons dereference
        // the result of guidFromString without a test.
        if (extension.buttonText.isEmpty() || !guidFromString(extension.classId))
            continue;
        extension.library = readString(
            RegistryRoot::ClassesRoot,
            QStringLiteral("CLSID\\") + extension.classId + QStringLiteral("\\InprocServer32"), QString(), {}, -1);
        if (extension.library.isEmpty())
            continue;
        extensions << extension;
    }
    return extensions;
}

// A step that fails skips to the next extension, so one that cannot be loaded or created costs its
// own button and no other.
int addExtensionButtons(ui::Toolbar* toolbar, WebBrowser* browser) {
    if (!toolbar || !browser)
        return 0;
    ExtensionButtons* buttons = nullptr;
    int added = 0;
    for (const BrowserExtension& extension : registeredBrowserExtensions()) {
        if (toolbar->indexOfKey(extension.id) != 0)
            continue;
        const Library* library = loadLibrary(extension.library);
        if (!library)
            continue;
        ComPtr<IClassFactory> factory;
        if (failed(library->getClassObject(*guidFromString(extension.classId), IID_IClassFactory, factory.put())) ||
            !factory)
            continue;
        ComPtr<IObjectWithSite> object;
        if (failed(factory->CreateInstance(nullptr, IID_IObjectWithSite, object.put())) || !object)
            continue;
        // Made with the first usable extension and owned by the toolbar, so a call that adds no
        // button leaves no click handler behind.
        if (!buttons)
            buttons = new ExtensionButtons(toolbar, browser);
        buttons->add(extension.id, std::move(object));
        toolbar->addButton(extension.id, extension.buttonText, extension.toolTip);
        ++added;
    }
    return added;
}

com::IUnknown* createBrowserSite(WebBrowser* browser) {
    return static_cast<IServiceProvider*>(new BrowserSiteObject(browser));
}

int unloadBrowserExtensions() {
    int unloaded = 0;
    QHash<QString, Library>& loaded = libraries();
    for (auto it = loaded.begin(); it != loaded.end();) {
        // A library whose objects are still alive must stay mapped, as their code lies in it; it
        // is kept in the table for a later call. erase gives the next entry, so the loop advances
        // either way.
        if (it->canUnloadNow() == S_OK) {
            dlclose(it->handle);
            it = loaded.erase(it);
            ++unloaded;
        } else {
            ++it;
        }
    }
    return unloaded;
}

} // namespace platform::web
