#pragma once

#include "lumora/engine/AccountStore.h"
#include "lumora/engine/MessageSink.h"

#include "platform/Folders.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QList>
#include <QString>

#include <memory>

// Records every box the engine shows, and answers each with OK, for as long as it lives.
struct RecordingSink : lumora::MessageSink {
    struct Box {
        QString title;
        QString text;
        lumora::MessageIcon icon;
    };
    QList<Box> boxes;

    RecordingSink() : m_previous(lumora::setMessageSink(this)) {}
    ~RecordingSink() override { lumora::setMessageSink(m_previous); }
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    int show(const QString& title, const QString& text, lumora::MessageIcon icon, int) override {
        boxes.append({title, text, icon});
        return 1;
    }

private:
    lumora::MessageSink* m_previous;
};

// A test with the program folder of the test's own root, an account folder "Main" in it, and a
// recorder of the boxes shown.
class AccountStoreTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = platform::programFolder(QStringLiteral("lumora"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Accounts/Main")));
        sink = std::make_unique<RecordingSink>();
    }
    void TearDown() override {
        sink.reset();
        OrvelTest::TearDown();
    }

    QString accountFile(const QString& name, const QString& account = QStringLiteral("Main")) const {
        return lumora::accountFilePath(program, account, name);
    }
    void expectOneCorruptBox(const QString& fileName) const {
        ASSERT_EQ(sink->boxes.size(), 1);
        EXPECT_EQ(sink->boxes[0].title, "Lumora Email");
        EXPECT_EQ(sink->boxes[0].text, "This file appears to be out of date or corrupt:\n\n    " + fileName);
        EXPECT_EQ(sink->boxes[0].icon, lumora::MessageIcon::Warning);
    }

    QString program;
    std::unique_ptr<RecordingSink> sink;
};
