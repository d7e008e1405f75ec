#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The server pairs: one POP3 and one SMTP server with their log-in, kept program-wide in
// "Accounts/Servers.dat" as fixed records of 948 bytes. Passwords never go into that file: they are kept
// protected (platform data protection) in "Accounts/ServerPasswords.dat", one entry per pair id, and the
// record's password field is written as zeros.
namespace lumora {

struct ConnectionSettings;

struct ServerPair {
    static constexpr qsizetype kSize = 948;
    static constexpr std::int32_t kVersion = 1000;

    std::int32_t version = kVersion;
    QString name; // at most 63 characters
    std::int32_t id = 0;
    QString pop3Server; // at most 127 characters each
    QString smtpServer;
    QString userName;
    QString password; // in memory only
    std::int32_t leaveOnServer = 0;
    std::int32_t sizeLimitK = 0; // 0: no limit
    std::int32_t smtpAuthentication = 0;
    std::int32_t timeoutSeconds = 30;
    QByteArray image; // the record as last read; reserved bytes are written back from it
};

struct ServerPairList {
    std::int32_t nextId = 0;
    QList<ServerPair> pairs;
    int count() const { return int(pairs.size()); }
};

inline constexpr char kMainServersName[] = "Main servers";

void ServerPair_SetDefaults(ServerPair& pair);

// Puts what the user typed into a pair: the name (63 characters), the servers and the user name (127
// each) cut and trimmed of blanks; the password cut to 127 characters but never trimmed, since blanks
// may belong to it.
void ServerPair_SetFromInput(ServerPair& pair, const QString& name, const QString& pop3Server,
                             const QString& smtpServer, const QString& userName, const QString& password);

// Appends a copy with id = nextId, then advances nextId. Does not write the file.
void Servers_Add(ServerPairList& list, const ServerPair& pair);
// Removes the pair at the index (nothing for a bad index). Its stored password goes at the next save.
void Servers_Remove(ServerPairList& list, int index);
// The index of the pair with this id; 0 (the first pair) when no pair has it.
int Servers_IndexOfId(const ServerPairList& list, std::int32_t id);

// Reads Servers.dat and the protected passwords: 1. A missing file is the first run: the default pair
// "Main servers" (id 0), written at once; 0. A damaged file (counts or records past its end, larger than
// a store may be) shows the out-of-date box and gives -1 with the default pair in memory; the file stays
// as it was.
int Servers_Load(ServerPairList& list, const QString& programFolder);

// Writes the protected passwords, then Servers.dat (version, count, next id, the records with zeroed
// password fields). On failure the "Couldn't save" box with the failing file's path, 0; nothing of
// Servers.dat changes when the passwords could not be kept.
int Servers_Save(const ServerPairList& list, const QString& programFolder);

// The pair "Main servers" made from the defaults and the old file's server values, appended.
void Servers_ConvertConnectionSettings(ServerPairList& list, const ConnectionSettings& old);

} // namespace lumora
