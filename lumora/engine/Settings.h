#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {
class Random;
}

// The two fixed settings records. Both are the whole of their file and are read and written byte for
// byte; bytes the program does not use (reserved blocks) are kept as read.
namespace lumora {

struct GeneralSettings {
    static constexpr qsizetype kSize = 164;
    static constexpr std::int32_t kVersion = 2000;

    std::int32_t version = kVersion;
    std::int32_t windowLeft = 80;
    std::int32_t windowTop = 60;
    std::int32_t windowRight = 880;
    std::int32_t windowBottom = 710;
    std::int32_t defaultClientDeclined = 0;
    std::int32_t noStartupCheck = 1;
    std::int32_t playSounds = 1;
    std::int32_t flagIcons = 1;
    std::int32_t clock24 = 1;
    std::int32_t spellingWarningSound = 1;
    std::int32_t underlineSpelling = 1;
    std::int32_t sendImmediately = 0;
    std::int32_t autoCheckMinutes = 0;
    std::int32_t reserved56 = 0; // carried over from the old connection settings; nothing reads it
    std::int32_t fontSize = 15;  // 14 Tiny, 15 Small, 17 Medium, 20 Large, 24 Huge
    std::int32_t wrapColumn = 0;
    std::int32_t chooseAccountOnStartup = 0;
    std::int32_t minimizeToTray = 0;
    QByteArray image; // the record as last read; reserved bytes are written back from it
};

struct UserSettings {
    static constexpr qsizetype kSize = 2700;
    static constexpr std::int32_t kVersion = 1000;

    std::int32_t version = kVersion;
    std::int32_t ownerId = 0;
    std::int32_t lastEmailId = 0;
    QString fullName;     // 128
    QString emailAddress; // 128
    std::int32_t junkThreshold = 75;
    std::int32_t junkShowThreshold = 50;
    std::int32_t deleteJunkExecutables = 1;
    QString signature;     // 1024
    QString accountFolder; // 260
    std::int32_t childAccount = 0;
    std::int32_t newestOnRight = 0;
    std::int32_t junkDeletion = 1; // 4 day, 3 week, 2 month, 1 year, 0 never
    std::int32_t iconSortOrder = 0;
    std::int32_t serverPairId = 0;
    QByteArray image;
};

// The defaults; the window rectangle depends on the screen's width.
void GeneralSettings_SetDefaults(GeneralSettings& settings, int screenWidth);

// Reads "GeneralSettings.dat". 1 when read with version 2000. A missing file gives the defaults,
// written at once, and 0. Another version shows the out-of-date box and keeps the values read (0). A
// file that is not one record long is refused with the same box; the record and the file stay as they
// were (0).
int GeneralSettings_Load(GeneralSettings& settings, const QString& programFolder, int screenWidth);

// Writes the 164 bytes with version 2000; afterwards a font size below 12 becomes 15 in memory. On
// failure the "Couldn't save" box, 0.
int GeneralSettings_Save(GeneralSettings& settings, const QString& programFolder);

// Three draws of the generator, each taken modulo 1000, as nine decimal digits.
std::int32_t UserSettings_DrawOwnerId(platform::Random& random);

// The defaults with the given account folder and a newly drawn owner id (the program's generator).
void UserSettings_SetDefaults(UserSettings& settings, const QString& accountFolder);

// The account's "UserSettings.dat"; empty for a folder name that is no account folder.
QString UserSettings_Path(const QString& programFolder, const QString& accountFolder);

// Reads the account's "UserSettings.dat": 1 when its version is 1000. A missing file gives the defaults
// (with a new owner id), written at once, and 0. A file that is not one record long is refused with the
// out-of-date box, and the record gets the defaults for the folder in memory only (so that nothing of
// another account is used), 0; the file stays as it was.
int UserSettings_Load(UserSettings& settings, const QString& programFolder, const QString& accountFolder);

// Writes the 2700 bytes with version 1000 into the account's folder (created when missing). On failure
// the "Couldn't save" box, 0. The last email id is never lowered: a record read before ids were given out
// since (by the filing, another window) keeps the file's higher one, in memory too.
int UserSettings_Save(UserSettings& settings, const QString& programFolder, const QString& accountFolder);

// The last email id the account's "UserSettings.dat" holds; 0 when the file is missing or not one record long.
std::int32_t UserSettings_StoredLastEmailId(const QString& programFolder, const QString& accountFolder);

// The percentage from which icons show their junk score.
inline std::int32_t junkShowThresholdFor(std::int32_t junkThreshold) {
    return junkThreshold * 50 / 75;
}

// The old single-connection settings file, read once at start-up and then removed.
struct ConnectionSettings {
    static constexpr qsizetype kSize = 1664;

    std::int32_t version = 0;
    QString pop3Server;
    QString smtpServer;
    QString userName;
    QString password;
    std::int32_t leaveOnServer = 0;
    std::int32_t autoCheckMinutes = 0;
    std::int32_t sizeLimitK = 0;
    std::int32_t windowLeft = 0;
    std::int32_t windowTop = 0;
    std::int32_t windowRight = 0;
    std::int32_t windowBottom = 0;
    std::int32_t smtpAuthentication = 0;
    std::int32_t sendImmediately = 0;
    std::int32_t defaultClientDeclined = 0;
    std::int32_t noStartupCheck = 0;
    std::int32_t carried576 = 0;
    std::int32_t downloadCount = 0;
};

// Reads "ConnectionSettings.dat": 0 when it does not exist (or is not a whole record, after the
// out-of-date box); otherwise repairs a window rectangle that lies off the screen and returns 1 only for
// version 1000.
int ConnectionSettings_Load(ConnectionSettings& old, const QString& programFolder, int screenWidth, int screenHeight);

// Deletes "ConnectionSettings.dat".
void ConnectionSettings_Delete(const QString& programFolder);

// The general settings made from the old file: the defaults with the old window, send and start-up
// values; then written (0 and the box when that fails).
int GeneralSettings_ConvertConnectionSettings(GeneralSettings& settings, const ConnectionSettings& old,
                                              const QString& programFolder, int screenWidth);

} // namespace lumora
