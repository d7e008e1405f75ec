#pragma once

#include <QList>
#include <QString>

namespace platform::ui {
class Toolbar;
}

// The extensions of the web browser control: in-process components (platform/Component.h) that put a
// button on the toolbar of every window with a browser toolbar. An extension is registered under
// HKEY_LOCAL_MACHINE kExtensionsKey, one sub-key per extension id, with the values "Default Visible"
// ("Yes" shows the button), "ButtonText", "MenuStatusBar" (the button's tool tip) and "ClsidExtension",
// the class id whose library HKEY_CLASSES_ROOT "CLSID\{class id}\InprocServer32" names. The control
// loads each library once per process, makes one object per window, hands it the window's site
// (BrowserSite.h) before every click and runs its command on the click.
namespace platform::com {
struct IUnknown;
}

namespace platform::web {

class WebBrowser;

inline constexpr char kExtensionsKey[] = "Software\\Microsoft\\Internet Explorer\\Extensions";

struct BrowserExtension {
    QString id; // the sub-key's name
    QString buttonText;
    QString toolTip;
    QString classId;
    QString library; // absolute file name
};

// The registered extensions that show a button, in the order of their ids. Entries without a button
// text, a class id or a registered library are left out.
QList<BrowserExtension> registeredBrowserExtensions();

// Adds one button per registered extension to `toolbar` (key: the extension id) whose click runs the
// extension on `browser`. Gives the number of buttons added; an extension whose library cannot be
// loaded gets none.
int addExtensionButtons(ui::Toolbar* toolbar, WebBrowser* browser);

// The site a window hands its extension objects (one reference, the caller's): an IServiceProvider that
// gives the window's IBrowserWindow. It outlives the browser when an extension keeps it; the page is then
// empty.
com::IUnknown* createBrowserSite(WebBrowser* browser);

// Unloads the extension libraries that say they may go (DllCanUnloadNow): those whose objects are all
// gone. The application's end does this too. Gives how many were unloaded.
int unloadBrowserExtensions();

} // namespace platform::web
