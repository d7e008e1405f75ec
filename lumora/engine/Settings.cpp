#include "lumora/engine/Settings.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"
#include "platform/Random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumora {

namespace {

const QString kGeneralFile = QStringLiteral("GeneralSettings.dat");
const QString kUserFile = QStringLiteral("UserSettings.dat");
const QString kConnectionFile = QStringLiteral("ConnectionSettings.dat");

// Reads a fixed record that must be the whole file. Missing: false with `missing` set. A file of
// another size (or unreadable) shows the out-of-date box and gives false.
bool readRecord(const QString& path, const QString& name, qsizetype size, QByteArray& bytes, bool& missing) {
    const StoreLoad result = loadStoreBounded(path, bytes, size);
    missing = result == StoreLoad::Missing;
    if (missing)
        return false;
    if (result != StoreLoad::Read || bytes.size() != size) {
        showOutOfDateOrCorrupt(name);
        return false;
    }
    return true;
}

bool writeRecord(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (saveStore(path, bytes))
        return true;
    showCouldntSave(path);
    return false;
}

QString userSettingsPath(const QString& programFolder, const QString& accountFolder) {
    const QString folder = accountFolderPath(programFolder, accountFolder);
    return folder.isEmpty() ? QString() : folder + u'/' + kUserFile;
}

} // namespace

void GeneralSettings_SetDefaults(GeneralSettings& s, int screenWidth) {
    const QByteArray image = s.image;
    s = GeneralSettings{};
    s.image = image;
    if (screenWidth <= 800) {
        s.windowLeft = 0;
        s.windowTop = 0;
        s.windowRight = 800;
        s.windowBottom = 600;
    }
}

int GeneralSettings_Load(GeneralSettings& s, const QString& programFolder, int screenWidth) {
    const QString path = programFolder + u'/' + kGeneralFile;
    QByteArray bytes;
    bool missing = false;
    if (!readRecord(path, kGeneralFile, GeneralSettings::kSize, bytes, missing)) {
        if (missing) {
            GeneralSettings_SetDefaults(s, screenWidth);
            GeneralSettings_Save(s, programFolder);
        }
        return 0;
    }
    const FixedRecord r(bytes, GeneralSettings::kSize);
    s.image = bytes;
    std::int32_t* fields[] = {&s.version,         &s.windowLeft,           &s.windowTop,
                              &s.windowRight,     &s.windowBottom,         &s.defaultClientDeclined,
                              &s.noStartupCheck,  &s.playSounds,           &s.flagIcons,
                              &s.clock24,         &s.spellingWarningSound, &s.underlineSpelling,
                              &s.sendImmediately, &s.autoCheckMinutes,     &s.reserved56,
                              &s.fontSize,        &s.wrapColumn,           &s.chooseAccountOnStartup,
                              &s.minimizeToTray};
    for (qsizetype i = 0; i < qsizetype(std::size(fields)); ++i)
        *fields[i] = r.int32At(i * 4);
    if (s.version == GeneralSettings::kVersion)
        return 1;
    showOutOfDateOrCorrupt(kGeneralFile);
    return 0;
}

int GeneralSettings_Save(GeneralSettings& s, const QString& programFolder) {
    s.version = GeneralSettings::kVersion;
    FixedRecord r(s.image, GeneralSettings::kSize);
    const std::int32_t fields[] = {s.version,         s.windowLeft,           s.windowTop,
                                   s.windowRight,     s.windowBottom,         s.defaultClientDeclined,
                                   s.noStartupCheck,  s.playSounds,           s.flagIcons,
                                   s.clock24,         s.spellingWarningSound, s.underlineSpelling,
                                   s.sendImmediately, s.autoCheckMinutes,     s.reserved56,
                                   s.fontSize,        s.wrapColumn,           s.chooseAccountOnStartup,
                                   s.minimizeToTray};
    for (qsizetype i = 0; i < qsizetype(std::size(fields)); ++i)
        r.setInt32(i * 4, fields[i]);
    const bool ok = writeRecord(programFolder + u'/' + kGeneralFile, r.data());
    if (ok)
        s.image = r.data();
    if (s.fontSize < 12)
        s.fontSize = 15;
    return ok ? 1 : 0;
}

std::int32_t UserSettings_DrawOwnerId(platform::Random& random) {
    const int r1 = random.next();
    const int r2 = random.next();
    const int r3 = random.next();
    return (r1 % 1000) * 1000000 + (r2 % 1000) * 1000 + (r3 % 1000);
}

void UserSettings_SetDefaults(UserSettings& s, const QString& accountFolder) {
    s = UserSettings{};
    s.accountFolder = accountFolder;
    s.ownerId = UserSettings_DrawOwnerId(platform::programRandom());
}

int UserSettings_Load(UserSettings& s, const QString& programFolder, const QString& accountFolder) {
    const QString path = userSettingsPath(programFolder, accountFolder);
    QByteArray bytes;
    bool missing = false;
    if (path.isEmpty() || !readRecord(path, kUserFile, UserSettings::kSize, bytes, missing)) {
        UserSettings_SetDefaults(s, accountFolder);
        if (missing)
            UserSettings_Save(s, programFolder, accountFolder);
        return 0;
    }
    const FixedRecord r(bytes, UserSettings::kSize);
    s.image = bytes;
    s.version = r.int32At(0);
    s.ownerId = r.int32At(4);
    s.lastEmailId = r.int32At(8);
    s.fullName = r.textAt(12, 128);
    s.emailAddress = r.textAt(140, 128);
    s.junkThreshold = r.int32At(268);
    s.junkShowThreshold = r.int32At(272);
    s.deleteJunkExecutables = r.int32At(288);
    s.signature = r.textAt(292, 1024);
    s.accountFolder = r.textAt(1316, 260);
    s.childAccount = r.int32At(1576);
    s.newestOnRight = r.int32At(1588);
    s.junkDeletion = r.int32At(1620);
    s.iconSortOrder = r.int32At(1624);
    s.serverPairId = r.int32At(1628);
    return s.version == UserSettings::kVersion ? 1 : 0;
}

int UserSettings_Save(UserSettings& s, const QString& programFolder, const QString& accountFolder) {
    s.version = UserSettings::kVersion;
    FixedRecord r(s.image, UserSettings::kSize);
    r.setInt32(0, s.version);
    r.setInt32(4, s.ownerId);
    r.setInt32(8, s.lastEmailId);
    r.setText(12, 128, s.fullName);
    r.setText(140, 128, s.emailAddress);
    r.setInt32(268, s.junkThreshold);
    r.setInt32(272, s.junkShowThreshold);
    r.setInt32(288, s.deleteJunkExecutables);
    r.setText(292, 1024, s.signature);
    r.setText(1316, 260, s.accountFolder);
    r.setInt32(1576, s.childAccount);
    r.setInt32(1588, s.newestOnRight);
    r.setInt32(1620, s.junkDeletion);
    r.setInt32(1624, s.iconSortOrder);
    r.setInt32(1628, s.serverPairId);
    const QString path = userSettingsPath(programFolder, accountFolder);
    if (path.isEmpty()) {
        showCouldntSave(accountsFolder(programFolder) + u'/' + accountFolder + u'/' + kUserFile);
        return 0;
    }
    if (!writeRecord(path, r.data()))
        return 0;
    s.image = r.data();
    return 1;
}

int ConnectionSettings_Load(ConnectionSettings& old, const QString& programFolder, int screenWidth, int screenHeight) {
    QByteArray bytes;
    bool missing = false;
    if (!readRecord(programFolder + u'/' + kConnectionFile, kConnectionFile, ConnectionSettings::kSize, bytes, missing))
        return 0;
    const FixedRecord r(bytes, ConnectionSettings::kSize);
    old.version = r.int32At(0);
    old.pop3Server = r.textAt(4, 128);
    old.smtpServer = r.textAt(132, 128);
    old.userName = r.textAt(260, 128);
    old.password = r.textAt(388, 128);
    old.leaveOnServer = r.int32At(516);
    old.autoCheckMinutes = r.int32At(520);
    old.sizeLimitK = r.int32At(524);
    old.windowLeft = r.int32At(528);
    old.windowTop = r.int32At(532);
    old.windowRight = r.int32At(536);
    old.windowBottom = r.int32At(540);
    old.smtpAuthentication = r.int32At(544);
    old.sendImmediately = r.int32At(548);
    old.defaultClientDeclined = r.int32At(552);
    old.noStartupCheck = r.int32At(556);
    old.carried576 = r.int32At(576);
    old.downloadCount = r.int32At(580);
    if (old.windowLeft > screenWidth || old.windowTop > screenHeight || old.windowRight < 32 || old.windowBottom < 32) {
        old.windowLeft = 100;
        old.windowTop = 100;
        old.windowRight = 900;
        old.windowBottom = 700;
    }
    return old.version == 1000 ? 1 : 0;
}

void ConnectionSettings_Delete(const QString& programFolder) {
    QFile::remove(programFolder + u'/' + kConnectionFile);
}

int GeneralSettings_ConvertConnectionSettings(GeneralSettings& s, const ConnectionSettings& old,
                                              const QString& programFolder, int screenWidth) {
    GeneralSettings_SetDefaults(s, screenWidth);
    s.autoCheckMinutes = old.autoCheckMinutes;
    s.windowLeft = old.windowLeft;
    s.windowTop = old.windowTop;
    s.windowRight = old.windowRight;
    s.windowBottom = old.windowBottom;
    s.sendImmediately = old.sendImmediately;
    s.defaultClientDeclined = old.defaultClientDeclined;
    s.noStartupCheck = old.noStartupCheck;
    s.reserved56 = old.carried576;
    return GeneralSettings_Save(s, programFolder);
}

} // namespace lumora
