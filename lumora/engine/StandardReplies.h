#pragma once

#include "lumora/engine/CountedList.h"

#include <QByteArray>
#include <QString>

// The account's standard replies: named texts the user inserts into emails, kept in
// "StandardReplies.dat".
namespace lumora {

struct StandardReply {
    QString name;
    QString text; // may hold line ends

    bool operator==(const StandardReply&) const = default;
};

using StandardReplyList = CountedList<StandardReply>;

inline const QString kStandardRepliesFile = QStringLiteral("StandardReplies.dat");
inline constexpr std::int32_t kStandardRepliesVersion = 1000;

// Puts a new empty list into the holder and reads the account's file into it: 1 when it was read, 0
// when there is none (no replies), kStoreRefused when it is damaged (the "out of date or corrupt" box,
// no replies, the file left as it is).
int StandardReplies_Load(std::unique_ptr<StandardReplyList>& holder, const QString& programFolder,
                         const QString& accountFolder);
// Writes the file anew; 0 and the "Couldn't save" box when it cannot be written.
int StandardReplies_Save(StandardReplyList& list, const QString& programFolder, const QString& accountFolder);
void StandardReplies_Destroy(std::unique_ptr<StandardReplyList>& holder);

QByteArray StandardReplies_Serialize(const StandardReplyList& list);
bool StandardReplies_Parse(const QByteArray& bytes, StandardReplyList& list);

// Appends a reply with the name and an empty text.
void StandardReplies_Add(StandardReplyList& list, const QString& name);
void StandardReplies_Delete(StandardReplyList& list, int index);
void StandardReplies_Rename(StandardReplyList& list, int index, const QString& name);
void StandardReplies_SetText(StandardReplyList& list, int index, const QString& text);

} // namespace lumora
