#include "quilk/QuilkScramble.h"

#include "quilk/THash_SHA1.h"

namespace quilk {

namespace {
bool isLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}
} // namespace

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
    if (wantedLength <= 0 || wantedLength > kDefaultLength)
        wantedLength = kDefaultLength;
    return QStringLiteral("s1") + text.left(qMax(0, wantedLength - 2));
}

} // namespace quilk
