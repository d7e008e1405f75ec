#pragma once

#include "vl/foundation/clsPreference.h"

#include <QString>

#include <memory>

namespace orvel::test {

// The report mail preferences of the tests: the loopback SMTP test server (vl/net/tests/data/smtp_test_server.py)
// on `port`, logging in as "robot" with "pw".
inline void useLoopbackReportServer(const QString& port) {
    SetPreferenceInstance(std::make_shared<clsPreference>());
    clsPreference& preference = g_oPreference();
    preference.setReporterName(QStringLiteral("Report Robot"));
    preference.setEmail(QStringLiteral("robot@bakers.example"));
    preference.setSMTPServer(QStringLiteral("127.0.0.1"));
    preference.setSMTPPort(port);
    preference.setSMTPAuthentication(1);
    preference.setSMTPUsername(QStringLiteral("robot"));
    preference.setSMTPPassword(QStringLiteral("pw"));
}

} // namespace orvel::test
