#pragma once

#include "BoxRecorder.h"

#include "lumora/engine/AccountFiles.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// A store test with the program folder of the test's own root and an account folder "Main" in it.
class AccountStoreTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        program = platform::programFolder(QStringLiteral("lumora"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Accounts/Main")));
    }

    QString accountFile(const QString& name, const QString& account = QStringLiteral("Main")) const {
        return lumora::accountFilePath(program, account, name);
    }

    // What Python's email package reads from the message (data/parse_message.py): its headers, the defects it
    // found and its leaf parts.
    QJsonObject parseWithPython(const QByteArray& message) {
        const QString path = tempPath("parsed.eml");
        writeBytes(path, message);
        QProcess p;
        p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                {ORVEL_TEST_DATA_DIR "/parse_message.py", path});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    QString program;
};
