#pragma once

#include <QString>

#include <cstdint>

// The Search folder (the fourth) holds no messages of its own: it shows the icons of the last search or
// related-email view, each pointing into the file of the folder it came from.
namespace lumora {

struct MailboxView;

// What the Search dialog remembers for the program's run, and the search whose hits a message shown in
// the Search folder marks.
struct SearchMemory {
    static constexpr qsizetype kMaxText = 255;

    QString name;
    QString address;
    QString subject;
    QString text;
    bool caseInsensitive = false;
    bool skipJunk = false;

    QString highlightText;
    bool highlightCaseInsensitive = false;
};

// The dialog's "Search": keeps the texts (each cut to 255 characters) and options; when one text is not
// empty, the text becomes the highlight search and the search runs. False when nothing was searched.
bool Search_Run(MailboxView& view, SearchMemory& memory, const QString& name, const QString& address,
                const QString& subject, const QString& text, bool caseInsensitive, bool skipJunk);

// Empties the Search folder, shows it and fills it with the undeleted icons of every folder (Junk left
// out when skipJunk) that match every non-empty criterion: the name, address and subject within the
// icon's, the text within the message body.
void Search_FindEmails(MailboxView& view, const QString& name, const QString& address, const QString& subject,
                       const QString& text, bool caseInsensitive, bool skipJunk);

// The related-email views of the person pop-up menu; the person is the shown message's sender (index -1)
// or its recipient `index`.
enum RelatedKind : int {
    kRelatedName = 0,
    kRelatedDomain = 1,
    kRelatedConversation = 2,
    kRelatedPicture = 3,
    kRelatedAddress = 4,
};
void Search_ShowRelatedEmails(MailboxView& view, int kind, int index);

// The subject without one leading "fwd: ", "re: ", "fw: ", "fwd:" or "re:" (tested in that order, any
// case).
QString Search_ConversationSubject(const QString& subject);

} // namespace lumora
