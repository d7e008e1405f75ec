/*
 * Keeps the server pairs in two files joined by pair id: fixed records for the servers and a
 * separate store for the protected passwords. Loading reads the records first and then fills in
 * the passwords they don't carry. Saving goes the other way round, passwords before records,
 * because the records are written with an empty password field. Adding, removing and editing pairs
 * change only the list in memory until Servers_Save is called.
 */
#include "lumora/engine/Servers.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"
#include "lumora/engine/Strings.h"
#include "platform/DataProtection.h"

#include <QDir>
#include <QHash>

namespace lumora {

namespace {

const QString kServersFile = QStringLiteral("Servers.dat");
const QString kPasswordsFile = QStringLiteral("ServerPasswords.dat");
constexpr std::int32_t kPasswordsVersion = 1000;
// Directly behind the user name (328 + 128 = 456) and ending where leaveOnServer begins (456 + 128
// = 584).
constexpr qsizetype kPasswordOffset = 456;
constexpr qsizetype kTextWidth = 128;
// An entry of the password store: id and a text of at least its length and zero byte.
constexpr qsizetype kMinPasswordEntry = 4 + 5;

using P = ServerPair;
// The password field is not in the layout: it is read only from files of older versions and always
// written as zeros.
const RecordLayout<P> kPairLayout{{{0, &P::version},
                                   {68, &P::id},
                                   {584, &P::leaveOnServer},
                                   {588, &P::sizeLimitK},
                                   {592, &P::smtpAuthentication},
                                   {628, &P::timeoutSeconds}},
                                  {{4, 64, &P::name},
                                   {72, kTextWidth, &P::pop3Server},
                                   {200, kTextWidth, &P::smtpServer},
                                   {328, kTextWidth, &P::userName}}};

ServerPair readPair(const QByteArray& bytes) {
    const FixedRecord r(bytes, ServerPair::kSize);
    ServerPair p;
    // Keeps the bytes that no field covers, such as 596 to 627 and everything from 632 on, so that
    // writePair can put them back unchanged.
    p.image = bytes;
    kPairLayout.read(r, p);
    p.password = r.textAt(kPasswordOffset, kTextWidth);
    // Zero or a negative number in the file becomes 30 seconds; any positive value stays.
    if (p.timeoutSeconds <= 0)
        p.timeoutSeconds = 30;
    return p;
}

QByteArray writePair(const ServerPair& p) {
    // Starts from the record as last read and lays the current fields over it. A pair that never
    // came from a file has an empty image, so the record's length has to come from kSize.
    FixedRecord r(p.image, ServerPair::kSize);
    kPairLayout.write(p, r);
    // The image of a record from an older file may still hold its password, so the field must be
    // cleared on every write, not just left out of the layout.
    r.clear(kPasswordOffset, kTextWidth);
    return r.data();
}

// The protected passwords by pair id. A damaged store shows the out-of-date box and gives none.
QHash<std::int32_t, QString> loadPasswords(const QString& path) {
    QHash<std::int32_t, QString> passwords;
    QByteArray bytes;
    const StoreLoad result = loadStoreBounded(path, bytes);
    // No store simply means no kept passwords, so no box is shown.
    if (result == StoreLoad::Missing)
        return passwords;
    StoreReader in(bytes);
    in.int32(); // version
    const std::int32_t count = in.count(kMinPasswordEntry);
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        const std::int32_t id = in.int32();
        const QString stored = in.text();
        // Should an id occur twice, the later entry replaces the earlier one.
        if (in.ok())
            passwords.insert(id, stored);
    }
    // One bad entry discards all passwords, including those already read; the pairs themselves
    // still load, without them.
    if (result != StoreLoad::Read || !in.ok()) {
        showOutOfDateOrCorrupt(kPasswordsFile);
        passwords.clear();
    }
    return passwords;
}

void setDefaultList(ServerPairList& list) {
    // Replacing the whole list also sets nextId back to 0, so the default pair gets id 0 and the
    // next one added gets 1.
    list = ServerPairList{};
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.name = QString::fromLatin1(kMainServersName);
    Servers_Add(list, pair);
}

} // namespace

void ServerPair_SetDefaults(ServerPair& pair) {
    // The id outlives the reset because the stored password is found by it. Everything else goes,
    // including the image with its reserved bytes.
    const std::int32_t id = pair.id;
    pair = ServerPair{};
    pair.id = id;
}

void ServerPair_SetFromInput(ServerPair& pair, const QString& name, const QString& pop3Server,
                             const QString& smtpServer, const QString& userName, const QString& password) {
    // Cuts before trimming, so blanks at the front use up room: a name of two blanks and 70
    // letters ends up as 61 letters. The limits are one less than the record's field widths of 64
    // and 128.
    auto trimmed = [](const QString& text, qsizetype max) {
        QString s = text.left(max);
        Util_Trim(s);
        return s;
    };
    pair.name = trimmed(name, 63);
    pair.pop3Server = trimmed(pop3Server, 127);
    pair.smtpServer = trimmed(smtpServer, 127);
    pair.userName = trimmed(userName, 127);
    pair.password = password.left(127);
}

void Servers_Add(ServerPairList& list, const ServerPair& pair) {
    ServerPair copy = pair;
    // The caller's pair keeps its own id; only the copy gets the new one. Ids of removed pairs are
    // not given back, so a new pair doesn't pick up a password stored for an old one.
    copy.id = list.nextId++;
    list.pairs.append(copy);
}

void Servers_Remove(ServerPairList& list, int index) {
    if (index >= 0 && index < list.pairs.size())
        list.pairs.removeAt(index);
}

int Servers_IndexOfId(const ServerPairList& list, std::int32_t id) {
    for (int i = 0; i < list.pairs.size(); ++i) {
        if (list.pairs[i].id == id)
            return i;
    }
    // An empty list gives 0 too, so a caller must check the count before using the index.
    return 0;
}

int Servers_Load(ServerPairList& list, const QString& programFolder) {
    const QString folder = accountsFolder(programFolder);
    QByteArray bytes;
    const StoreLoad result = loadStoreBounded(folder + u'/' + kServersFile, bytes);
    if (result == StoreLoad::Missing) {
        setDefaultList(list);
        // This also writes the password store, with no entries, since the default pair has no
        // password. If saving fails, Servers_Save shows the box and the default list can still be
        // used from memory.
        Servers_Save(list, programFolder);
        return 0;
    }
    StoreReader in(bytes);
    in.int32(); // version, not tested
    const std::int32_t count = in.count(ServerPair::kSize);
    const std::int32_t nextId = in.int32();
    // Records are gathered in a list of their own, so a file that breaks off halfway never leaves
    // some of its pairs in the caller's list.
    ServerPairList read;
    read.nextId = nextId;
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        const QByteArray record = in.bytes(ServerPair::kSize);
        if (in.ok())
            read.pairs.append(readPair(record));
    }
    if (result != StoreLoad::Read || !in.ok()) {
        showOutOfDateOrCorrupt(kServersFile);
        setDefaultList(list);
        return -1;
    }
    // Anything after the records is left over from a longer file and ignored.
    const QHash<std::int32_t, QString> stored = loadPasswords(folder + u'/' + kPasswordsFile);
    for (ServerPair& pair : read.pairs) {
        // A password found in the record itself, from an older file, goes before the stored one;
        // the next save moves it into the protected store.
        if (pair.password.isEmpty() && stored.contains(pair.id))
            pair.password = platform::unprotectText(stored.value(pair.id));
    }
    list = read;
    return 1;
}

int Servers_Save(const ServerPairList& list, const QString& programFolder) {
    const QString folder = accountsFolder(programFolder);
    QDir().mkpath(folder);
    const QString passwordsPath = folder + u'/' + kPasswordsFile;
    StoreWriter passwords;
    passwords.int32(kPasswordsVersion);
    std::int32_t entries = 0;
    // The entries are collected apart because their number stands before them and is known only
    // after the loop: three pairs, one without a password, give 2.
    StoreWriter body;
    for (const ServerPair& pair : list.pairs) {
        if (pair.password.isEmpty())
            continue;
        const QString protectedText = platform::protectText(pair.password);
        // An empty result for a password that isn't empty counts as failure. Neither file has been
        // written at this point, so both keep their old content.
        if (protectedText.isEmpty()) {
            showCouldntSave(passwordsPath);
            return 0;
        }
        body.int32(pair.id);
        body.text(protectedText);
        ++entries;
    }
    passwords.int32(entries);
    passwords.bytes(body.data());
    if (!saveStore(passwordsPath, passwords.data())) {
        showCouldntSave(passwordsPath);
        return 0;
    }

    StoreWriter out;
    // Three numbers of 4 bytes come before the records, so a file with two pairs has 12 + 2 * 948
    // = 1908 bytes.
    out.int32(ServerPair::kVersion);
    out.int32(list.count());
    out.int32(list.nextId);
    for (const ServerPair& pair : list.pairs)
        out.bytes(writePair(pair));
    const QString path = folder + u'/' + kServersFile;
    // If this fails, the password store is already the new one. Loading still matches the two by
    // id, and entries for ids the old records don't have are not looked up.
    if (!saveStore(path, out.data())) {
        showCouldntSave(path);
        return 0;
    }
    return 1;
}

// The timeout is not taken over and stays at the default 30 seconds. The password is held in
// memory until the list is saved.
void Servers_ConvertConnectionSettings(ServerPairList& list, const ConnectionSettings& old) {
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.name = QString::fromLatin1(kMainServersName);
    pair.pop3Server = old.pop3Server;
    pair.smtpServer = old.smtpServer;
    pair.userName = old.userName;
    pair.password = old.password;
    pair.leaveOnServer = old.leaveOnServer;
    pair.sizeLimitK = old.sizeLimitK;
    pair.smtpAuthentication = old.smtpAuthentication;
    Servers_Add(list, pair);
}

} // namespace lumora
