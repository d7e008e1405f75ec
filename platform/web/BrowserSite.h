#pragma once

#include "platform/Component.h"

// What the web browser control offers the extensions it loads (see BrowserExtensions.h), through the
// in-process component interface. The control hands an extension object a site (IObjectWithSite::SetSite)
// that is an IServiceProvider: service SID_STopLevelBrowser gives the window's IServiceProvider, and
// through it service SID_SWebBrowserApp gives the window's IBrowserWindow.
namespace platform::web {

inline constexpr com::Guid SID_STopLevelBrowser = com::makeGuid("{4C96BE40-915C-11CF-99D3-00AA004AE837}");
inline constexpr com::Guid SID_SWebBrowserApp = com::makeGuid("{0002DF05-0000-0000-C000-000000000046}");
inline constexpr com::Guid IID_IBrowserWindow = com::makeGuid("{5B8C6F2E-3D41-4C7A-9E15-7A2D0B6C4E91}");

// The browser window of an extension's site. Every call is synchronous: it returns when the page has
// answered (see WebBrowser::pageDocuments).
struct IBrowserWindow : com::IUnknown {
    // The address of the page shown, "" before the first.
    virtual com::HRESULT LocationURL(com::ComText* url) = 0;
    // Takes stock of the page's documents: the top document (index 0), then every frame document the
    // engine lets the page reach, at any depth. The calls below refer to this stock.
    virtual com::HRESULT ReadDocuments(quint32* count) = 0;
    virtual com::HRESULT DocumentURL(quint32 document, com::ComText* url) = 0;
    virtual com::HRESULT PasswordFieldCount(quint32 document, quint32* count) = 0;
    // The field's maximum length, -1 when it has none.
    virtual com::HRESULT PasswordFieldMaxLength(quint32 document, quint32 field, qint32* maxLength) = 0;
    // Sets the value of every password field of the document; `set` receives how many were set.
    virtual com::HRESULT SetPasswordFields(quint32 document, const char16_t* text, quint32 length, quint32* set) = 0;

protected:
    ~IBrowserWindow() = default;
};

} // namespace platform::web
