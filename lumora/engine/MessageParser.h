#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QFile;

// Turns the lines of one received Internet message into an Email while it arrives, one line at a time,
// without holding the whole message: the header fields, the sending program, the date checks, the text of
// a single-part message, and one file per leaf part of a multipart message in the program folder's
// "Attachments" folder. The parts form a tree that the filing walks when the message is complete.
//
// Bounds (past each, the rest is dropped and a problem is recorded; nothing else is refused):
// a header field value 9,599 characters, the stored header text 1 MB, 1,000 recipients, the text
// kMaxBodyTextChars, 20,000 parts (then the rest of the message is ignored), multiparts nested 100 deep
// (a deeper one is kept whole as one file), 1,000 attachment files and 256 MB of them per message.
namespace lumora {

struct Email;
struct HtmlState;

enum MimeKind : std::int32_t {
    kMimeNone = -1,
    kMimeMixed = 10, // and every multipart but alternative
    kMimeAlternative = 11,
    kMimeText = 20,
    kMimeHtml = 21,
    kMimeGif = 22,
    kMimeJpeg = 23,
    kMimeOther = 24,
    kMimeNoFile = 30, // a leaf that reached the next delimiter before its header ended
};

enum HeaderFieldCode : std::int32_t {
    kFieldOther = -1,
    kFieldFrom = 0,
    kFieldReplyTo = 1,
    kFieldTo = 2,
    kFieldCc = 3,
    kFieldBcc = 4,
    kFieldSubject = 5,
    kFieldDate = 6,
    kFieldContentType = 7,
    kFieldTransferEncoding = 8,
    kFieldDisposition = 9,
    kFieldMimeVersion = 10,
    kFieldXMailer = 11,
    kFieldUserAgent = 12,
    kFieldMessageId = 13,
    kFieldXMimeOle = 14,
};

// Suspicions the parser sets.
enum ParserSuspicion : std::int32_t {
    kSuspicionMultipartsUnmatched = 1,
    kSuspicionNoDate = 2,
    kSuspicionFutureDate = 4,
    kSuspicionOldDate = 8,
    kSuspicionNoPlainText = 32,
    kSuspicionBadTimeZone = 4096,
};

struct MimePart {
    MimePart* parent = nullptr;
    std::vector<std::unique_ptr<MimePart>> children;
    QByteArray boundary;
    QByteArray delimiter;      // the parent's boundary
    QByteArray closeDelimiter; // the parent's boundary and "--"
    std::int32_t kind = kMimeNone;
    std::int32_t encoding = -1;
    std::int32_t isMultipart = 0;
    QByteArray charset; // of a text part, lower-cased; empty when undeclared
    QString fileName;
    QString folder; // ends in a backslash, as stored folders do
    std::int32_t bytesWritten = 0;
    std::int32_t depth = 0; // 0 for the root

    QByteArray boundaryClose; // boundary and "--", shared by the children as their closeDelimiter

    MimePart() = default;
    MimePart(const MimePart&) = delete;
    MimePart& operator=(const MimePart&) = delete;
    // Frees the tree below without recursion, however deep it is.
    ~MimePart();
};

// A new part, appended as the parent's last child when there is one.
MimePart* MimePart_Create(MimePart* parent, std::int32_t kind, std::int32_t encoding);
std::unique_ptr<MimePart> MimePart_CreateRoot(std::int32_t kind, std::int32_t encoding);
void MimePart_SetBoundary(MimePart& part, QByteArrayView text);
void MimePart_Destroy(std::unique_ptr<MimePart>& part);

// True when the text is not empty and the line is "--" followed by exactly the text.
bool Mime_IsBoundaryLine(QByteArrayView text, QByteArrayView line);

// Trims blanks and tabs from both ends of the text and appends what is left to the value, after one blank
// when the value is not empty. The value never grows past kMaxHeaderValue (the rest is dropped).
inline constexpr qsizetype kMaxHeaderValue = 9599;
void Message_AppendHeaderValue(QByteArray& value, QByteArrayView text);

// The file name for an attachment name: encoded words decoded, only what follows the last slash,
// backslash or colon, no control characters, "." and ".." and an empty result give "Unnamed.txt", at most
// 80 characters (the extension kept); with `withNumber`, "_" and a number below 1,000,000 from the
// program's random generator before the extension.
QString Attachments_MakeFileName(const QString& name, bool withNumber);

struct MessageParser {
    bool inTopHeaders = true;
    std::int32_t pendingField = kFieldOther;
    QByteArray pendingValue;
    std::unique_ptr<MimePart> root;
    MimePart* current = nullptr;
    bool inPartHeaders = false;
    std::int32_t pendingPartField = kFieldOther;
    std::unique_ptr<QFile> file; // the open attachment file
    MimePart* filePart = nullptr;
    QByteArray headerText;
    QByteArray lineBuffer; // decoded part lines not yet written to the open file
    QString madeFolder;    // the Attachments folder once made in this message

    // The limits' counters and what was dropped, for the log.
    std::int32_t partCount = 0;
    std::int32_t fileCount = 0;
    qint64 attachmentBytes = 0;
    bool ignoringRest = false;
    bool textCut = false;
    QStringList problems;
    // A part file that could not be created or written whole (the errno and the file): the message is
    // not whole and must not be stored.
    int writeError = 0;
    QString failedFile;

    MessageParser();
    ~MessageParser();
};

// The program-wide parser.
MessageParser& Message_Parser();

// The start of a message: a new root part, the header state, the HTML state reset, the Email cleared.
void Message_Begin(Email& email);
// One line of the message without its CR LF (a doubled leading dot already undone).
void Message_ParseLine(Email& email, QByteArrayView line, const QString& programFolder);
// The end of a message: the open file closed, suspicion 1 when the parts did not close back to the root.
// The text's layout is left empty: the filing sets the text it keeps, and a shown Email is read back. Hands over the
// part tree; the problems stay readable until the next Begin.
std::unique_ptr<MimePart> Message_End(Email& email);

void Message_ApplyHeaderField(Email& email, MimePart& root, std::int32_t code, QByteArray& value);
void Message_ApplyPartHeaderField(Email& email, MimePart& part, std::int32_t code, QByteArray& value,
                                  const QString& programFolder);

// Creates the part's file in the Attachments folder (an empty name gives "Unnamed" with an extension by
// kind); it becomes the open attachment file. When none can be created the part's content is lost. The
// name's bytes are read as undeclared text (UTF-8 when valid, else Windows-1252).
void MimePart_OpenAttachmentFile(MimePart& part, QByteArrayView name, const QString& programFolder);
void MimePart_OpenNamedAttachmentFile(MimePart& part, const QString& name, const QString& programFolder);

// The errno of the first part file of the message being parsed that could not be created or written whole
// (`file` its path); 0 when every part was written.
int Message_WriteFailure(QString* file = nullptr);

// Decodes one part line by its encoding and writes it to the open attachment file; the bytes written.
std::int32_t Message_WritePartLine(QByteArrayView line, std::int32_t encoding);

// The host name given for mail whose X-Mailer names the MIME-tools library.
inline constexpr char kWebMailHost[] = "webmail";

} // namespace lumora
