#pragma once

#include "platform/Component.h"
#include "platform/web/BrowserSite.h"

#include <QString>
#include <functional>

namespace quilk {

class TMainForm;

using platform::com::Guid;
using platform::com::HRESULT;

inline constexpr Guid CLSID_Quillock = platform::com::makeGuid("{3335A333-A789-11CE-86F8-0020AFD8C6DB}");
inline constexpr char kExtensionId[] = "{2225A222-A789-11CE-86F8-0020AFD8C6DB}";
// The browser's own class of buttons that call a component, written exactly so.
inline constexpr char kButtonClassId[] = "{1FBA04EE-3024-11d2-8F1F-0000F87ABD16}";
inline constexpr char kSavedToolbarLayout[] = "{1E796980-9CC5-11D1-A83F-00C04FC99D61}";
inline constexpr char kExtensionsKey[] = "\\Software\\Microsoft\\Internet Explorer\\Extensions\\";
inline constexpr char kToolbarButtonsKey[] = "\\Software\\IE5Tools\\ToolBar Buttons\\";
inline constexpr char kToolbarLayoutKey[] = "\\Software\\Microsoft\\Internet Explorer\\Toolbar\\";
// The smallest maximum length a page walk starts from, and the longest text after "://" looked at.
inline constexpr int kNoMaxLength = 1000;
inline constexpr int kMaxHostScan = 1000;

inline constexpr char kNoFieldsMessage[] =
    "Could not find any password fields to AutoFill on this page.  If the page does have\r\n"
    "a password field, consider using the Copy To Clipboard option instead.";

// The site name of an address: the host (with any port or user part) without the leading labels that
// leave a rest of 7 characters or more; an address without "://" whole; "about:blank" "".
QString SiteNameFromUrl(const QString& address);

// Walks the documents of the browser's page: the top document and every frame document whose address
// gives `siteName`. Each password field gets `text` and counts; a maximum length above 7 and below
// `smallest` becomes the new smallest. Gives the number of fields set.
int FillPasswordFields(platform::web::IBrowserWindow* browser, const QString& siteName, const QString& text,
                       int& smallest);

// The button's object: the browser hands it its site and runs Exec on a click.
class TQuillock final : public platform::com::IObjectWithSite, public platform::com::IOleCommandTarget {
public:
    TQuillock();
    TQuillock(const TQuillock&) = delete;
    TQuillock& operator=(const TQuillock&) = delete;

    HRESULT QueryInterface(const Guid& interfaceId, void** object) override;
    quint32 AddRef() override;
    quint32 Release() override;

    HRESULT SetSite(platform::com::IUnknown* site) override;
    HRESULT GetSite(const Guid& interfaceId, void** site) override;
    HRESULT QueryStatus(const Guid* group, quint32 count, platform::com::OleCmd* commands, void* text) override;
    HRESULT Exec(const Guid* group, quint32 commandId, quint32 options, platform::com::ComVariant* input,
                 platform::com::ComVariant* output) override;

private:
    ~TQuillock();
    quint32 m_refs = 1;
};

// The class factory, one for the library's life.
class TQuillockFactory final : public platform::com::IClassFactory {
public:
    HRESULT QueryInterface(const Guid& interfaceId, void** object) override;
    quint32 AddRef() override { return 2; }
    quint32 Release() override { return 1; }
    HRESULT CreateInstance(platform::com::IUnknown* outer, const Guid& interfaceId, void** object) override;
    HRESULT LockServer(bool lock) override;

    // Registers (or removes) the class as an in-process server of `libraryFile` and the browser's
    // button for it. S_OK, or E_FAIL at the first step that fails (what was written before stays).
    HRESULT UpdateRegistry(bool doRegister, const QString& libraryFile);
};

TQuillockFactory& factory();

HRESULT RegisterExtensionKeys(const QString& libraryFile);
HRESULT UnregisterExtensionKeys();

// The library's part of the four exports.
HRESULT getClassObject(const Guid& classId, const Guid& interfaceId, void** object);
HRESULT canUnloadNow();

// What a click runs, with the library-wide browser and dialog.
void runClick();
// The one dialog of the library, created at the first click; null before.
TMainForm* passwordDialog();
// Closes the dialog, releases the browser and empties the clipboard when it still holds what the tool
// put there. The library's unloading runs it.
void shutDownLibrary();

// The default beep; tests replace it to count beeps (an empty function restores it).
void setBeeper(std::function<void()> beeper);

} // namespace quilk
