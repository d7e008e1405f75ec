/*
 * Turns a received message, fed one line at a time without line ends, into an Email, a tree of
 * MimePart objects and attachment files. Message_Begin resets the state, Message_ParseLine takes
 * the lines in order, and Message_End closes what is open and hands the tree to the caller. Header
 * lines are gathered into whole fields and applied to the Email and the root part; the empty line
 * after them switches to the body. The text of a message that is not a multipart goes into the
 * Email's body, while the parts of a multipart, texts included, are decoded into files. The state
 * lives in one program-wide MessageParser, whose `current` is the part the next body line is
 * judged against. When a bound on size or count is reached, parsing goes on with less and a
 * problem text is recorded.
 */
#include "lumora/engine/MessageParser.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/ReceivedCharsets.h"
#include "lumora/engine/Strings.h"

#include "platform/Random.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace lumora {

namespace {

constexpr qsizetype kMaxHeaderText = 1024 * 1024;
constexpr qsizetype kMaxRecipients = 1000;
constexpr std::int32_t kMaxParts = 20000;
constexpr std::int32_t kMaxDepth = 100;
constexpr std::int32_t kMaxFiles = 1000;
// Counted in decoded bytes over all attachments of one message, not per file.
constexpr qint64 kMaxAttachmentBytes = 256 * 1024 * 1024;
// The extension is counted in, the "_number" suffix is not. At three bytes a character this gives
// 240 bytes, and a suffix of up to seven ASCII characters makes 247, still below 255.
constexpr qsizetype kMaxNameChars = 80;
constexpr qsizetype kMaxExtensionChars = 16;
constexpr int kMaxNameTries = 1000;
// The attachment file is opened unbuffered, so this block size decides how often the disk is
// written.
constexpr qsizetype kWriteBlock = 64 * 1024;

// In units of 100 nanoseconds: 8 * 3600 seconds * 10,000,000. kYear is 365 days in the same unit,
// and both are compared with Dates_Now().
constexpr std::int64_t kEightHours = 288000000000LL;
constexpr std::int64_t kYear = 315360000000000LL;

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix) {
    return Bytes_StartsWithNoCase(text, prefix);
}

// A line belongs to the field whose prefix it starts with, letters compared without case.
struct FieldPrefix {
    QByteArrayView prefix;
    std::int32_t code;
};

// In the order they are tried.
constexpr FieldPrefix kTopFields[] = {
    {"From:", kFieldFrom},
    {"Subject:", kFieldSubject},
    {"Date:", kFieldDate},
    {"To:", kFieldTo},
    {"Reply-To", kFieldReplyTo},
    {"CC:", kFieldCc},
    {"BCC:", kFieldBcc},
    {"Content-Type:", kFieldContentType},
    {"Content-Transfer-Encoding:", kFieldTransferEncoding},
    {"Mime-Version:", kFieldMimeVersion},
    {"X-Mailer:", kFieldXMailer},
    {"User-Agent:", kFieldUserAgent},
    {"Message-ID:", kFieldMessageId},
    {"X-MimeOLE:", kFieldXMimeOle},
};

// The part header fields that are acted on; other fields only end the one before them.
constexpr FieldPrefix kPartFields[] = {
    {"Content-Type:", kFieldContentType},
    {"Content-Transfer-Encoding:", kFieldTransferEncoding},
    {"Content-Disposition:", kFieldDisposition},
};

// The first matching prefix wins. A continuation line starts with a blank and so gives kFieldOther
// as well; fieldLine tells the two cases apart by the line's first character.
template <std::size_t N> std::int32_t fieldCode(QByteArrayView line, const FieldPrefix (&table)[N]) {
    for (const FieldPrefix& f : table)
        if (startsWithNoCase(line, f.prefix))
            return f.code;
    return kFieldOther;
}

struct MailerKey {
    const char* key;
    const char* name; // nullptr: the key itself
};

// The order counts, because the first key found anywhere in the value wins: "Outlook Express" has
// to stand before "Outlook", or it would be reported as plain "Outlook". The blank in "VM " keeps
// a word such as "VMS" from matching.
constexpr MailerKey kXMailers[] = {
    {"AOL", nullptr},
    {"Accucast", nullptr},
    {"Air Mail", nullptr},
    {"Allaire", "Allaire Coldfusion"},
    {"Apple Mail", nullptr},
    {"Apple ISFoundation Mailer", nullptr},
    {"Atlas Mailer", nullptr},
    {"AspMail", nullptr},
    {"AT&T Message Center", nullptr},
    {"Balsa", nullptr},
    {"BeMail", nullptr},
    {"Becky!", nullptr},
    {"Blue Squirrel", nullptr},
    {"Calypso", nullptr},
    {"Chameleon", nullptr},
    {"Claris Emailer", nullptr},
    {"CommuniGate", nullptr},
    {"CTM PowerMail", nullptr},
    {"Diffondi", "DiffondiCool"},
    {"Direct Email Easy", nullptr},
    {"DFAX", "Demon fax mailer"},
    {"dtmail", nullptr},
    {"EarthLink", nullptr},
    {"eGroups Message Poster", nullptr},
    {"EKN-FormMail", nullptr},
    {"ELM", "Elm"},
    {"eMerge", nullptr},
    {"eShare", nullptr},
    {"exmh", nullptr},
    {"EnRoute", nullptr},
    {"Eudora", nullptr},
    {"Lumora Email", nullptr},
    {"Evolution", nullptr},
    {"fastmail", nullptr},
    {"Flash Send", nullptr},
    {"Forte Agent", nullptr},
    {"FoxMail", nullptr},
    {"FS Webmail", nullptr},
    {"GoldMine", nullptr},
    {"IMail", nullptr},
    {"InterChange", nullptr},
    {"Intermail", nullptr},
    {"Internet Mail Service", "Microsoft Exchange"},
    {"Jackpot", nullptr},
    {"JBH Msender", nullptr},
    {"JMail", nullptr},
    {"Juno", nullptr},
    {"JiXing mailer", nullptr},
    {"Kana", nullptr},
    {"KMail", nullptr},
    {"Lotus Notes", nullptr},
    {"LunaSuite", nullptr},
    {"Lynx", nullptr},
    {"Mach5 Mailer", nullptr},
    {"Mail*Link", nullptr},
    {"Mailsmith", nullptr},
    {"Microsoft Exchange Server", nullptr},
    {"Microsoft Internet", "Microsoft Internet Mail"},
    {"MIME-tools", kWebMailHost},
    {"MIME::Lite", nullptr},
    {"MSN Explorer", nullptr},
    {"MondoMail", nullptr},
    {"Mozilla", nullptr},
    {"Mulberry", nullptr},
    {"Mutt", nullptr},
    {"NetMailer", nullptr},
    {"Net Mailing List", nullptr},
    {"NetJunction", nullptr},
    {"Novell GroupWise", nullptr},
    {"Opera", nullptr},
    {"Outlook Express", nullptr},
    {"Outlook", nullptr},
    {"PMMail", nullptr},
    {"PRODIGY", "Prodigy"},
    {"Pegasus", "Pegasus Mail"},
    {"PocoMail", nullptr},
    {"Poste", nullptr},
    {"QuickMail", nullptr},
    {"SMTPit", nullptr},
    {"SquirrelMail", nullptr},
    {"Sylpheed", nullptr},
    {"The Bat!", nullptr},
    {"Trade-Navigator", nullptr},
    {"Virtual Access", nullptr},
    {"VM ", "VM"},
    {"WebMail (Hydra)", nullptr},
    {"XFMail", nullptr},
    {"Ximian Evolution", nullptr},
    {"Z-Mail", nullptr},
};
// Has to be changed together with the table; an entry lost or added by accident stops the build.
static_assert(std::size(kXMailers) == 89);

constexpr MailerKey kUserAgents[] = {
    {"Mozilla", nullptr},
    {"Microsoft-Entourage", "Microsoft Entourage"},
    {"Turnpike", nullptr},
    {"Microsoft-Outlook-Express-Macintosh-Edition", "Macintosh Outlook Express"},
    {"Internet Messaging Program (IMP)", nullptr},
    {"Mutt", nullptr},
};

// Looked for in the Message-ID, and only while no mailer is known.
constexpr MailerKey kMessageIds[] = {
    {"Pine", nullptr},
    {"hotmail", "Hotmail"},
    {"yahoo", "Yahoo"},
    {"JavaMail", "Java Mail"},
};

// True when the key occurs in the value (case matters). A header value is short and the keys are many: a
// plain scan for the key's first byte costs less than a general search per key.
bool mailerContains(QByteArrayView value, QByteArrayView key) {
    const qsizetype m = key.size();
    if (m == 0)
        return true;
    const char* v = value.data();
    const char first = key[0];
    // The bound i + m keeps memcmp inside the value; a value shorter than the key never enters the
    // loop.
    for (qsizetype i = 0; i + m <= value.size(); ++i)
        if (v[i] == first && std::memcmp(v + i, key.data(), std::size_t(m)) == 0)
            return true;
    return false;
}

// The name of the first key the value contains (case matters); nullptr when none.
template <std::size_t N> const char* findMailer(QByteArrayView value, const MailerKey (&table)[N]) {
    // The result points into constant text, so the caller neither frees nor copies it.
    for (const MailerKey& k : table)
        if (mailerContains(value, QByteArrayView(k.key)))
            return k.name ? k.name : k.key;
    return nullptr;
}

// Used for the header text, the date and an unlisted X-Mailer; names, addresses and subjects go
// through Header_ReadValue instead.
QString text(QByteArrayView bytes) {
    return platform::text::decode(bytes);
}

// Keeps each problem text once per message, since a bound that has been passed is usually met
// again on every following line.
void note(MessageParser& p, const QString& problem) {
    if (!p.problems.contains(problem))
        p.problems.append(problem);
}

// A decoded name or subject as it may reach a header line.
QString decodedText(const QString& value) {
    // Cleaning comes second because an encoded word can carry a line end as "=0D=0A", which
    // becomes real CR LF characters only by decoding.
    return Header_CleanText(Header_DecodeWords(value));
}

// Splits one address text; false when the address may not be used.
bool splitAddress(QString& name, QString& address, const QString& value) {
    // The encoded words of the name are decoded after the split, so that a "<" or ">" inside them
    // is not read as address syntax. With a refused address the name is still filled in and the
    // address is left empty. An empty address gives true, so callers that need one test for it
    // themselves.
    Util_SplitNameAndAddress(name, address, value);
    name = decodedText(name);
    if (!Address_IsAcceptable(address)) {
        address.clear();
        return false;
    }
    return true;
}

// To and Cc both end here. A piece without a usable address is dropped without a note; only
// passing the recipient bound records one.
void addRecipient(Email& email, const QString& piece) {
    QString name;
    QString address;
    if (!splitAddress(name, address, piece) || address.isEmpty())
        return;
    if (email.recipients.size() >= kMaxRecipients) {
        note(Message_Parser(), QStringLiteral("Recipients past the first 1000 were dropped."));
        return;
    }
    Email_AddRecipient(email, name, address);
}

// The pieces between "," and ";" outside double quotes, without the quotes and line ends.
void addRecipients(Email& email, QByteArrayView value) {
    // One buffer as long as the value holds every piece: no piece is longer.
    QByteArray buffer(value.size(), Qt::Uninitialized);
    char* piece = buffer.data();
    qsizetype length = 0;
    bool quoted = false;
    for (const char c : value) {
        // The quote only switches the state and is not copied. The value "Doe, Ann" <a>, b gives
        // two pieces, Doe, Ann <a> and b: the first comma is inside the quotes, the second ends
        // the piece.
        if (c == '"') {
            quoted = !quoted;
        } else if ((c == ',' || c == ';') && !quoted) {
            addRecipient(email, Header_ReadValue(QByteArrayView(piece, length)));
            length = 0;
        } else if (c != '\r' && c != '\n') {
            piece[length++] = c;
        }
    }
    // The last piece has no separator after it and is added here.
    if (length > 0)
        addRecipient(email, Header_ReadValue(QByteArrayView(piece, length)));
}

// Only the start of the value is compared, so a comment or parameter after the word does no harm.
// Leading blanks were already removed by Message_AppendHeaderValue. Values not listed, such as
// "8bit" or "binary", give kEncodingOther.
std::int32_t encodingOf(QByteArrayView value) {
    if (startsWithNoCase(value, "base64"))
        return kEncodingBase64;
    if (startsWithNoCase(value, "quoted-printable"))
        return kEncodingQuotedPrintable;
    if (startsWithNoCase(value, "7bit"))
        return kEncoding7bit;
    return kEncodingOther;
}

// The tests go from the special to the general and must stay in that order. An unlisted multipart
// such as "multipart/related" is treated as mixed. The bare "text" test has to follow "text/html",
// or a top-level HTML message would be shown as plain text; in a part, an unlisted text type
// becomes kMimeOther.
std::int32_t kindOf(QByteArrayView value, bool topHeader) {
    if (startsWithNoCase(value, "multipart/mixed"))
        return kMimeMixed;
    if (startsWithNoCase(value, "multipart/alternative"))
        return kMimeAlternative;
    if (startsWithNoCase(value, "multipart/"))
        return kMimeMixed;
    if (startsWithNoCase(value, "text/plain"))
        return kMimeText;
    if (startsWithNoCase(value, "text/html"))
        return kMimeHtml;
    if (topHeader && startsWithNoCase(value, "text"))
        return kMimeText;
    if (startsWithNoCase(value, "image/gif"))
        return kMimeGif;
    if (startsWithNoCase(value, "image/jpeg") || startsWithNoCase(value, "image/jpg"))
        return kMimeJpeg;
    return kMimeOther;
}

// Sets kind and isMultipart together, because bodyLine chooses its path by isMultipart. The part's
// depth must be set before this is called.
void setKind(MimePart& part, std::int32_t kind) {
    // A multipart nested deeper than the bound is kept whole, as one file.
    if ((kind == kMimeMixed || kind == kMimeAlternative) && part.depth >= kMaxDepth) {
        note(Message_Parser(), QStringLiteral("Parts nested deeper than 100 were saved whole."));
        kind = kMimeOther;
    }
    part.kind = kind;
    part.isMultipart = (kind == kMimeMixed || kind == kMimeAlternative) ? 1 : 0;
}

// The result is a view into `value` and lives no longer than its bytes; MimePart_SetBoundary makes
// the copy that is kept.
QByteArrayView boundaryOf(QByteArrayView value, bool topHeader) {
    const qsizetype at = Bytes_FindNoCase(value, "boundary=");
    if (at < 0)
        return {};
    // 9 is the length of "boundary=".
    qsizetype i = at + 9;
    if (topHeader)
        while (i < value.size() && std::uint8_t(value[i]) < '!')
            ++i;
    // A quoted boundary may hold blanks and semicolons; it runs to the closing quote, or to the
    // end of the value when there is none.
    if (i < value.size() && value[i] == '"') {
        ++i;
        qsizetype end = i;
        while (end < value.size() && value[end] != '"')
            ++end;
        return value.sliced(i, end - i);
    }
    return value.sliced(i);
}

void applyContentType(MimePart& part, QByteArrayView value, bool topHeader) {
    setKind(part, kindOf(value, topHeader));
    part.charset = Received_CharsetOf(value);
    // kEncodingOther is what the root starts with. An encoding that was already read, such as
    // base64, stays, so the two content fields may come in either order.
    if (part.encoding == kEncodingOther)
        part.encoding = kEncoding7bit;
    MimePart_SetBoundary(part, boundaryOf(value, topHeader));
}

void applyTransferEncoding(MimePart& part, QByteArrayView value) {
    part.encoding = encodingOf(value);
    // A message may declare an encoding and no content type. Its kind must then leave kMimeNone,
    // because bodyLine reads lines of that kind as 7bit and would ignore the encoding. A
    // Content-Type that comes later still sets its own kind.
    if (part.kind == kMimeNone)
        setKind(part, kMimeText);
}

// The value of "name=" or "filename=" found anywhere in the value; empty when the parameter is missing.
QByteArrayView nameOf(QByteArrayView value, QByteArrayView parameter) {
    // `parameter` includes the "=". The result is a view into `value`; a quoted name ends at its
    // closing quote, an unquoted one at a blank, a semicolon or a quote.
    const qsizetype at = Bytes_FindNoCase(value, parameter);
    if (at < 0)
        return {};
    qsizetype i = at + parameter.size();
    if (i < value.size() && value[i] == '"') {
        ++i;
        qsizetype end = i;
        while (end < value.size() && value[end] != '"')
            ++end;
        return value.sliced(i, end - i);
    }
    qsizetype end = i;
    while (end < value.size() && value[end] != ' ' && value[end] != ';' && value[end] != '"')
        ++end;
    return value.sliced(i, end - i);
}

// An attachment's name from a parameter: its extended form (charset, percent-encoding, continuations)
// when it has one, else its plain value; a parameter found nowhere by the parameter syntax (a missing ";"
// before it) is still looked for by its "name=".
QString attachmentName(QByteArrayView value, QByteArrayView parameter) {
    // `found` separates a parameter that is present but empty from one that is missing; only a
    // missing one is searched for a second time.
    bool found = false;
    QString name = Received_ParameterText(value, parameter, &found);
    if (!found)
        name = Header_ReadValue(nameOf(value, parameter.toByteArray() + '='));
    return name;
}

// Leading decimal number, as the header's "1.0 (comment)" needs.
float leadingNumber(QByteArrayView value) {
    // "1.0 (comment)" gives 1.0. Text without leading digits, or with two dots such as "1.2.3",
    // does not convert and gives 0.
    qsizetype i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    qsizetype end = i;
    while (end < value.size() && ((value[end] >= '0' && value[end] <= '9') || value[end] == '.'))
        ++end;
    bool ok = false;
    const float v = value.sliced(i, end - i).toByteArray().toFloat(&ok);
    return ok ? v : 0.0f;
}

// The fields differ in weight. X-Mailer always sets the mailer, with its own text when no key
// matches. User-Agent and X-MimeOLE replace it only on a match.
void applyMailer(Email& email, std::int32_t code, QByteArrayView value) {
    const char* name = nullptr;
    switch (code) {
    case kFieldXMailer:
        name = findMailer(value, kXMailers);
        Email_SetMailer(email, name ? QString::fromLatin1(name) : text(value));
        return;
    case kFieldUserAgent:
        name = findMailer(value, kUserAgents);
        break;
    case kFieldMessageId:
        // The Message-ID is a weaker hint and does not replace a mailer found earlier; an X-Mailer
        // field further down still replaces this guess.
        if (email.mailer.isEmpty())
            name = findMailer(value, kMessageIds);
        break;
    case kFieldXMimeOle:
        if (value.contains(QByteArrayView("Microsoft Exchange")))
            name = "Microsoft Exchange";
        break;
    default:
        break;
    }
    if (name)
        Email_SetMailer(email, QString::fromLatin1(name));
}

// Keeps the first failure of the message, as later ones are often its consequences. A failure that
// left no error number is stored as EIO, so that a writeError of 0 always means no failure.
void noteWriteFailure(MessageParser& p, const QString& file, int error) {
    if (p.writeError != 0)
        return;
    p.writeError = error != 0 ? error : EIO;
    p.failedFile = file;
}

// Writes what the open file's buffer holds; false, with the file closed, when it cannot.
bool flushFile(MessageParser& p) {
    // Needs an open file. errno is cleared first so that a write failing without setting it does
    // not report an older error.
    errno = 0;
    // A short write, as on a full disk, counts as a failure too.
    const bool ok = p.lineBuffer.isEmpty() || p.file->write(p.lineBuffer) == p.lineBuffer.size();
    // resize(0) keeps the allocated room for the next block.
    p.lineBuffer.resize(0);
    if (!ok) {
        // The file name must be read before the file object is released. Once the file is gone,
        // Message_WritePartLine skips the remaining lines of the part.
        noteWriteFailure(p, p.file->fileName(), errno);
        p.file.reset();
        p.filePart = nullptr;
    }
    return ok;
}

// May be called with no file open. When the last write fails, flushFile has already released the
// file, so it is closed here only after a success.
void closeFile(MessageParser& p) {
    if (p.file && flushFile(p)) {
        p.file->close();
        p.file.reset();
    }
    p.lineBuffer.resize(0);
    p.filePart = nullptr;
}

// Begins a part below `parent` and makes it current. It starts as 7bit plain text, the MIME
// default for a part that declares nothing.
void startPart(MessageParser& p, MimePart* parent) {
    // The root is counted too. From here on bodyLine drops every line, and Message_End does not
    // report the parts left open.
    if (p.partCount >= kMaxParts) {
        note(p, QStringLiteral("The message has more than 20000 parts; the rest was ignored."));
        closeFile(p);
        p.ignoringRest = true;
        return;
    }
    p.current = MimePart_Create(parent, kMimeText, kEncoding7bit);
    p.inPartHeaders = true;
    p.pendingPartField = kFieldOther;
    p.pendingValue.clear();
}

// Runs once, at the empty line after the header. The last field is still pending then, because a
// field is applied only when something follows it.
void endHeaderBlock(Email& email, MessageParser& p) {
    if (p.pendingField != kFieldOther)
        Message_ApplyHeaderField(email, *p.root, p.pendingField, p.pendingValue);
    p.pendingField = kFieldOther;
    const std::int64_t now = Dates_Now();
    // A date is accepted from one year back up to now. One three hours ahead becomes the present
    // time silently, which allows for a wrong clock or zone; one nine hours ahead becomes the
    // present time and is marked. A date older than 365 days is replaced and marked as well.
    if (email.date == 0) {
        email.date = now;
        email.suspicions |= kSuspicionNoDate;
    } else if (email.date > now) {
        if (email.date > now + kEightHours)
            email.suspicions |= kSuspicionFutureDate;
        email.date = now;
    } else if (email.date < now - kYear) {
        email.date = now;
        email.suspicions |= kSuspicionOldDate;
    }
    p.current = p.root.get();
    p.inTopHeaders = false;
    // Has to follow the pending field above, which may be the Content-Type that declares the
    // character set.
    Html_State().text = ReceivedTextDecoder(p.root->charset);
}

// A header line that is not empty: a continuation adds to the pending value; a line of the pending field's
// kind is dropped; any other applies the pending field and starts the next.
template <std::size_t N, class Apply>
void fieldLine(MessageParser& p, QByteArrayView line, const FieldPrefix (&table)[N], std::int32_t& pending,
               Apply apply) {
    // The line must not be empty, since its first character is read; both callers deal with the
    // empty line first.
    const std::int32_t code = fieldCode(line, table);
    if (code == kFieldOther && (line[0] == ' ' || line[0] == '\t')) {
        Message_AppendHeaderValue(p.pendingValue, line);
        return;
    }
    // This also covers a run of unknown fields, where nothing waits to be applied.
    if (code == pending)
        return;
    // The pending field is complete only now: until another field began, a continuation line could
    // still have extended it.
    if (pending != kFieldOther)
        apply(pending);
    // Continuation lines of an unknown field are gathered here as well and must not run into the
    // next value.
    p.pendingValue.clear();
    if (code != kFieldOther)
        Message_AppendHeaderValue(p.pendingValue, line.sliced(line.indexOf(':') + 1));
    pending = code;
}

void topHeaderLine(Email& email, MessageParser& p, QByteArrayView line) {
    if (line.isEmpty()) {
        Email_SetHeaderText(email, text(p.headerText));
        endHeaderBlock(email, p);
        return;
    }
    // The 2 is for CR LF. A line that does not fit is left out of the kept text, but its field is
    // still read below.
    if (p.headerText.size() + line.size() + 2 <= kMaxHeaderText) {
        p.headerText.append(line);
        p.headerText.append("\r\n", 2);
    } else {
        note(p, QStringLiteral("The header was longer than 1 MB; its text was cut."));
    }
    fieldLine(p, line, kTopFields, p.pendingField,
              [&](std::int32_t code) { Message_ApplyHeaderField(email, *p.root, code, p.pendingValue); });
}

void partHeaderLine(Email& email, MessageParser& p, MimePart& part, QByteArrayView line, const QString& programFolder) {
    if (line.isEmpty()) {
        // The last field goes first, as it may turn the part into a multipart or open its file
        // under a declared name.
        if (p.pendingPartField != kFieldOther)
            Message_ApplyPartHeaderField(email, part, p.pendingPartField, p.pendingValue, programFolder);
        p.pendingPartField = kFieldOther;
        // No field opened a file, so the part gets one with a default name chosen by its kind.
        if (!part.isMultipart && !p.file)
            MimePart_OpenAttachmentFile(part, {}, programFolder);
        p.inPartHeaders = false;
        return;
    }
    fieldLine(p, line, kPartFields, p.pendingPartField, [&](std::int32_t code) {
        Message_ApplyPartHeaderField(email, part, code, p.pendingValue, programFolder);
    });
}

// Takes a line by the state of the current part. With the root boundary "b1", the line "--b1"
// starts a first child; inside that child "--b1" starts a sibling, and "--b1--" makes the root
// current again.
void bodyLine(Email& email, MessageParser& p, QByteArrayView line, const QString& programFolder) {
    MimePart* current = p.current;
    if (!current || p.ignoringRest)
        return;
    // A message with a single body. Kinds other than text and HTML, such as an image, add nothing
    // to the Email.
    if (current == p.root.get() && !current->isMultipart) {
        if (current->kind == kMimeNone) {
            Message_AddBodyLine(email, line, kEncoding7bit, kBodyPlain);
        } else if (current->kind == kMimeText) {
            Message_AddBodyLine(email, line, current->encoding, kBodyPlain);
        } else if (current->kind == kMimeHtml) {
            Message_AddBodyLine(email, line, current->encoding, kBodyHtml);
            email.suspicions |= kSuspicionNoPlainText;
        }
        // The flag saves building and looking up the note for each line after the cut.
        if (email.body.size() >= kMaxBodyTextChars && !p.textCut) {
            p.textCut = true;
            note(
                p,
                QStringLiteral("The text was longer than %1 characters; the rest was dropped.").arg(kMaxBodyTextChars));
        }
        return;
    }
    // Nothing but a delimiter starts with "--"; most lines are content.
    const bool mayBeDelimiter = line.size() > 2 && line[0] == '-' && line[1] == '-';
    // Between the delimiters of a multipart there is no content of its own: the text before its
    // first part and after its last one is skipped. So are header lines that follow a Content-Type
    // already applied.
    if (current->isMultipart) {
        if (!mayBeDelimiter)
            return;
        // The parent's lines are tested before the part's own, so a nested multipart that was
        // never closed ends with its parent's delimiter. The root's two delimiters are empty and
        // match nothing, so `current` does not move above the root.
        if (Mime_IsBoundaryLine(current->closeDelimiter, line)) {
            p.current = current->parent;
            p.inPartHeaders = true;
            p.pendingPartField = kFieldOther;
        } else if (Mime_IsBoundaryLine(current->delimiter, line)) {
            startPart(p, current->parent);
        } else if (Mime_IsBoundaryLine(current->boundary, line)) {
            startPart(p, current);
        }
        return;
    }
    // The delimiters are tested before the header state, so a part that breaks off inside its
    // headers still ends at the right line.
    if (mayBeDelimiter && Mime_IsBoundaryLine(current->closeDelimiter, line)) {
        closeFile(p);
        p.current = current->parent;
        p.inPartHeaders = true;
        p.pendingPartField = kFieldOther;
        return;
    }
    if (mayBeDelimiter && Mime_IsBoundaryLine(current->delimiter, line)) {
        // Without an open file the part is marked as having none, for instance when its headers
        // never ended or the file could not be created.
        if (p.file)
            closeFile(p);
        else
            current->kind = kMimeNoFile;
        startPart(p, current->parent);
        return;
    }
    if (p.inPartHeaders) {
        partHeaderLine(email, p, *current, line, programFolder);
        return;
    }
    // Counts decoded bytes; lines that come after the file was closed early add 0.
    current->bytesWritten += Message_WritePartLine(line, current->encoding);
}

} // namespace

MimePart::~MimePart() {
    // Moves every descendant into one flat list so that freeing them never recurses.
    std::vector<std::unique_ptr<MimePart>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<MimePart> part = std::move(pending.back());
        pending.pop_back();
        for (auto& child : part->children)
            pending.push_back(std::move(child));
        // The loop above leaves null pointers in the list. Without this, the part's own destructor
        // would take them over and dereference one.
        part->children.clear();
    }
}

// With a parent, the parent owns the new part and the returned pointer is only borrowed. Without
// one, the caller owns it, which MimePart_CreateRoot puts into a unique_ptr.
MimePart* MimePart_Create(MimePart* parent, std::int32_t kind, std::int32_t encoding) {
    auto part = std::make_unique<MimePart>();
    part->parent = parent;
    part->encoding = encoding;
    if (parent) {
        // Copied as they are now, so the parent's boundary must be known before its first child is
        // created.
        part->delimiter = parent->boundary;
        part->closeDelimiter = parent->boundaryClose;
        part->depth = parent->depth + 1;
    }
    // Comes after the depth is set, because setKind compares it with the nesting bound.
    setKind(*part, kind);
    ++Message_Parser().partCount;
    MimePart* raw = part.get();
    if (parent)
        parent->children.push_back(std::move(part));
    else
        part.release();
    return raw;
}

std::unique_ptr<MimePart> MimePart_CreateRoot(std::int32_t kind, std::int32_t encoding) {
    return std::unique_ptr<MimePart>(MimePart_Create(nullptr, kind, encoding));
}

void MimePart_SetBoundary(MimePart& part, QByteArrayView text) {
    part.boundary = text.toByteArray();
    // An empty boundary must keep an empty closing form: "--" alone would make the line "----"
    // look like a closing delimiter.
    part.boundaryClose = part.boundary.isEmpty() ? QByteArray() : part.boundary + "--";
}

void MimePart_Destroy(std::unique_ptr<MimePart>& part) {
    part.reset();
}

// The whole rest of the line must be equal, case included. For the text "abc" the line "--abc"
// matches and "--abc--" does not, so the two delimiter forms cannot be confused. An empty text
// matches no line.
bool Mime_IsBoundaryLine(QByteArrayView text, QByteArrayView line) {
    return !text.isEmpty() && line.size() > 2 && line[0] == '-' && line[1] == '-' && line.sliced(2) == text;
}

// Joins the lines of a folded field with one blank: "text/plain;" followed by a tab and
// "charset=x" gives "text/plain; charset=x". A line of blanks adds nothing.
void Message_AppendHeaderValue(QByteArray& value, QByteArrayView text) {
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    if (a == b)
        return;
    // The blank is added only while there is room, so the value never grows past kMaxHeaderValue;
    // what does not fit is dropped.
    if (!value.isEmpty() && value.size() < kMaxHeaderValue)
        value.append(' ');
    const qsizetype room = kMaxHeaderValue - value.size();
    if (room > 0)
        value.append(text.sliced(a, std::min(b - a, room)));
}

QString Attachments_MakeFileName(const QString& name, bool withNumber) {
    // Decoding comes before the path is cut off, since an encoded word can hide a slash or
    // backslash.
    QString decoded = Header_DecodeWords(name);
    // Only the last path component is kept: "a/b\c.txt" gives "c.txt". Without a separator all
    // three searches give -1, and the name is taken from position 0.
    const qsizetype cut = std::max({decoded.lastIndexOf(u'\\'), decoded.lastIndexOf(u'/'), decoded.lastIndexOf(u':')});
    QString base = decoded.mid(cut + 1);
    // Control characters would reach the file system as they are.
    base.removeIf([](QChar c) { return c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 159); });
    // Tested after the control characters are gone, as a name made only of them becomes empty
    // there.
    if (base.isEmpty() || base == u"." || base == u"..")
        base = QStringLiteral("Unnamed.txt");
    const qsizetype dot = base.lastIndexOf(u'.');
    QString stem = dot < 0 ? base : base.left(dot);
    QString extension = dot < 0 ? QString() : base.mid(dot);
    // A file name has room for 255 bytes; a character of the code page takes at most three.
    if (extension.size() > kMaxExtensionChars) {
        stem += extension;
        extension.clear();
    }
    // The stem is shortened, not the extension: 100 characters with ".pdf" become 76 and 4.
    stem.truncate(kMaxNameChars - extension.size());
    if (withNumber) {
        platform::Random& random = platform::programRandom();
        // The two draws are separate statements so that their order is fixed. Draws of 12345 and
        // 6789 give 345 * 1000 + 789, the suffix "_345789".
        const int r1 = random.next();
        const int r2 = random.next();
        stem += u'_' + QString::number((r1 % 1000) * 1000 + r2 % 1000);
    }
    return stem + extension;
}

MessageParser::MessageParser() = default;
MessageParser::~MessageParser() = default;

// One instance serves all calls, so messages have to be parsed one after another, not interleaved
// or from two threads at once.
MessageParser& Message_Parser() {
    static MessageParser parser;
    return parser;
}

void Message_Begin(Email& email) {
    MessageParser& p = Message_Parser();
    // Finishes a file left open by a message that never reached Message_End. This precedes the
    // release of the tree, into which filePart points.
    closeFile(p);
    p.root.reset();
    // Reset before the new root is created, which already counts as the first part.
    p.partCount = 0;
    p.fileCount = 0;
    p.attachmentBytes = 0;
    p.ignoringRest = false;
    p.textCut = false;
    p.madeFolder.clear();
    // The problems and the write failure of the message before are lost here, so a caller has to
    // read them earlier.
    p.problems.clear();
    p.writeError = 0;
    p.failedFile.clear();
    p.root = MimePart_CreateRoot(kMimeNone, kEncodingOther);
    p.current = nullptr;
    p.inTopHeaders = true;
    p.pendingField = kFieldOther;
    p.pendingValue.clear();
    p.inPartHeaders = false;
    p.pendingPartField = kFieldOther;
    p.headerText.clear();
    Html_Reset(Html_State());
    Email_Clear(email);
}

void Message_ParseLine(Email& email, QByteArrayView line, const QString& programFolder) {
    MessageParser& p = Message_Parser();
    // Without a root no message is open, either before Message_Begin or after Message_End, and the
    // line is ignored.
    if (!p.root)
        return;
    if (p.inTopHeaders)
        topHeaderLine(email, p, line);
    else
        bodyLine(email, p, line, programFolder);
}

std::unique_ptr<MimePart> Message_End(Email& email) {
    MessageParser& p = Message_Parser();
    closeFile(p);
    // Without an empty line after the header, the header text has not been passed on yet.
    if (p.inTopHeaders && !p.headerText.isEmpty())
        Email_SetHeaderText(email, text(p.headerText));
    if (!p.inTopHeaders)
        Message_EndBody(email, Html_State());
    // In a complete message the root is current again: a single body never leaves it, and the
    // closing line of the outermost multipart returns to it.
    if (p.current != p.root.get() && !p.ignoringRest)
        email.suspicions |= kSuspicionMultipartsUnmatched;
    // The tree is about to leave the parser, so no pointer into it may stay; closeFile has cleared
    // filePart already.
    p.current = nullptr;
    p.headerText.clear();
    p.pendingValue.clear();
    return std::move(p.root);
}

void Message_ApplyHeaderField(Email& email, MimePart& root, std::int32_t code, QByteArray& value) {
    QString name;
    QString address;
    switch (code) {
    case kFieldFrom:
        // A refused address does not discard the field: the name is still set, with an empty
        // address.
        splitAddress(name, address, Header_ReadValue(value));
        Email_SetSenderName(email, name);
        Email_SetSenderAddress(email, address);
        break;
    case kFieldReplyTo:
        splitAddress(name, address, Header_ReadValue(value));
        Email_SetReplyToName(email, name);
        Email_SetReplyToAddress(email, address);
        break;
    case kFieldTo:
    case kFieldCc:
        addRecipients(email, value);
        break;
    case kFieldSubject:
        Email_SetSubject(email, decodedText(Header_ReadValue(value)), kSubjectAsIs);
        break;
    case kFieldDate: {
        std::int64_t time = 0;
        std::int32_t offset = 0;
        // The result is stored even when parsing fails. A time still at 0 counts as no date, and
        // endHeaderBlock then puts in the present time.
        if (!Dates_ParseRfc822(text(value), time, offset))
            email.suspicions |= kSuspicionBadTimeZone;
        email.date = time;
        email.utcOffset = offset;
        break;
    }
    case kFieldContentType:
        applyContentType(root, value, true);
        break;
    case kFieldTransferEncoding:
        applyTransferEncoding(root, value);
        break;
    case kFieldMimeVersion:
        email.mimeVersion = leadingNumber(value);
        break;
    case kFieldXMailer:
    case kFieldUserAgent:
    case kFieldMessageId:
    case kFieldXMimeOle:
        applyMailer(email, code, value);
        break;
    default:
        break;
    }
    // The caller's buffer is used again for the next field.
    value.clear();
}

void Message_ApplyPartHeaderField(Email&, MimePart& part, std::int32_t code, QByteArray& value,
                                  const QString& programFolder) {
    MessageParser& p = Message_Parser();
    switch (code) {
    case kFieldContentType:
        applyContentType(part, value, false);
        // The first name found wins: once the part has a file name or an open file, a name in the
        // other field does not open a second file.
        if (!part.isMultipart && part.fileName.isEmpty() && !p.file) {
            const QString name = attachmentName(value, "name");
            if (!name.isEmpty())
                MimePart_OpenNamedAttachmentFile(part, name, programFolder);
        }
        break;
    case kFieldTransferEncoding:
        applyTransferEncoding(part, value);
        break;
    case kFieldDisposition:
        if (!part.isMultipart && part.fileName.isEmpty() && !p.file) {
            const QString name = attachmentName(value, "filename");
            if (!name.isEmpty())
                MimePart_OpenNamedAttachmentFile(part, name, programFolder);
        }
        break;
    default:
        break;
    }
    value.clear();
}

void MimePart_OpenAttachmentFile(MimePart& part, QByteArrayView name, const QString& programFolder) {
    MimePart_OpenNamedAttachmentFile(part, Header_ReadValue(name), programFolder);
}

void MimePart_OpenNamedAttachmentFile(MimePart& part, const QString& name, const QString& programFolder) {
    MessageParser& p = Message_Parser();
    // The parser holds one open file at a time, so an earlier one is finished first.
    closeFile(p);
    if (p.fileCount >= kMaxFiles) {
        note(p, QStringLiteral("Attachments past the first 1000 were not saved."));
        return;
    }
    // The whole name goes to the naming rule, which keeps the extension; the path length cut comes after it.
    QString wanted = name;
    if (wanted.isEmpty()) {
        switch (part.kind) {
        case kMimeHtml:
            wanted = QStringLiteral("Unnamed.html");
            break;
        case kMimeGif:
            wanted = QStringLiteral("Unnamed.gif");
            break;
        case kMimeJpeg:
            wanted = QStringLiteral("Unnamed.jpg");
            break;
        default:
            wanted = QStringLiteral("Unnamed.txt");
            break;
        }
    }
    const QString folder = programFolder + QStringLiteral("/Attachments/");
    // The folder is created once per message, not for each attachment.
    if (p.madeFolder != folder) {
        QDir().mkpath(folder);
        p.madeFolder = folder;
    }
    // The first try uses the plain name; the later ones add a random number, because a file of
    // that name was there. When all tries are used up, the part stays without a file.
    for (int i = 0; i < kMaxNameTries; ++i) {
        const QString fileName = Attachments_MakeFileName(wanted, i > 0).left(259);
        auto file = std::make_unique<QFile>(folder + fileName);
        // Created only when no file of that name exists, so that nothing already there is overwritten.
        errno = 0;
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            part.fileName = fileName;
            part.folder = QString(folder).replace(u'/', u'\\');
            p.file = std::move(file);
            p.filePart = &part;
            ++p.fileCount;
            return;
        }
        // Read before exists(), which may change errno.
        const int error = errno;
        // No file of that name exists, so the name was not the obstacle, and another name would
        // fail in the same way. The failure is recorded and the search ends.
        if (!file->exists()) {
            noteWriteFailure(p, file->fileName(), error);
            return;
        }
    }
}

// Returns 0, or the error number of the first failed write or file creation since Message_Begin.
// `file` may be null when the name is not wanted.
int Message_WriteFailure(QString* file) {
    const MessageParser& p = Message_Parser();
    if (file)
        *file = p.failedFile;
    return p.writeError;
}

std::int32_t Message_WritePartLine(QByteArrayView line, std::int32_t encoding) {
    MessageParser& p = Message_Parser();
    if (!p.file)
        return 0;
    // The line is decoded straight into the shared buffer, so its old length is needed to take the
    // line out again.
    const qsizetype before = p.lineBuffer.size();
    const std::int32_t n = Message_DecodePartLine(p.lineBuffer, line, encoding);
    // The file ends after the last whole line that fitted. The dropped line is not added to the
    // total, and the rest of the part finds no open file.
    if (p.attachmentBytes + n > kMaxAttachmentBytes) {
        note(p, QStringLiteral("Attachments past 256 MB were cut."));
        p.lineBuffer.resize(before);
        closeFile(p);
        return 0;
    }
    // Lines are gathered and written in blocks.
    if (p.lineBuffer.size() >= kWriteBlock && !flushFile(p))
        return 0;
    p.attachmentBytes += n;
    return n;
}

} // namespace lumora
