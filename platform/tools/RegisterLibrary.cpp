// orvel-register: registers an in-process library of the suite (see platform/Component.h) by calling its
// DllRegisterServer, or unregisters it with -u through its DllUnregisterServer. The library writes its own
// entries into the suite's registry store; programs that host such libraries find them there.
#include "platform/Component.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <dlfcn.h>

namespace {

void say(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

int usage() {
    say(stderr, QStringLiteral("usage: orvel-register <library> [-u]\n"
                               "Registers an in-process library with the suite by its DllRegisterServer entry point;\n"
                               "-u unregisters it by its DllUnregisterServer entry point."));
    return 2;
}

int fail(const QString& text) {
    say(stderr, QStringLiteral("orvel-register: ") + text);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool unregister = arguments.removeAll(QStringLiteral("-u")) > 0;
    if (arguments.size() != 1 || arguments.first().isEmpty() || arguments.first().startsWith(QLatin1Char('-')))
        return usage();

    const QFileInfo info(arguments.first());
    // The library records the file name it was loaded from: always an absolute one, and never a bare name
    // that the loader would look for on its own search path.
    const QString library = info.absoluteFilePath();
    if (!info.exists())
        return fail(QStringLiteral("\"%1\" cannot be found.").arg(library));
    if (!info.isFile())
        return fail(QStringLiteral("\"%1\" is no file.").arg(library));
    void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(
            QStringLiteral("\"%1\" cannot be loaded as a library: %2").arg(library, QString::fromLocal8Bit(dlerror())));

    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    using Entry = platform::com::HRESULT (*)();
    const auto call = reinterpret_cast<Entry>(dlsym(handle, entry));
    if (!call) {
        dlclose(handle);
        return fail(QStringLiteral("\"%1\" has no entry point %2: it cannot be %3 this way.")
                        .arg(library, QLatin1String(entry),
                             unregister ? QStringLiteral("unregistered") : QStringLiteral("registered")));
    }
    const platform::com::HRESULT result = call();
    dlclose(handle);
    if (platform::com::failed(result))
        return fail(QStringLiteral("%1 of \"%2\" failed (result 0x%3).")
                        .arg(QLatin1String(entry), library)
                        .arg(quint32(result), 8, 16, QLatin1Char('0')));
    say(stdout, QStringLiteral("\"%1\" is %2.")
                    .arg(library, unregister ? QStringLiteral("unregistered") : QStringLiteral("registered")));
    return 0;
}
