/*
 * Runs a registered function in a second process of the same test executable. startChild puts the
 * name in the child's environment, where the test main reads it and calls runRegisteredChild
 * instead of the tests. runChild adds waiting, a time limit and the collected output.
 */
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcessEnvironment>
#include <cstdio>

namespace orvel::test {

namespace {
// A function-local static is built on first use, so registrations made during static
// initialization work in whatever order the source files initialize.
QHash<QString, ChildFunction>& registry() {
    static QHash<QString, ChildFunction> functions;
    return functions;
}
} // namespace

bool registerChild(const QString& name, ChildFunction function) {
    registry().insert(name, std::move(function));
    return true;
}

int runRegisteredChild(const QString& name, const QStringList& args) {
    const auto it = registry().constFind(name);
    if (it == registry().constEnd()) {
        std::fprintf(stderr, "no test child named %s\n", qPrintable(name));
        return 127;
    }
    return (*it)(args);
}

std::unique_ptr<QProcess> startChild(const QString& name, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, name);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(), args);
    return process;
}

ChildResult runChild(const QString& name, const QStringList& args, int timeoutMs) {
    ChildResult result;
    auto process = startChild(name, args);
    if (!process->waitForStarted(timeoutMs))
        return result;
    // The limit applies to starting and finishing separately: with 60000 the call can take 120 s,
    // plus 2 s after a kill.
    result.finished = process->waitForFinished(timeoutMs);
    if (!result.finished) {
        process->kill();
        process->waitForFinished(2000);
    }
    result.exitCode = process->exitCode();
    result.output = process->readAll();
    return result;
}

} // namespace orvel::test
