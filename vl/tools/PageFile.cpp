/*
 * Reads local pages whole, decides which character set their bytes are in, and converts between
 * those bytes and the forms other code edits. Reading runs from cheap checks on the path, through
 * a size-limited read, to a look at the bytes themselves, and hands back bytes and character set
 * together. Later conversions rely on that character set and do not detect it again. A UTF-16 page
 * is edited by way of UTF-8: it is converted first, edited as one character per byte, then turned
 * back before it is written.
 */
#include "vl/tools/PageFile.h"

#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/tools/PageHead.h"

#include "platform/Cp1252.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace vl {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

bool isUtf16(PageCharset charset) {
    return charset == PageCharset::Utf16LE || charset == PageCharset::Utf16BE;
}

// The caller guarantees that i + 1 is inside the array. The cast to unsigned char keeps a byte
// such as 0xE9 from being sign-extended into the other half. Bytes 16 04 give 0x0416 in
// little-endian order and 0x1604 in big-endian.
char16_t unitAt(const QByteArray& bytes, qsizetype i, bool bigEndian) {
    const auto byte = [&bytes](qsizetype at) { return char16_t(static_cast<unsigned char>(bytes.at(at))); };
    return bigEndian ? char16_t(byte(i) << 8 | byte(i + 1)) : char16_t(byte(i) | byte(i + 1) << 8);
}

// Whether the bytes after a UTF-16 mark are UTF-16 text: whole code units, surrogates in pairs, no NUL.
PageReadError checkUtf16(const QByteArray& bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return PageReadError::BrokenUtf16;
    // Starts past the two mark bytes, so a file that holds nothing but the mark passes as an empty
    // page.
    for (qsizetype i = 2; i < bytes.size(); i += 2) {
        const char16_t u = unitAt(bytes, i, bigEndian);
        if (u == 0)
            return PageReadError::Binary;
        if (QChar::isLowSurrogate(u))
            return PageReadError::BrokenUtf16;
        if (QChar::isHighSurrogate(u)) {
            // Steps onto the second half of the pair, which the loop then skips. Without this step
            // the low half would be met alone and refused: D83D DE00 is one valid character.
            i += 2;
            if (i >= bytes.size() || !QChar::isLowSurrogate(unitAt(bytes, i, bigEndian)))
                return PageReadError::BrokenUtf16;
        }
    }
    return PageReadError::None;
}

// The text after a UTF-16 mark.
QString utf16Text(const QByteArray& bytes, bool bigEndian) {
    // The mark takes one unit, hence the minus one: 6 bytes hold 2 units of text. The loop below
    // must fill exactly that many, since the string starts uninitialized.
    QString text(bytes.size() / 2 - 1, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        *out++ = QChar(unitAt(bytes, i, bigEndian));
    return text;
}

} // namespace

PageReadError CheckPageBytes(const QByteArray& bytes, PageCharset* charset) {
    // A byte-order mark outweighs what the page declares, as it does in browsers.
    for (const bool bigEndian : {false, true}) {
        if (!bytes.startsWith(bigEndian ? kUtf16BeBom : kUtf16LeBom))
            continue;
        const PageReadError error = checkUtf16(bytes, bigEndian);
        if (error == PageReadError::None && charset)
            *charset = bigEndian ? PageCharset::Utf16BE : PageCharset::Utf16LE;
        return error;
    }
    // Must come after the UTF-16 marks are handled, because plain English text in UTF-16 has a
    // zero in every other byte.
    if (bytes.contains('\0'))
        return PageReadError::Binary;
    // Stays Western for a page that declares nothing and is pure ASCII, or whose bytes are not
    // valid UTF-8. Undeclared, "é" as the single byte E9 stays Western, while C3 A9 makes the page
    // UTF-8.
    PageCharset found = PageCharset::Western;
    if (bytes.startsWith(kUtf8Bom)) {
        found = PageCharset::Utf8;
    } else {
        const QString declared = DeclaredCharset(bytes);
        // A page that declares nothing is in the system's code page, UTF-8, unless its bytes are not UTF-8
        // (a page written in the Western code page).
        if (IsUtf8Charset(declared) || (declared.isEmpty() && !platform::text::isAscii(bytes) && bytes.isValidUtf8()))
            found = PageCharset::Utf8;
        else if (!declared.isEmpty() && !IsWesternCharset(declared))
            return PageReadError::OtherEncoding;
    }
    if (charset)
        *charset = found;
    return PageReadError::None;
}

PageRead ReadPageFile(const QString& path) {
    PageRead result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = PageReadError::NotFound;
        return result;
    }
    if (!info.isFile()) {
        result.error = PageReadError::Unreadable;
        return result;
    }
    // Refuses by the reported size first, so an oversized file is not even opened.
    if (info.size() > kMaxPageBytes) {
        result.error = PageReadError::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = PageReadError::Unreadable;
        return result;
    }
    // One byte past the cap tells a file that grew since it was measured.
    QByteArray bytes = file.read(kMaxPageBytes + 1);
    // A failed read also returns an array, possibly empty or cut short, so only the error state
    // tells it from a small file.
    if (file.error() != QFileDevice::NoError) {
        result.error = PageReadError::Unreadable;
        return result;
    }
    if (bytes.size() > kMaxPageBytes) {
        result.error = PageReadError::TooLarge;
        return result;
    }
    // When the check fails, the result carries the error alone: bytes stay empty and the character
    // set keeps its default.
    result.error = CheckPageBytes(bytes, &result.charset);
    if (result.error != PageReadError::None)
        return result;
    result.bytes = std::move(bytes);
    return result;
}

QString ReadFailureText(const LanguageSection& text, PageReadError error) {
    switch (error) {
    case PageReadError::None:
        return {};
    case PageReadError::NotFound:
        return text(QStringLiteral("Msg113"), QStringLiteral("the file does not exist"));
    case PageReadError::Unreadable:
        return text(QStringLiteral("Msg114"), QStringLiteral("the file cannot be read"));
    case PageReadError::TooLarge:
        // The number comes out as 16. The replace fills a "%1" still standing in the returned text
        // and changes nothing when there is none.
        return text(QStringLiteral("Msg115"), QStringLiteral("the file is larger than %1 MB"),
                    {QString::number(kMaxPageBytes / (1024 * 1024))})
            .replace(QLatin1String("%1"), QString::number(kMaxPageBytes / (1024 * 1024)));
    case PageReadError::Binary:
        return text(QStringLiteral("Msg116"), QStringLiteral("the file is not a text file"));
    case PageReadError::OtherEncoding:
        return text(QStringLiteral("Msg117"),
                    QStringLiteral("the page's character set is neither Western (ISO-8859-1) nor UTF-8"));
    case PageReadError::BrokenUtf16:
        return text(
            QStringLiteral("Msg131"),
            QStringLiteral("the page begins with a UTF-16 byte-order mark, but what follows it is not UTF-16 text"));
    // The fixed English locale writes the limit as "100,000" whatever the system's regional
    // settings are.
    case PageReadError::HeadTooLarge:
        return text(QStringLiteral("Msg132"), QStringLiteral("the page's head holds more than %1 tags"),
                    {QLocale(QLocale::English).toString(kMaxHeadTags)})
            .replace(QLatin1String("%1"), QLocale(QLocale::English).toString(kMaxHeadTags));
    }
    return {};
}

bool WritePageFile(const QString& path, const QByteArray& bytes, QString* error) {
    platform::SaveFile file(path);
    // The steps short-circuit, so commit runs only after every byte was accepted; a short write
    // counts as a failure. The error text is fetched before the write is cancelled.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QByteArray PageAsUtf8(const QByteArray& bytes, PageCharset charset) {
    if (!isUtf16(charset))
        return bytes;
    return kUtf8Bom + utf16Text(bytes, charset == PageCharset::Utf16BE).toUtf8();
}

QByteArray PageFromUtf8(const QByteArray& utf8, PageCharset charset) {
    if (!isUtf16(charset))
        return utf8;
    const bool bigEndian = charset == PageCharset::Utf16BE;
    // The UTF-8 mark is dropped here because the UTF-16 mark is put in front below; keeping it
    // would leave a second U+FEFF in the text.
    const QString text = QString::fromUtf8(utf8.startsWith(kUtf8Bom) ? utf8.mid(kUtf8Bom.size()) : utf8);
    QByteArray out = bigEndian ? kUtf16BeBom : kUtf16LeBom;
    out.reserve(out.size() + 2 * text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char high = char(u >> 8), low = char(u & 0xFF);
        out.append(bigEndian ? high : low);
        out.append(bigEndian ? low : high);
    }
    return out;
}

PageCharset MarkupCharset(PageCharset charset) {
    return isUtf16(charset) ? PageCharset::Utf8 : charset;
}

// Latin-1 maps bytes 0 to 255 onto the characters of the same number, so a position in this text
// is also a byte offset in the page.
QString PageText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// Expects characters up to U+00FF only; others have no byte here and are lost. Readable text has
// to go through ToPageText or ToPageMarkup first.
QByteArray PageBytes(const QString& pageText) {
    return pageText.toLatin1();
}

// The result is still one character per byte: U+0416 in a UTF-8 page becomes the two characters D0
// and 96.
QString ToPageText(const QString& text, PageCharset charset) {
    return QString::fromLatin1(charset == PageCharset::Western ? platform::cp1252::encode(text) : text.toUtf8());
}

QString ToPageMarkup(const QString& text, PageCharset charset) {
    if (charset != PageCharset::Western || platform::cp1252::canEncode(text))
        return ToPageText(text, charset);
    QString out;
    out.reserve(text.size());
    // Walks whole code points, so a surrogate pair becomes one reference: U+1F600 gives
    // "&#128512;", not two halves.
    for (const char32_t c : QStringView(text).toUcs4()) {
        const QChar single = c < 0x10000 ? QChar(char16_t(c)) : QChar();
        // The encoder answers "?" for what it cannot hold, so a real question mark needs its own
        // test to go in as itself.
        if (c < 0x10000 && (single == u'?' || platform::cp1252::encodeChar(single) != '?'))
            out += QChar::fromLatin1(platform::cp1252::encodeChar(single));
        else
            out += QStringLiteral("&#%1;").arg(quint32(c));
    }
    return out;
}

// A UTF-16 character set is decoded as UTF-8 here, since page text of such a page is taken from
// its UTF-8 form. DecodePage, by contrast, takes the page's original bytes.
QString FromPageText(const QString& pageText, PageCharset charset) {
    const QByteArray bytes = pageText.toLatin1();
    return charset == PageCharset::Western ? platform::cp1252::decode(bytes) : QString::fromUtf8(bytes);
}

QString DecodePage(const QByteArray& bytes, PageCharset charset) {
    if (charset == PageCharset::Western)
        return platform::cp1252::decode(bytes);
    if (isUtf16(charset))
        return utf16Text(bytes, charset == PageCharset::Utf16BE);
    return QString::fromUtf8(bytes.startsWith(kUtf8Bom) ? bytes.mid(kUtf8Bom.size()) : bytes);
}

bool IsLocalPagePath(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(u'/') || trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("\\\\")) || trimmed.contains(QLatin1String(":\\"));
}

QString LocalPagePath(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(trimmed).toLocalFile();
    QString path = trimmed;
    path.replace(u'\\', u'/');
    return path;
}

} // namespace vl
