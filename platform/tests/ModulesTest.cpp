#include "platform/Modules.h"

#include "tests/support/OrvelTest.h"

namespace {

class ModulesTest : public orvel::test::OrvelTest {};

// A module that is not there, or not a library, or without the entry asked for, gives no function and
// says why; the program goes on. (Modules that load are shown by the browser and sound tests.)
TEST_F(ModulesTest, WhatCannotBeLoadedGivesNoFunctionAndSaysWhy) {
    QString error;
    EXPECT_EQ(platform::loadModuleEntry(QStringLiteral("orvel_nothing.so"), "entry",
                                        tempPath(QStringLiteral("orvel_nothing.so")), &error),
              nullptr);
    EXPECT_EQ(error, QStringLiteral("orvel_nothing.so is not installed"));

    const QString text = writeFile(QStringLiteral("orvel_text.so"), "no library at all");
    error.clear();
    EXPECT_EQ(platform::loadModuleEntry(QStringLiteral("orvel_text.so"), "entry", text, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QStringLiteral("orvel_text.so is not installed"));

    // A real library without the entry: the C library itself.
    error.clear();
    EXPECT_EQ(platform::loadModuleEntry(QStringLiteral("libc.so.6"), "orvel_no_such_entry",
                                        QStringLiteral("/lib/x86_64-linux-gnu/libc.so.6"), &error),
              nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("orvel_no_such_entry"))) << error.toStdString();
}

} // namespace
