#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/Settings.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace lumora::test {

// The account "Main" in the program folder with its user `fullName` <`address`>; the general settings get
// their defaults with the default-client question declined. The caller saves the settings when it is ready.
inline void SeedMainAccount(const QString& program, UserSettings& user, GeneralSettings& general,
                            const QString& fullName, const QString& address) {
    ASSERT_TRUE(QDir().mkpath(program + "/Accounts/Main"));
    AccountList accounts;
    Accounts_Add(accounts, "Main", "Main", "", {address});
    ASSERT_EQ(Accounts_Save(accounts, program), 1);
    UserSettings_SetDefaults(user, "Main");
    user.fullName = fullName;
    user.emailAddress = address;
    GeneralSettings_SetDefaults(general, 1024);
    general.defaultClientDeclined = 1;
}

} // namespace lumora::test
