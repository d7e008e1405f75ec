/*
 * Makes new emails from inside the program: drafts for the compose commands and the Welcome
 * message. Both take an id and save it in the user's settings first, then fill an Email and a
 * matching MailboxIcon, and store the two together. Composing also saves what the view shows, then
 * switches it to the Out folder with the draft selected. The last two functions change the
 * recipients of an existing email and keep its icon in step. An icon's person comes from the
 * address book where possible, else from the message itself.
 */
#include "lumora/engine/NewEmail.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/AddressList.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Countries.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailIds.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"

#include <QUrlQuery>

#include <algorithm>

namespace lumora {

namespace {

// The limit holds for the address and for the query separately, so a "mailto:" text may be longer
// than 127 characters in all.
constexpr qsizetype kMaxAddressTextPart = 127;
constexpr qsizetype kMaxToListText = 255;

// What an icon shows of a person or a group. A default one has empty texts and the default
// picture, and is used to blank an icon.
struct IconPerson {
    QString name;
    QString address;
    FlagPicture picture;
};

// Null when the address is not in the book. The pointer leads into the book's own list, so use it
// at once and do not keep it across a change to the book.
const Person* bookPerson(const AddressBook* book, const QString& address) {
    const int i = AddressBook_FindByAddress(book, address);
    return i >= 0 ? &book->people[std::size_t(i)] : nullptr;
}

// A person as an icon shows them: from the address book when they are in it, else as the message names
// them with the flag of their address (or the plain picture when `flag` is false).
IconPerson iconPerson(const AddressBook* book, const QString& name, const QString& address, bool flag) {
    // A book entry wins as a whole: its name replaces the one in the message, and its picture is
    // taken even when column and row are both 0, with no fall back to the flag.
    if (const Person* p = bookPerson(book, address))
        return {p->name, p->emailAddress, {p->pictureColumn, p->pictureRow}};
    return {name, address, flag ? Geo_GetFlagPicture(address) : FlagPicture{}};
}

// Sets just the person's part of the icon. The id, state, subject and counts stay as they are, so
// it can be used on a new icon and on one already in the mailbox.
void setIconPerson(MailboxIcon& icon, const IconPerson& person) {
    icon.setName(person.name);
    icon.setAddress(person.address);
    icon.pictureColumn = person.picture.column;
    icon.pictureRow = person.picture.row;
}

// The icon of a draft being written shows its first recipient, or nobody.
void showFirstRecipient(MailboxIcon& icon, const Email& email, const AddressBook* book,
                        const GeneralSettings* general) {
    if (email.recipients.isEmpty()) {
        // Blanking the name matters beyond the display: Email_AddRecipientsFromText fills in a
        // person when it finds the name empty.
        setIconPerson(icon, {});
        return;
    }
    const EmailRecipient& first = email.recipients.first();
    // Without general settings the flag is left out, as if the option were off.
    setIconPerson(icon, iconPerson(book, first.name, first.address, general && general->flagIcons));
}

// A "mailto:" address with a query: the address before the "?", and as the subject the query's
// "subject" field when it has one, else the whole query.
void takeAddressText(Email& draft, const QString& addressText) {
    const qsizetype question = addressText.indexOf(u'?');
    const QString address = addressText.left(question < 0 ? addressText.size() : question).left(kMaxAddressTextPart);
    if (!address.isEmpty())
        Email_AddRecipient(draft, address, address);
    if (question < 0)
        return;
    // The cut comes before the query is parsed, so the name "subject=" counts towards the 127
    // characters and leaves at most 119 for the value, counted before percent-decoding.
    const QString query = addressText.mid(question + 1).left(kMaxAddressTextPart);
    QString subject = query;
    const QUrlQuery fields(query);
    for (const auto& [key, value] : fields.queryItems(QUrl::FullyDecoded))
        if (key.compare(QLatin1StringView("subject"), Qt::CaseInsensitive) == 0) {
            subject = value;
            break;
        }
    Email_SetSubject(draft, subject, kSubjectAsIs);
}

// Sending again is not among these, so it leaves the state of the message it copies unchanged.
bool isReplyOrForward(int command) {
    return command == kComposeReply || command == kComposeReplyToAll || command == kComposeForward;
}

} // namespace

// The meaning of `index` depends on the command: a recipient of the shown email (-1 for its
// sender), a person in the address book or a group. An index out of range still makes a draft, but
// one without recipients. `addressText` is read for kComposeNew alone. The view must have its
// shown email, current mailbox, user, folders and hooks; its id allocator and icon scroll may be
// null.
void Mailbox_ComposeEmail(MailboxView& view, const GroupList* groups, int command, int index,
                          const QString& addressText) {
    Email& shown = *view.shown;
    Mailbox& current = *view.current;
    UserSettings& user = *view.user;
    const AddressBook* book = view.addressBook;

    if (isReplyOrForward(command)) {
        // The state goes to the email and to its icon, which are separate records of the same
        // message. Both are set before the saves below, while the selection still points at the
        // message being answered.
        const std::int32_t state = command == kComposeForward ? kStateForwarded : kStateReplied;
        shown.state = state;
        if (current.selected >= 0 && current.selected < current.count())
            current.icons[std::size_t(current.selected)].state = state;
    }
    // The shown email and the current index are replaced near the end of this function, so their
    // changes have to be saved before that.
    Mailbox_SaveCurrentEmail(view);
    Mailbox_SaveCurrentIndex(view);
    Mailbox_FinishDismissals(view);

    // The id is the program's allocator's, which the filing of received mail shares; written before the draft.
    EmailIds own(view.programFolder);
    // Without the shared allocator a local one serves, and it lasts for this call alone.
    EmailIds& ids = view.ids ? *view.ids : own;
    // The allocator is given the larger of the id in memory and the id on the disk, so a settings
    // copy that lags behind cannot pull the count back: with 40 in memory and 42 stored, it gets
    // 42.
    user.lastEmailId =
        ids.take(user.accountFolder,
                 std::max(user.lastEmailId, UserSettings_StoredLastEmailId(view.programFolder, user.accountFolder)));
    // A draft under an id the disk does not hold as given could share it with mail stored after a restart: none is
    // made. The save's own box has said what could not be written.
    if (!UserSettings_Save(user, view.programFolder, user.accountFolder))
        return;

    Email draft;
    Email_Clear(draft);
    draft.state = kStateWriting;
    // This decides how the message writer treats the draft. For an email not received, it dates a
    // saved file by createdTime and takes the Message-ID and thread fields from the header text;
    // for a received one it does neither.
    draft.received = 0;
    draft.createdTime = draft.date = Dates_Now();
    draft.receivedTime = 0;
    draft.utcOffset = Dates_GetUtcOffsetMinutes();
    // The draft's own sender is used when it is saved as a text file. When it is sent, the writer
    // takes the name and address from the user's settings at that time.
    Email_SetSenderName(draft, user.fullName);
    Email_SetSenderAddress(draft, user.emailAddress);
    Email_SetReplyToName(draft, user.fullName);
    Email_SetReplyToAddress(draft, user.emailAddress);
    Email_SetMailer(draft, QString::fromLatin1(kMailerName));
    Email_SetHeaderText(draft, QString());
    Email_SetSubject(draft, QString(), kSubjectAsIs);
    Email_SetText(draft, QString());

    MailboxIcon icon;
    // Set by the cases that choose the icon's person themselves, a group and a reply to all. For
    // the others the first recipient is used after the switch.
    bool iconPersonSet = false;
    switch (command) {
    case kComposeNew:
        takeAddressText(draft, addressText);
        break;
    case kComposeToMessagePerson:
        // -1 stands for the sender, 0 and up for a place in the recipient list.
        if (index == -1)
            Email_AddRecipient(draft, shown.senderName, shown.senderAddress);
        else if (index >= 0 && index < shown.recipients.size())
            Email_AddRecipient(draft, shown.recipients[index].name, shown.recipients[index].address);
        break;
    case kComposeToBookPerson:
        if (book && index >= 0 && index < book->count())
            Email_AddRecipient(draft, book->people[std::size_t(index)].name,
                               book->people[std::size_t(index)].emailAddress);
        break;
    case kComposeToGroup:
        if (groups && groups->validIndex(index)) {
            const Group& group = groups->items[std::size_t(index)];
            FlagPicture picture;
            bool pictureFound = false;
            // A member whose id is not in the book is passed over, so the draft can have fewer
            // recipients than the group has members. The icon takes the first picture that is not
            // 0, 0: members with (0, 0), (3, 1) and (2, 2) give (3, 1).
            for (const std::int32_t id : group.members) {
                const int p = AddressBook_FindById(book, id);
                if (p < 0)
                    continue;
                const Person& person = book->people[std::size_t(p)];
                Email_AddRecipient(draft, person.name, person.emailAddress);
                if (!pictureFound && (person.pictureColumn != 0 || person.pictureRow != 0)) {
                    picture = {person.pictureColumn, person.pictureRow};
                    pictureFound = true;
                }
            }
            // The icon stands for the group as a whole, with its name and no address, even when no
            // member was found.
            setIconPerson(icon, {group.name, QString(), picture});
            iconPersonSet = true;
        }
        break;
    case kComposeReply:
    case kComposeReplyToAll:
        // A message that names a Reply-To (a mailing list's, say) wants its replies there.
        if (Address_IsSendable(shown.replyToAddress))
            Email_AddRecipient(draft, shown.replyToName.isEmpty() ? shown.replyToAddress : shown.replyToName,
                               shown.replyToAddress);
        else
            Email_AddRecipient(draft, shown.senderName, shown.senderAddress);
        // The reply carries what threads it under the message at the other end; it is sent from here.
        Email_SetHeaderText(draft, Thread_ReplyFields(shown.headerText));
        // The user's own address is left out, whatever its case, so that they do not write to
        // themselves. The icon shows the sender of the original even when a Reply-To address
        // became the first recipient, and has the plain picture when that sender is not in the
        // book.
        if (command == kComposeReplyToAll) {
            for (const EmailRecipient& r : shown.recipients)
                if (r.address.compare(user.emailAddress, Qt::CaseInsensitive) != 0)
                    Email_AddRecipient(draft, r.name, r.address);
            setIconPerson(icon, iconPerson(book, shown.senderName, shown.senderAddress, false));
            iconPersonSet = true;
        }
        Email_SetSubject(draft, shown.subject, kSubjectReply);
        Email_QuoteText(draft, shown.body, shown.senderName, shown.senderAddress, shown.date, 1);
        break;
    // A forwarded draft starts without recipients, so its icon has no person until one is added.
    // Its header text stays empty, unlike a reply's, so it does not join the original's thread.
    case kComposeForward:
        Email_SetSubject(draft, shown.subject, kSubjectForward);
        Email_QuoteText(draft, shown.body, shown.senderName, shown.senderAddress, shown.date, 0);
        for (const EmailAttachment& a : shown.attachments)
            Email_AddAttachment(draft, a.folder, a.fileName, a.size);
        break;
    // The header text is not copied, so the new email does not go out under the Message-ID of the
    // old one.
    case kComposeSendAgain:
        for (const EmailRecipient& r : shown.recipients)
            Email_AddRecipient(draft, r.name, r.address);
        Email_SetSubject(draft, shown.subject, kSubjectAsIs);
        Email_SetText(draft, shown.body);
        for (const EmailAttachment& a : shown.attachments)
            Email_AddAttachment(draft, a.folder, a.fileName, a.size);
        // Without this, recipients hidden in the first email would be listed in the "To: " field
        // of the second.
        draft.hideRecipients = shown.hideRecipients;
        break;
    default:
        break;
    }
    draft.modified = 1;

    // The icon repeats the draft's data for the index, so it is filled after the switch, when the
    // subject and both counts are final. Its id is the one saved in the settings above.
    icon.id = user.lastEmailId;
    icon.state = kStateWriting;
    icon.marked = 1;
    icon.dismissTarget = -1;
    icon.setSubject(draft.subject);
    icon.recipientCount = std::int32_t(draft.recipients.size());
    icon.attachmentCount = std::int32_t(draft.attachments.size());
    icon.date = draft.date;
    icon.receivedTime = draft.receivedTime;
    icon.createdTime = draft.createdTime;
    if (!iconPersonSet && !draft.recipients.isEmpty())
        setIconPerson(icon, iconPerson(book, draft.recipients.first().name, draft.recipients.first().address, true));

    const QString outStem = view.folders->folders[std::size_t(kOutFolder)].stem;
    // The draft goes to the Out folder whichever folder is being shown. If it cannot be stored,
    // the view still changes to that folder, with no email selected.
    const bool stored = Mailbox_StoreEmail(view.programFolder, user, draft, icon, outStem, 1);

    // The Out folder is shown without an undo record, the draft selected.
    view.folders->current = kOutFolder;
    Mailbox_LoadIndex(current, view.programFolder, user, outStem);
    Email_Clear(shown);
    shown.modified = 0;
    // Marks that came with the loaded index are cleared, so that the draft ends as the one marked
    // icon, in agreement with the markedCount of 1 set below.
    for (MailboxIcon& i : current.icons)
        i.marked = 0;
    current.selected = -1;
    // The draft's icon is taken to be the last in the index just loaded, so this relies on a newly
    // stored email being added at the end.
    if (stored && current.count() > 0) {
        current.icons.back().marked = 1;
        current.markedCount = 1;
        current.hasUnreadOrDrafts = 1;
        Mailbox_ShowSelectedEmail(view, current.count() - 1);
    }
    Mailbox_ArrangeIcons(view.iconScroll, current, view.clientWidth, view.clientHeight, user.iconSortOrder,
                         user.newestOnRight);
    // Done after the icons are arranged, since that step is given the scroll and the range must
    // fit the new layout. With the newest on the right and a range of 300 the position becomes
    // 300; with the scroll disabled or the other order it is 0.
    if (view.iconScroll)
        IconScroll_SetPosition(*view.iconScroll,
                               user.newestOnRight && view.iconScroll->enabled ? view.iconScroll->range : 0);
    view.hooks->repaint(kRepaintIconField, 0);
}

QString Welcome_Body() {
    const QString paragraphs[] = {
        QStringLiteral("Thank you for taking a look at Lumora Email, a powerful and friendly email client. Try "
                       "comparing these features with your current email program:"),
        QStringLiteral(" - You can assign different icons and sounds to each person you know so it's easy to see who "
                       "an email is from at a glance."),
        QStringLiteral(" - Lumora automatically filters out about 95% of junk emails sent to you, and it continually "
                       "learns as it goes along. You can even click on \"Options | Examine Brain\" to get an idea of "
                       "how the program is thinking."),
        QStringLiteral(" - You can add a person to your address book just by right clicking on their name. Try right "
                       "clicking on the 'Lumora Email' name on the left of the window to see how easy it is!"),
        QStringLiteral(" - If you get sent an email and it is CC'd to some of your friends too you can make a 'Group' "
                       "from these people by selecting \"Email | Make people into a group...\" from the menu."),
        QStringLiteral(" - A small map of the world shows you where the email was sent from and a flag will be used "
                       "as the email's icon if Lumora can tell which country the email was sent from."),
        QStringLiteral(" - You can view an email's properties and see useful things like how long it took you to "
                       "receive the email, the program the sender is using and the 'junk email' score."),
        QStringLiteral("There are dozens more useful features to the program which you can read about in the Help "
                       "file or at ") +
            QString::fromLatin1(kWebSiteAddress) +
            QStringLiteral(", or you'll come across as you start to use Lumora."),
    };
    QString body;
    for (const QString& p : paragraphs) {
        // The break goes in front of a paragraph once there is text before it, which leaves one
        // blank line between paragraphs and none at either end.
        if (!body.isEmpty())
            body += QStringLiteral("\r\n\r\n");
        body += p;
    }
    return body;
}

// False when the settings or the email could not be stored. If the second step fails the id stays
// used up: a gap in the numbers does no harm, a repeated id would.
bool Mailbox_StoreWelcomeEmail(const QString& programFolder, UserSettings& user, EmailIds& ids) {
    // Its id is given and on the disk as given before the email names it: a kill between the two never lets the id
    // be given again. Unsaved, the Welcome is not stored (the next start offers it again).
    user.lastEmailId = ids.take(user.accountFolder, user.lastEmailId);
    if (!UserSettings_Save(user, programFolder, user.accountFolder))
        return false;
    const std::int64_t now = Dates_Now();
    Email welcome;
    Email_Clear(welcome);
    Email_SetSenderName(welcome, QString::fromLatin1(kMailerName));
    Email_SetSenderAddress(welcome, QString::fromLatin1(kSupportAddress));
    Email_SetSubject(welcome, QStringLiteral("Welcome!"), kSubjectAsIs);
    Email_AddRecipient(welcome, user.fullName, user.emailAddress);
    Email_SetMailer(welcome, QString::fromLatin1(kMailerName));
    Email_SetText(welcome, Welcome_Body());
    // Unlike a draft, this is made as mail that has arrived: unread, received, and addressed to
    // the user. The sent and received times are equal, so it shows no time under way.
    welcome.state = kStateUnread;
    welcome.received = 1;
    welcome.date = welcome.receivedTime = now;
    welcome.utcOffset = 0;

    // The icon must agree with the email above in state, subject, date and recipient count. As for
    // other received mail, the person on it is the sender, not the recipient.
    MailboxIcon icon;
    icon.id = user.lastEmailId;
    icon.received = 1;
    icon.state = kStateUnread;
    icon.recipientCount = 1;
    icon.setName(QString::fromLatin1(kMailerName));
    icon.setAddress(QString::fromLatin1(kSupportAddress));
    icon.setSubject(QStringLiteral("Welcome!"));
    icon.date = now;
    icon.dismissTarget = -1;
    return Mailbox_StoreEmail(programFolder, user, welcome, icon, QStringLiteral("In"), 1);
}

// The text is cut to 255 characters before it is parsed, so an address that crosses the limit is
// read only up to it. Setting the modified flag and repainting are left to the caller, unlike in
// Email_RemoveRecipientUpdateIcon.
void Email_AddRecipientsFromText(Email& email, MailboxIcon& icon, const QString& text, const AddressBook* book,
                                 const GeneralSettings* general) {
    for (const MailAddress& a : AddressList_Parse(text.left(kMaxToListText)))
        Email_AddRecipient(email, a.name, a.address);
    icon.recipientCount = std::int32_t(email.recipients.size());
    // An icon that already has a name keeps it, so a draft to a group still shows the group after
    // another person is added.
    if (icon.name().isEmpty() && !email.recipients.isEmpty())
        showFirstRecipient(icon, email, book, general);
}

void Email_RemoveRecipientUpdateIcon(MailboxView& view, int index) {
    Email& email = *view.shown;
    // The removal comes first because the icon is worked out from the recipients that are left:
    // taking Ann from Ann and Bob gives an icon with Bob and a count of 1.
    Email_RemoveRecipient(email, index);
    Mailbox& current = *view.current;
    if (current.selected >= 0 && current.selected < current.count()) {
        MailboxIcon& icon = current.icons[std::size_t(current.selected)];
        // This replaces whatever person the icon had, a group's name included, and blanks it when
        // the last recipient is gone. With no icon selected, only the email changes.
        showFirstRecipient(icon, email, view.addressBook, view.general);
        icon.recipientCount = std::int32_t(email.recipients.size());
    }
    email.modified = 1;
    view.hooks->repaint(kRepaintIconField, 3);
    view.hooks->repaint(kRepaintEmailPane, 10);
}

} // namespace lumora
