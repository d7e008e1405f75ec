/*
 * Redirects a test's environment variables into a temporary folder and undoes that when the test
 * ends. SetUp() replaces each variable through setVariable(), which notes the old value in
 * m_saved, and TearDown() walks those notes backwards. Other layers hang their own clean-up on the
 * test through one program-wide store of hooks, filled by addStateReset() and addEndOfTestCheck()
 * before the tests run.
 */
#include "tests/support/OrvelTest.h"

#include "platform/MousePointer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvel::test {

namespace {

// One NUL byte, which no real variable can hold, so a variable that was set to nothing is not
// mistaken for one that was unset.
const QByteArray kUnset("\0", 1);

struct StateHooks {
    QList<std::function<void()>> atStart, atEnd, checks;
};

StateHooks& hooks() {
    // Built on the first call, so static objects in other units can register before this unit's
    // own statics are set up.
    static StateHooks h;
    return h;
}

} // namespace

void addStateReset(std::function<void()> reset, bool alsoAtStart) {
    if (alsoAtStart)
        hooks().atStart.append(reset);
    hooks().atEnd.append(std::move(reset));
}

void addEndOfTestCheck(std::function<void()> check) {
    hooks().checks.append(std::move(check));
}

void OrvelTest::setVariable(const char* name, const QString& value) {
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset});
    qputenv(name, value.toLocal8Bit());
}

void OrvelTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    const QString base = m_dir.path();
    for (const char* sub : {"root", "home", "home/.local/share", "home/.config", "home/.cache", "tmp", "runtime"})
        QDir().mkpath(base + '/' + sub);
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setVariable("ORVEL_ROOT", base + "/root");
    setVariable("HOME", base + "/home");
    setVariable("XDG_DATA_HOME", base + "/home/.local/share");
    setVariable("XDG_CONFIG_HOME", base + "/home/.config");
    setVariable("XDG_CACHE_HOME", base + "/home/.cache");
    setVariable("XDG_RUNTIME_DIR", base + "/runtime");
    setVariable("TMPDIR", base + "/tmp");
    for (const auto& reset : hooks().atStart)
        reset();
}

void OrvelTest::TearDown() {
    // Checks come before resets, which would wipe out what the checks look at; both still run with
    // the test's own folders in the environment.
    for (const auto& check : hooks().checks)
        check();
    for (const auto& reset : hooks().atEnd)
        reset();
    platform::setMousePointer(platform::vbDefault);
    // Backwards, so a variable set twice ends with its oldest value.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->second == kUnset)
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
    m_saved.clear();
}

QString OrvelTest::tempPath(const QString& relative) const {
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + '/' + relative;
}

bool OrvelTest::libraryLoaded(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

QString OrvelTest::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString path = tempPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write fixture " << path.toStdString();
    f.write(bytes);
    return path;
}

QByteArray OrvelTest::readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace orvel::test
