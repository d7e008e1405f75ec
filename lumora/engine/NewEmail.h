#pragma once

#include "lumora/engine/Groups.h"

#include <QString>

// Every message the user writes starts as a draft (state 200) in the Out folder: a new message, one to
// a person or a group, a reply, a reply to all, a forward or a copy of a sent message. Also the Welcome
// email of a new account and the To: list of the draft being written.
namespace lumora {

struct AddressBook;
class EmailIds;
struct Email;
struct GeneralSettings;
struct MailboxIcon;
struct MailboxView;
struct UserSettings;

// The compose kinds: the main window's command ids.
enum ComposeCommand : int {
    kComposeNew = 32779,
    kComposeToMessagePerson = 9112,
    kComposeToBookPerson = 32787,
    kComposeToGroup = 32795,
    kComposeReply = 32780,
    kComposeReplyToAll = 32781,
    kComposeForward = 32782,
    kComposeSendAgain = 32799,
};

// The maker's web site, named by the Welcome email.
inline constexpr char kWebSiteAddress[] = "www.lumora-email.example";
inline constexpr char kMailerName[] = "Lumora Email";

// Makes a draft of the kind from the shown Email, stores it into the Out folder and shows it there,
// selected. `index` is the person (9112: -1 the sender, else a recipient; 32787: a person of the address
// book) or the group (32795); `addressText` the address a "mailto:" start handed over (32779).
void Mailbox_ComposeEmail(MailboxView& view, const GroupList* groups, int command, int index,
                          const QString& addressText);

// Stores the Welcome email into the In folder under the account's next id from `ids` (1 for a new account), the
// settings saved with that id first; false when either could not be written.
bool Mailbox_StoreWelcomeEmail(const QString& programFolder, UserSettings& user, EmailIds& ids);
// The Welcome email's text.
QString Welcome_Body();

// The To: dialog's "OK": every entry of the address list in the text (up to 255 characters; see
// AddressList_Parse) becomes a recipient of the email; the icon takes the new count, and when it has no name yet the
// first recipient's name, address and picture. The caller marks the Email modified.
void Email_AddRecipientsFromText(Email& email, MailboxIcon& icon, const QString& text, const AddressBook* book,
                                 const GeneralSettings* general);

// Removes recipient `index` of the shown draft; its selected icon then shows the first recipient left.
void Email_RemoveRecipientUpdateIcon(MailboxView& view, int index);

} // namespace lumora
