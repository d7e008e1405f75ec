#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel::test {

// Gives each test its own per-user world: ORVEL_ROOT, HOME, the XDG folders and TMPDIR all point into
// a fresh temporary folder, and are put back when the test ends. The dialog seam starts empty, and a
// dialog shown without a queued answer, or an answer left unused, fails the test.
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

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/orvel-test-XXXXXX")};
    QList<QPair<QByteArray, QByteArray>> m_saved; // variable, old value ("\0" marks "was unset")
    void setVariable(const char* name, const QString& value);
};

} // namespace orvel::test
