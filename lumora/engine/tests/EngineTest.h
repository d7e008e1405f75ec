#pragma once

#include "BoxRecorder.h"

#include "lumora/engine/AccountFiles.h"

#include "platform/Folders.h"

#include <QDir>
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

    QString program;
};
