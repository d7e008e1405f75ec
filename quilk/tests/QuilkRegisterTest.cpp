// The suite's registration command run as a user runs it, on the real libquilk.so: afterwards the browser
// control finds the password tool, and after -u no longer.
#include "platform/web/BrowserExtensions.h"
#include "tests/support/OrvelTest.h"

#include <QFileInfo>
#include <QProcess>
#include <dlfcn.h>

namespace {

const QString kRegisterLibrary = QStringLiteral(QUILK_LIBRARY_FILE);
const QString kRegisterProgram = QStringLiteral(ORVEL_REGISTER_PROGRAM);

struct RegisterRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class QuilkRegisterTest : public orvel::test::OrvelTest {
protected:
    // The command in `folder`, with the test's per-user world in its environment.
    static RegisterRun runRegister(const QStringList& arguments, const QString& folder = {}) {
        QProcess process;
        process.setProgram(kRegisterProgram);
        process.setArguments(arguments);
        if (!folder.isEmpty())
            process.setWorkingDirectory(folder);
        process.start();
        RegisterRun run;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "orvel-register did not end normally: " << process.readAllStandardError().toStdString();
            return run;
        }
        run.exitCode = process.exitCode();
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    static QStringList extensionButtons() {
        QStringList found;
        for (const platform::web::BrowserExtension& extension : platform::web::registeredBrowserExtensions())
            found << extension.buttonText + "=" + extension.library;
        return found;
    }
};

TEST_F(QuilkRegisterTest, RegisteringTheLibraryShowsItsButtonAndUnregisteringTakesItAway) {
    ASSERT_TRUE(extensionButtons().isEmpty());
    // Named relative to the folder it is run in, as a user types it: registered under its absolute name.
    const QFileInfo library(kRegisterLibrary);
    RegisterRun run = runRegister({library.fileName()}, library.absolutePath());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "\"" + library.absoluteFilePath() + "\" is registered.\n");
    EXPECT_EQ(extensionButtons(), QStringList{"Quillet=" + library.absoluteFilePath()});

    run = runRegister({library.absoluteFilePath(), "-u"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "\"" + library.absoluteFilePath() + "\" is unregistered.\n");
    EXPECT_TRUE(extensionButtons().isEmpty());
}

TEST_F(QuilkRegisterTest, WhatCannotBeRegisteredIsSaidInWordsAndChangesNothing) {
    const QString text = writeFile("notes.txt", "not a library\n");
    // A library without the entry points: the Qt core library this test runs on.
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&qVersion), &info) && info.dli_fname);
    const QString plain = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    const struct {
        QStringList arguments;
        int exitCode;
        QString message; // what the error output holds
    } cases[] = {
        {{}, 2, "usage: orvel-register <library> [-u]"},
        {{"-x", kRegisterLibrary}, 2, "usage: orvel-register <library> [-u]"},
        {{kRegisterLibrary, kRegisterLibrary}, 2, "usage: orvel-register <library> [-u]"},
        {{tempPath("missing.so")}, 1, "\"" + tempPath("missing.so") + "\" cannot be found."},
        {{tempPath()}, 1, "\"" + tempPath() + "\" is no file."},
        {{text}, 1, "\"" + text + "\" cannot be loaded as a library:"},
        {{plain}, 1, "\"" + plain + "\" has no entry point DllRegisterServer: it cannot be registered this way."},
        {{plain, "-u"}, 1, "\"" + plain + "\" has no entry point DllUnregisterServer: it cannot be unregistered"},
    };
    for (const auto& c : cases) {
        const RegisterRun run = runRegister(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_TRUE(extensionButtons().isEmpty());
}

} // namespace
