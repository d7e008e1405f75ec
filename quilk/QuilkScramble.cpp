/*
 * Derives a site password from bytes. One SHA-1 run takes the master password 10000 times, then
 * the salt, then the site name, and its Base64 text is cut to the wanted form.
 */
#include "quilk/QuilkScramble.h"

#include "quilk/THash_SHA1.h"

#include "platform/Cp1252.h"

namespace quilk {

namespace {
bool isLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}
} // namespace

QByteArray derivationBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char byte = platform::cp1252::encodeChar(c);
        // A '?' from encodeChar stands for itself only if the character is one; otherwise the
        // character goes in as UTF-8.
        if (byte != '?' || c == u'?') {
            bytes.append(byte);
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        bytes.append(text.sliced(i, length).toUtf8());
        i += length - 1;
    }
    return bytes;
}

QString scramblePassword(QByteArrayView master, QByteArrayView site, bool marked, int& wantedLength) {
    THash_SHA1 hash;
    hash.Init();
    for (int i = 0; i < kMasterRepetitions; ++i)
        hash.Calc(master);
    hash.Calc(kSalt, qint64(sizeof kSalt - 1));
    hash.Calc(site);
    hash.Done();
    QString text = hash.DigestStr(TStringFormat_MIME64);

    if (marked)
        return QStringLiteral("s1!") + text.left(kMarkedCharacters);

    for (QChar& c : text)
        if (!isLetterOrDigit(c))
            c = QLatin1Char('x');
    // A page limit of 8 stays and gives "s1" plus 6 characters; 0 or 1000 becomes 12, giving "s1"
    // plus 10.
    if (wantedLength <= 0 || wantedLength > kDefaultLength)
        wantedLength = kDefaultLength;
    return QStringLiteral("s1") + text.left(qMax(0, wantedLength - 2));
}

} // namespace quilk
