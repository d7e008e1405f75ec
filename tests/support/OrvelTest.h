#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace orvel::test {

// Program-wide state of the code under test (preferences, engines, open logs, the dialog seam, the
// help opener, ...) that one test could leave behind for the next. The layers that own such state
// register how to put it back; every OrvelTest runs the checks, then the resets, when it ends (and
// the resets also before it starts when `alsoAtStart`). Register before the tests run: from main()
// or from the constructor of a static object in an object library linked into the test program.
void addStateReset(std::function<void()> reset, bool alsoAtStart = false);
// A check that reports what a test left that is a fault of the code under test (ADD_FAILURE).
void addEndOfTestCheck(std::function<void()> check);

// Gives each test its own per-user world: ORVEL_ROOT, HOME, the XDG folders and TMPDIR all point into
// a fresh temporary folder, and are put back when the test ends. The mouse pointer and the program-wide
// state registered with addStateReset are put back too; with windows (TestMain) the dialog seam starts
// empty, and a dialog shown without a queued answer, or an answer left unused, fails the test.
class OrvelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Absolute path of `relative` inside the test's temporary folder.
    QString tempPath(const QString& relative = {}) const;
    QString root() const { return tempPath("root"); }

    // Writes bytes to a file inside the temporary folder (folders are created) and returns its path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;
    static QByteArray readFile(const QString& path);

    // Whether a library whose file name holds `name` is loaded into this process (for what must be loaded
    // only when first used). CTest runs each test in a process of its own.
    static bool libraryLoaded(const char* name);

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/orvel-test-XXXXXX")};
    QList<QPair<QByteArray, QByteArray>> m_saved; // variable, old value ("\0" marks "was unset")
    void setVariable(const char* name, const QString& value);
};

} // namespace orvel::test
