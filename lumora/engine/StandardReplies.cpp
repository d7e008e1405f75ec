/*
 * Turns a list of named reply texts into bytes and back, and edits the list in memory. Loading
 * hands StandardReplies_Parse to loadCountedList, and saving hands the bytes of
 * StandardReplies_Serialize to saveAccountStore, so the two must agree on the layout: version,
 * count, then name and text per reply. The editing functions touch only the list, so a change
 * lasts only once StandardReplies_Save has run.
 */
#include "lumora/engine/StandardReplies.h"

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/StoreIO.h"

namespace lumora {

namespace {
// A reply in the file: two texts, each at least a length and a zero byte.
constexpr qsizetype kMinReplyBytes = 2 * 5;
} // namespace

bool StandardReplies_Parse(const QByteArray& bytes, StandardReplyList& list) {
    StoreReader r(bytes);
    r.int32(); // the version is not looked at: there has only ever been one
    // A count that the bytes left cannot hold fails here, before reserve() uses it: 40 bytes left
    // allow at most 40 / 10 = 4 replies.
    const std::int32_t count = r.count(kMinReplyBytes);
    if (!r.ok())
        return false;
    StandardReplyList read;
    read.items.reserve(std::size_t(count));
    for (std::int32_t n = 0; n < count && r.ok(); ++n) {
        StandardReply reply;
        reply.name = r.text();
        reply.text = r.text();
        read.items.push_back(std::move(reply));
    }
    if (!r.ok())
        return false;
    // Replaced only after a complete read, so a text cut short leaves the caller's list as it was.
    list = std::move(read);
    return true;
}

QByteArray StandardReplies_Serialize(const StandardReplyList& list) {
    StoreWriter w;
    w.int32(kStandardRepliesVersion);
    w.int32(list.count());
    for (const StandardReply& reply : list.items) {
        w.text(reply.name);
        w.text(reply.text);
    }
    return w.data();
}

int StandardReplies_Load(std::unique_ptr<StandardReplyList>& holder, const QString& programFolder,
                         const QString& accountFolder) {
    return loadCountedList(holder, programFolder, accountFolder, kStandardRepliesFile, StandardReplies_Parse);
}

int StandardReplies_Save(StandardReplyList& list, const QString& programFolder, const QString& accountFolder) {
    return saveAccountStore(programFolder, accountFolder, kStandardRepliesFile, StandardReplies_Serialize(list),
                            list.refusedFile);
}

void StandardReplies_Destroy(std::unique_ptr<StandardReplyList>& holder) {
    holder.reset();
}

void StandardReplies_Add(StandardReplyList& list, const QString& name) {
    list.items.push_back({name, QString()});
}

void StandardReplies_Delete(StandardReplyList& list, int index) {
    // A rejected index changes nothing. After a deletion the later replies move down by one, so
    // indexes kept for them no longer fit.
    if (list.validIndex(index))
        list.items.erase(list.items.begin() + index);
}

void StandardReplies_Rename(StandardReplyList& list, int index, const QString& name) {
    if (list.validIndex(index))
        list.items[std::size_t(index)].name = name;
}

void StandardReplies_SetText(StandardReplyList& list, int index, const QString& text) {
    if (list.validIndex(index))
        list.items[std::size_t(index)].text = text;
}

} // namespace lumora
