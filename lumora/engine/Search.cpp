/*
 * Fills the Search folder with icons taken from the other folders' saved indexes, chosen by text
 * criteria or by their relation to a person of the shown message. Both searches take the same
 * path: the Search folder is emptied and shown, which makes view.current the result index; every
 * other folder's index is loaded in turn and its matching icons are added with that folder's id;
 * then flags, saved index, layout and panes are brought up to date. Box files are opened only when
 * there is a text to look for in the message bodies.
 */
#include "lumora/engine/Search.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Countries.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"

#include "platform/Text.h"

#include <QFile>

#include <algorithm>
#include <functional>

namespace lumora {

namespace {

// A record begins with its version and the body's length; the body's bytes follow.
constexpr qint64 kBodyOffsetInRecord = 8;

QString searchFolderStem(const MailboxView& view) {
    return view.folders->folders[std::size_t(kSearchFolder)].stem;
}

// Deletes the Search folder's file and shows the folder, which so starts with an empty index.
void startSearchFolder(MailboxView& view) {
    QFile::remove(Emails_BoxPath(view.programFolder, view.user->accountFolder, searchFolderStem(view)));
    Mailbox_ChangeFolder(view, kSearchFolder);
}

// Works on view.current but saves under the Search folder's stem, so it must run while the Search
// folder is still the current one; otherwise another folder's index would be saved as the search
// result.
void finishSearchFolder(MailboxView& view) {
    Mailbox_UpdateFlags(*view.current);
    Mailbox_SaveIndex(*view.current, view.programFolder, *view.user, searchFolderStem(view));
    Mailbox_ArrangeIcons(view.iconScroll, *view.current, view.clientWidth, view.clientHeight, view.user->iconSortOrder,
                         view.user->newestOnRight);
    view.hooks->repaint(kRepaintIconField, 0);
    view.hooks->repaint(kRepaintTextPane, 0);
    view.hooks->repaint(kRepaintEmailPane, 10);
}

// The message body of a record, read up to its zero byte and never past the record or the file.
QString recordBody(QFile& file, const MailboxIcon& icon) {
    // The smallest of the three limits counts, and the 8 leading bytes come off after that. A
    // record of 500 bytes at offset 4 in a file of 300 bytes leaves min(500, 296) - 8 = 288 bytes
    // to read, if the text limit is no smaller.
    const qint64 available =
        std::min<qint64>({icon.recordSize, file.size() - icon.recordOffset, kMaxEmailTextBytes}) - kBodyOffsetInRecord;
    // An index that no longer fits its file can give an offset past the end, which makes the
    // available length negative. The empty text returned then matches no criterion, as bodies are
    // read only for a non-empty one.
    if (icon.recordOffset < 4 || available <= 0 || !file.seek(icon.recordOffset + kBodyOffsetInRecord))
        return {};
    QByteArray bytes = file.read(available);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return platform::text::decode(bytes);
}

// Every folder's icons in list order, with the folder's id; the Search folder's own are never among them.
void forEachFolderIndex(MailboxView& view, bool skipJunk,
                        const std::function<void(const Folder&, const QString& path, Mailbox&)>& take) {
    // Each index is a local that lives for one call of `take`, so `take` must not keep a reference
    // to it or to its icons.
    for (int i = 0; i < view.folders->count(); ++i) {
        if (i == kSearchFolder || (skipJunk && i == kJunkFolder))
            continue;
        const Folder& folder = view.folders->folders[std::size_t(i)];
        Mailbox index;
        Mailbox_LoadIndex(index, view.programFolder, *view.user, folder.stem);
        take(folder, Emails_BoxPath(view.programFolder, view.user->accountFolder, folder.stem), index);
    }
}

struct PersonOfMessage {
    QString name;
    QString address;
};

// Index -1 is the sender and 0 upwards the recipients; anything else, such as 2 with two
// recipients, gives a person with empty name and address.
PersonOfMessage personOf(const Email& email, int index) {
    if (index == -1)
        return {email.senderName, email.senderAddress};
    if (index >= 0 && index < email.recipients.size())
        return {email.recipients[index].name, email.recipients[index].address};
    return {};
}

} // namespace

QString Search_ConversationSubject(const QString& subject) {
    // The forms with a blank come before the bare ones, so that the blank goes too: "Re: Lunch"
    // gives "Lunch", not " Lunch". Only the first match is removed, so "Re: Fwd: Lunch" gives
    // "Fwd: Lunch".
    for (const QLatin1StringView prefix :
         {QLatin1StringView("fwd: "), QLatin1StringView("re: "), QLatin1StringView("fw: "), QLatin1StringView("fwd:"),
          QLatin1StringView("re:")})
        if (subject.startsWith(prefix, Qt::CaseInsensitive))
            return subject.mid(prefix.size());
    return subject;
}

bool Search_Run(MailboxView& view, SearchMemory& memory, const QString& name, const QString& address,
                const QString& subject, const QString& text, bool caseInsensitive, bool skipJunk) {
    memory.name = name.left(SearchMemory::kMaxText);
    memory.address = address.left(SearchMemory::kMaxText);
    memory.subject = subject.left(SearchMemory::kMaxText);
    memory.text = text.left(SearchMemory::kMaxText);
    memory.caseInsensitive = caseInsensitive;
    memory.skipJunk = skipJunk;
    // The emptied texts are already remembered here, but the highlight search and the Search
    // folder stay those of the previous search.
    if (memory.name.isEmpty() && memory.address.isEmpty() && memory.subject.isEmpty() && memory.text.isEmpty())
        return false;
    // Set even when the text is empty, so a search by name alone ends the marking left by an
    // earlier text search.
    memory.highlightText = memory.text;
    memory.highlightCaseInsensitive = caseInsensitive;
    Search_FindEmails(view, memory.name, memory.address, memory.subject, memory.text, caseInsensitive, skipJunk);
    return true;
}

void Search_FindEmails(MailboxView& view, const QString& name, const QString& address, const QString& subject,
                       const QString& text, bool caseInsensitive, bool skipJunk) {
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An empty criterion holds for every icon, so the tests below can be joined without asking
    // which ones were filled in.
    const auto holds = [cs](const QString& value, const QString& criterion) {
        return criterion.isEmpty() || value.contains(criterion, cs);
    };
    startSearchFolder(view);
    Mailbox& results = *view.current;
    forEachFolderIndex(view, skipJunk, [&](const Folder& folder, const QString& path, Mailbox& index) {
        QFile file(path);
        bool readable = true;
        // Opened once per folder, so a file that can't be opened gives one message rather than one
        // per icon. That folder then adds no hits and the search goes on with the next.
        if (!text.isEmpty() && !index.icons.empty() && !file.open(QIODevice::ReadOnly)) {
            showMessage(QStringLiteral("Couldn't find"), path, MessageIcon::Information);
            readable = false;
        }
        for (const MailboxIcon& icon : index.icons) {
            if (icon.deleted || !holds(icon.name(), name) || !holds(icon.address(), address) ||
                !holds(icon.subject(), subject))
                continue;
            // Tested last because it reads the body from the file; icons already ruled out by
            // their own fields cost no file access.
            if (!text.isEmpty() && (!readable || !recordBody(file, icon).contains(text, cs)))
                continue;
            Mailbox_AddIcon(results, icon, folder.id);
        }
    });
    finishSearchFolder(view);
}

void Search_ShowRelatedEmails(MailboxView& view, int kind, int index) {
    const PersonOfMessage person = personOf(*view.shown, index);
    const int inBook = AddressBook_FindByAddress(view.addressBook, person.address);
    // Points into the address book's own list, so it is used only while the tests below are built;
    // they copy the values they need.
    const Person* bookPerson = inBook >= 0 ? &view.addressBook->people[std::size_t(inBook)] : nullptr;

    // The test is built from copies before startSearchFolder changes the folder, so it doesn't
    // depend on the shown message staying as it is.
    std::function<bool(const MailboxIcon&)> matches;
    switch (kind) {
    case kRelatedName: {
        // The address book's name goes before the one in the message. It is cut to the icon's
        // width because the names are compared whole, and a longer one could not equal a name kept
        // at that width.
        const QString value = (bookPerson ? bookPerson->name : person.name).left(MailboxIcon::kNameWidth - 1);
        matches = [value](const MailboxIcon& icon) { return icon.name() == value; };
        break;
    }
    case kRelatedDomain: {
        // An address without a domain relates to nothing rather than to every address.
        const QString value = Util_SplitAddress(person.address).left(MailboxIcon::kAddressWidth - 1);
        matches = [value](const MailboxIcon& icon) {
            return !value.isEmpty() && icon.address().endsWith(value, Qt::CaseInsensitive);
        };
        break;
    }
    case kRelatedConversation: {
        // With "Re: Lunch" shown the value is "Lunch", and comparing only the end of the subject
        // finds "Lunch", "Re: Lunch" and "Fw: Re: Lunch" alike. Case counts here, unlike in the
        // prefix test.
        const QString value = Search_ConversationSubject(view.shown->subject).left(MailboxIcon::kSubjectWidth - 1);
        matches = [value](const MailboxIcon& icon) { return icon.subject().endsWith(value); };
        break;
    }
    case kRelatedPicture: {
        // A person in the address book has a picture of their own; others get the flag for their
        // address when flag icons are on, and without either the default picture is compared.
        FlagPicture picture;
        if (bookPerson)
            picture = {bookPerson->pictureColumn, bookPerson->pictureRow};
        else if (view.general && view.general->flagIcons)
            picture = Geo_GetFlagPicture(person.address);
        matches = [picture](const MailboxIcon& icon) {
            return icon.pictureColumn == picture.column && icon.pictureRow == picture.row;
        };
        break;
    }
    default: {
        // Serves kRelatedAddress and also any kind not listed above.
        const QString value = person.address.left(SearchMemory::kMaxText);
        matches = [value](const MailboxIcon& icon) { return icon.address().compare(value, Qt::CaseInsensitive) == 0; };
        break;
    }
    }

    startSearchFolder(view);
    Mailbox& results = *view.current;
    forEachFolderIndex(view, false, [&](const Folder& folder, const QString&, Mailbox& folderIndex) {
        for (const MailboxIcon& icon : folderIndex.icons)
            if (matches(icon))
                Mailbox_AddIcon(results, icon, folder.id);
    });
    // Reset before finishSearchFolder, so that the saving and repainting there already see the new
    // values.
    results.selected = -1;
    results.markedCount = -1;
    finishSearchFolder(view);
}

} // namespace lumora
