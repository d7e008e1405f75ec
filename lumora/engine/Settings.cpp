/*
 * Loads and saves settings held in fixed-size binary records. A layout table pairs byte offsets
 * with struct members; loading checks the file's size, decodes the members through the table and
 * keeps the raw bytes in the struct's image. Saving writes the members over that image, so bytes
 * that no member covers survive a load and save. The image is replaced only after a successful
 * write. The old connection record is only read: its values are converted into general settings,
 * and its file is deleted by a separate call.
 */
#include "lumora/engine/Settings.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"
#include "platform/Random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace lumora {

namespace {

const QString kGeneralFile = QStringLiteral("GeneralSettings.dat");
const QString kUserFile = QStringLiteral("UserSettings.dat");
const QString kConnectionFile = QStringLiteral("ConnectionSettings.dat");

// Reads a fixed record that must be the whole file. Missing: false with `missing` set. A file of
// another size (or unreadable) shows the out-of-date box and gives false.
bool readRecord(const QString& path, const QString& name, qsizetype size, QByteArray& bytes, bool& missing) {
    const StoreLoad result = loadStoreBounded(path, bytes, size);
    // Callers need to tell a missing file from a damaged one: they write defaults only for the
    // missing one, so a damaged file is not overwritten by the load.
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
    // A folder that can't be created is not reported here; the save below then fails and shows the
    // box.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Cleared first so that the box can't report an error number left over from some earlier call.
    errno = 0;
    if (saveStore(path, bytes))
        return true;
    showCouldntSave(path, errno);
    return false;
}

using G = GeneralSettings;
// Offsets are the file format, so moving one misreads existing files. Nineteen 4-byte fields fill
// bytes 0 to 75; the other 88 of the 164 come from the image.
const RecordLayout<G> kGeneralLayout{{{0, &G::version},
                                      {4, &G::windowLeft},
                                      {8, &G::windowTop},
                                      {12, &G::windowRight},
                                      {16, &G::windowBottom},
                                      {20, &G::defaultClientDeclined},
                                      {24, &G::noStartupCheck},
                                      {28, &G::playSounds},
                                      {32, &G::flagIcons},
                                      {36, &G::clock24},
                                      {40, &G::spellingWarningSound},
                                      {44, &G::underlineSpelling},
                                      {48, &G::sendImmediately},
                                      {52, &G::autoCheckMinutes},
                                      {56, &G::reserved56},
                                      {60, &G::fontSize},
                                      {64, &G::wrapColumn},
                                      {68, &G::chooseAccountOnStartup},
                                      {72, &G::minimizeToTray}},
                                     {}};

using U = UserSettings;
// Named because UserSettings_StoredLastEmailId reads this one field straight from the file, and
// must use the same offset as the table.
constexpr qsizetype kLastEmailIdOffset = 8;
// Text entries give offset, then length in bytes, and must not run into the next field: the
// signature at 292 with 1024 bytes ends where the account folder starts, at 1316. Bytes 276 to
// 287, 1580 to 1587, 1592 to 1619 and 1632 onwards have no member and pass through the image.
const RecordLayout<U> kUserLayout{{{0, &U::version},
                                   {4, &U::ownerId},
                                   {kLastEmailIdOffset, &U::lastEmailId},
                                   {268, &U::junkThreshold},
                                   {272, &U::junkShowThreshold},
                                   {288, &U::deleteJunkExecutables},
                                   {1576, &U::childAccount},
                                   {1588, &U::newestOnRight},
                                   {1620, &U::junkDeletion},
                                   {1624, &U::iconSortOrder},
                                   {1628, &U::serverPairId}},
                                  {{12, 128, &U::fullName},
                                   {140, 128, &U::emailAddress},
                                   {292, 1024, &U::signature},
                                   {1316, 260, &U::accountFolder}}};

// The fields of the old file that the conversion takes; the rest of its bytes are not read.
using C = ConnectionSettings;
const RecordLayout<C> kConnectionLayout{
    {{0, &C::version},
     {516, &C::leaveOnServer},
     {520, &C::autoCheckMinutes},
     {524, &C::sizeLimitK},
     {528, &C::windowLeft},
     {532, &C::windowTop},
     {536, &C::windowRight},
     {540, &C::windowBottom},
     {544, &C::smtpAuthentication},
     {548, &C::sendImmediately},
     {552, &C::defaultClientDeclined},
     {556, &C::noStartupCheck},
     {576, &C::carried576},
     {580, &C::downloadCount}},
    {{4, 128, &C::pop3Server}, {132, 128, &C::smtpServer}, {260, 128, &C::userName}, {388, 128, &C::password}}};

} // namespace

QString UserSettings_Path(const QString& programFolder, const QString& accountFolder) {
    const QString folder = accountFolderPath(programFolder, accountFolder);
    // Joining an empty folder would give "/UserSettings.dat", a path at the root, so callers get
    // an empty path to test for.
    return folder.isEmpty() ? QString() : folder + u'/' + kUserFile;
}

void GeneralSettings_SetDefaults(GeneralSettings& s, int screenWidth) {
    s = GeneralSettings{};
    // The default right edge is 880, which would overhang a screen 800 wide; there the window
    // starts at the corner and takes 800 by 600 instead.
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
    kGeneralLayout.read(FixedRecord(bytes, GeneralSettings::kSize), s);
    s.image = bytes;
    // The version is now the one from the file, since decoding comes before this check. A later
    // save stamps 2000 over it.
    if (s.version == GeneralSettings::kVersion)
        return 1;
    showOutOfDateOrCorrupt(kGeneralFile);
    return 0;
}

int GeneralSettings_Save(GeneralSettings& s, const QString& programFolder) {
    s.version = GeneralSettings::kVersion;
    FixedRecord r(s.image, GeneralSettings::kSize);
    kGeneralLayout.write(s, r);
    const bool ok = writeRecord(programFolder + u'/' + kGeneralFile, r.data());
    if (ok)
        s.image = r.data();
    // This runs after the write, and also when it failed: a size of 10 goes into the file as 10,
    // becomes 15 in memory, and reaches the file as 15 with the next save.
    if (s.fontSize < 12)
        s.fontSize = 15;
    return ok ? 1 : 0;
}

// Draws of 12345, 678 and 2009 give 345, 678 and 9, hence 345678009. With draws that are not
// negative the largest result is 999999999, which fits 32 bits.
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
    const QString path = UserSettings_Path(programFolder, accountFolder);
    QByteArray bytes;
    bool missing = false;
    // An empty path stops before readRecord, so `missing` stays false and the defaults are not
    // saved anywhere.
    if (path.isEmpty() || !readRecord(path, kUserFile, UserSettings::kSize, bytes, missing)) {
        UserSettings_SetDefaults(s, accountFolder);
        if (missing)
            UserSettings_Save(s, programFolder, accountFolder);
        return 0;
    }
    kUserLayout.read(FixedRecord(bytes, UserSettings::kSize), s);
    s.image = bytes;
    // Another version gives 0 without a box, and the values read stay in the record.
    return s.version == UserSettings::kVersion ? 1 : 0;
}

std::int32_t UserSettings_StoredLastEmailId(const QString& programFolder, const QString& accountFolder) {
    const QString path = UserSettings_Path(programFolder, accountFolder);
    QFile file(path);
    // Opened directly rather than through readRecord, because this runs on each save and must not
    // show a box for a missing or wrong-sized file.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() != UserSettings::kSize)
        return 0;
    // A negative stored id counts as 0.
    return std::max(0, FixedRecord(file.read(UserSettings::kSize), UserSettings::kSize).int32At(kLastEmailIdOffset));
}

int UserSettings_Save(UserSettings& s, const QString& programFolder, const QString& accountFolder) {
    s.version = UserSettings::kVersion;
    // Must come before the write, which replaces the id in the file. With 40 in memory and 57 in
    // the file, 57 is kept.
    s.lastEmailId = std::max(s.lastEmailId, UserSettings_StoredLastEmailId(programFolder, accountFolder));
    FixedRecord r(s.image, UserSettings::kSize);
    kUserLayout.write(s, r);
    const QString path = UserSettings_Path(programFolder, accountFolder);
    if (path.isEmpty()) {
        // There is no usable path here, so one is put together just to name the file in the box.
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
    kConnectionLayout.read(FixedRecord(bytes, ConnectionSettings::kSize), old);
    // Replaces a window that starts beyond the screen or reaches less than 32 pixels into it from
    // the left or top. A right edge of 20 gives the 800 by 600 window at 100, 100; a left edge of
    // -50 with a right edge of 700 is kept.
    if (old.windowLeft > screenWidth || old.windowTop > screenHeight || old.windowRight < 32 || old.windowBottom < 32) {
        old.windowLeft = 100;
        old.windowTop = 100;
        old.windowRight = 900;
        old.windowBottom = 700;
    }
    // The fields are filled in even when the version is wrong and the result is 0.
    return old.version == 1000 ? 1 : 0;
}

void ConnectionSettings_Delete(const QString& programFolder) {
    // A file that is already gone only makes the removal return false, which is ignored.
    QFile::remove(programFolder + u'/' + kConnectionFile);
}

int GeneralSettings_ConvertConnectionSettings(GeneralSettings& s, const ConnectionSettings& old,
                                              const QString& programFolder, int screenWidth) {
    // Comes first because it resets the whole record, including settings the old file lacks, such
    // as the font size. The rectangle it picks for the screen is replaced below.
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
    // The old file is still there at this point, so after a 0 the caller can keep it and convert
    // again. Servers, user name and password are not copied; the caller must take them from `old`.
    return GeneralSettings_Save(s, programFolder);
}

} // namespace lumora
