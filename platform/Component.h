#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <utility>

// In-process components: the suite's own small binary interface between a host program and a library it
// loads with dlopen. Objects are reference counted and hand out interfaces by GUID; a library creates
// its objects through a class factory and exports four functions with C linkage:
//
//     HRESULT DllGetClassObject(const Guid& classId, const Guid& interfaceId, void** object);
//     HRESULT DllCanUnloadNow();
//     HRESULT DllRegisterServer();
//     HRESULT DllUnregisterServer();
//
// Interfaces are C++ classes of pure virtual functions built by the one compiler of the suite; every
// method gives an HRESULT or a reference count. Texts cross the boundary as ComText (UTF-16 from malloc),
// never as Qt types, so that a library keeps its own copy of the platform code.
//
// A library registers a class in the registry store under HKEY_CLASSES_ROOT "CLSID\{class id}": the
// default value of its sub-key "InprocServer32" is the library's absolute file name and the value
// "ThreadingModel" says "Apartment" (every call comes on the one UI thread).
namespace platform::com {

using HRESULT = qint32;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = qint32(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = qint32(0x80004002u);
inline constexpr HRESULT E_POINTER = qint32(0x80004003u);
inline constexpr HRESULT E_FAIL = qint32(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = qint32(0x8000FFFFu);
inline constexpr HRESULT E_INVALIDARG = qint32(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = qint32(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = qint32(0x80040111u);

constexpr bool succeeded(HRESULT result) {
    return result >= 0;
}
constexpr bool failed(HRESULT result) {
    return result < 0;
}

struct Guid {
    quint32 data1 = 0;
    quint16 data2 = 0;
    quint16 data3 = 0;
    quint8 data4[8] = {};

    constexpr bool operator==(const Guid&) const = default;
};

namespace detail {
constexpr int hexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}
constexpr quint64 hexField(const char* text, int from, int digits) {
    quint64 value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hexDigit(text[from + i]);
        if (d < 0)
            throw "not a GUID"; // a compile-time error in a constant
        value = value * 16 + quint64(d);
    }
    return value;
}
} // namespace detail

// A GUID constant from its text in braces: makeGuid("{3335A333-A789-11CE-86F8-0020AFD8C6DB}").
constexpr Guid makeGuid(const char (&text)[39]) {
    if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' || text[37] != '}')
        throw "not a GUID";
    Guid g;
    g.data1 = quint32(detail::hexField(text, 1, 8));
    g.data2 = quint16(detail::hexField(text, 10, 4));
    g.data3 = quint16(detail::hexField(text, 15, 4));
    g.data4[0] = quint8(detail::hexField(text, 20, 2));
    g.data4[1] = quint8(detail::hexField(text, 22, 2));
    for (int i = 0; i < 6; ++i)
        g.data4[2 + i] = quint8(detail::hexField(text, 25 + 2 * i, 2));
    return g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, 38 characters.
QString guidToString(const Guid& guid);
// Reads the form above in any case, braces required; nothing for anything else.
std::optional<Guid> guidFromString(QStringView text);

// A text handed out through an interface: UTF-16 code units from std::malloc. The receiver owns it and
// frees it with freeText (or takes it over with takeText).
struct ComText {
    char16_t* data = nullptr;
    quint32 length = 0;
};
// A copy of `text`; an empty ComText for an empty text or when memory runs out.
ComText allocText(QStringView text);
void freeText(ComText& text);
// The text as a QString; frees it.
QString takeText(ComText& text);

struct IUnknown {
    virtual HRESULT QueryInterface(const Guid& interfaceId, void** object) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    // A new object of the factory's class, handed out as `interfaceId`. Aggregation is not offered: a
    // non-null `outer` gives CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& interfaceId, void** object) = 0;
    // While locked, the library stays loaded (DllCanUnloadNow gives S_FALSE).
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// An object that a host hands its site: the host's side, through which the object reaches the host.
struct IObjectWithSite : IUnknown {
    virtual HRESULT SetSite(IUnknown* site) = 0;
    virtual HRESULT GetSite(const Guid& interfaceId, void** site) = 0;

protected:
    ~IObjectWithSite() = default;
};

// One command of a QueryStatus request and the flags the target gives it.
struct OleCmd {
    quint32 cmdID = 0;
    quint32 cmdf = 0;
};
inline constexpr quint32 OLECMDF_SUPPORTED = 1;
inline constexpr quint32 OLECMDF_ENABLED = 2;

// Arguments of Exec. The hosts of the suite pass none; the type is only named.
struct ComVariant;

// An object that runs commands: a host asks which it supports and runs one.
struct IOleCommandTarget : IUnknown {
    virtual HRESULT QueryStatus(const Guid* group, quint32 count, OleCmd* commands, void* commandText) = 0;
    virtual HRESULT Exec(const Guid* group, quint32 commandId, quint32 options, ComVariant* input,
                         ComVariant* output) = 0;

protected:
    ~IOleCommandTarget() = default;
};

// Hands out services of a host by service id.
struct IServiceProvider : IUnknown {
    virtual HRESULT QueryService(const Guid& service, const Guid& interfaceId, void** object) = 0;

protected:
    ~IServiceProvider() = default;
};

inline constexpr Guid IID_IUnknown = makeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IClassFactory = makeGuid("{00000001-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IObjectWithSite = makeGuid("{FC4801A3-2BA9-11CF-A229-00AA003D7352}");
inline constexpr Guid IID_IOleCommandTarget = makeGuid("{B722BCCB-4E68-101B-A2BC-00AA00404770}");
inline constexpr Guid IID_IServiceProvider = makeGuid("{6D5140C1-7436-11CE-8034-00AA006009FA}");

// The four exports, as a host finds them with dlsym.
using DllGetClassObjectFn = HRESULT (*)(const Guid& classId, const Guid& interfaceId, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

// Holds one reference to an interface and releases it when it goes.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller owns.
    explicit ComPtr(T* owned) : m_p(owned) {}
    ComPtr(const ComPtr& other) : m_p(other.m_p) {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For an out parameter: releases what is held and gives the slot to fill.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&m_p);
    }
    // Asks the held object for another interface.
    template <class U> ComPtr<U> query(const Guid& interfaceId) const {
        ComPtr<U> other;
        if (m_p && failed(m_p->QueryInterface(interfaceId, other.put())))
            other.reset();
        return other;
    }

private:
    T* m_p = nullptr;
};

} // namespace platform::com
