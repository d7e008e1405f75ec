#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Tests that need a second process (two programs sharing a file, a second instance) run a "child":
// a function registered by name in the same test executable, started as a new process of it.
namespace orvel::test {

inline constexpr const char* kChildVariable = "ORVEL_TEST_CHILD";

using ChildFunction = std::function<int(const QStringList& args)>;

bool registerChild(const QString& name, ChildFunction function);
int runRegisteredChild(const QString& name, const QStringList& args);

// Starts the child `name` with the current environment (ORVEL_ROOT and friends included).
std::unique_ptr<QProcess> startChild(const QString& name, const QStringList& args = {});

struct ChildResult {
    int exitCode = -1;
    bool finished = false;
    QByteArray output; // standard output and error together
};
ChildResult runChild(const QString& name, const QStringList& args = {}, int timeoutMs = 60000);

} // namespace orvel::test

// ORVEL_TEST_CHILD(name) { ... return 0; }   -- `args` holds the arguments given to startChild/runChild.
#define ORVEL_TEST_CHILD(name)                                                                                         \
    static int orvelChild_##name(const QStringList& args);                                                             \
    static const bool orvelChildRegistered_##name = orvel::test::registerChild(#name, orvelChild_##name);              \
    static int orvelChild_##name([[maybe_unused]] const QStringList& args)
