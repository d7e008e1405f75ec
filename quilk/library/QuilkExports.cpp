// The four exports of libquilk.so; everything else in the library stays hidden.
#include "quilk/QuilkObj.h"

#include <QFileInfo>
#include <dlfcn.h>

#define QUILK_EXPORT extern "C" __attribute__((visibility("default")))

using platform::com::Guid;
using platform::com::HRESULT;

namespace {
// This library's own file, as the loader found it.
QString libraryFile() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryFile), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}
} // namespace

QUILK_EXPORT HRESULT DllGetClassObject(const Guid& classId, const Guid& interfaceId, void** object) {
    return quilk::getClassObject(classId, interfaceId, object);
}

QUILK_EXPORT HRESULT DllCanUnloadNow() {
    return quilk::canUnloadNow();
}

QUILK_EXPORT HRESULT DllRegisterServer() {
    return quilk::factory().UpdateRegistry(true, libraryFile());
}

QUILK_EXPORT HRESULT DllUnregisterServer() {
    return quilk::factory().UpdateRegistry(false, libraryFile());
}
