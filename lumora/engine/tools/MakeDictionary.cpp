// Builds the mail client's main spelling dictionary from a word list of one word a line (UTF-8), such as
// the packaged British English list: lumora_make_dictionary <word list> <Dictionary.dat>

#include "lumora/engine/Dictionary.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Cp1252.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>

namespace {

// A word list is a few megabytes; anything far larger is not one.
constexpr qint64 kMaxWordListBytes = 64 * 1024 * 1024;

// Whether the checker could ever look the word up: it drops a trailing "'s" and an apostrophe at either
// end before looking, and refuses characters other than letters, apostrophes and the code page's
// accented letters.
bool lookedUp(const QByteArray& word) {
    if (word.isEmpty() || word.size() > lumora::kDictionaryMaxWord || word.front() == '\'' || word.back() == '\'')
        return false;
    if (word.size() >= 2 && word[word.size() - 2] == '\'' && (word.back() == 's' || word.back() == 'S'))
        return false;
    for (char ch : word) {
        const auto c = static_cast<unsigned char>(ch);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c >= 0xC0))
            return false;
    }
    return true;
}

int fail(const QString& text) {
    std::fprintf(stderr, "lumora_make_dictionary: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail(QStringLiteral("usage: lumora_make_dictionary <word list> <Dictionary.dat>"));
    const QString listPath = QString::fromLocal8Bit(argv[1]);
    const QString outPath = QString::fromLocal8Bit(argv[2]);

    QByteArray text;
    if (lumora::loadStoreBounded(listPath, text, kMaxWordListBytes) != lumora::StoreLoad::Read)
        return fail(QStringLiteral("cannot read the word list \"%1\"").arg(listPath));

    QList<QByteArray> words;
    qsizetype skipped = 0;
    for (const QByteArray& line : text.split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (word.isEmpty())
            continue;
        const QByteArray bytes = platform::cp1252::encode(word);
        if (!platform::cp1252::canEncode(word) || !lookedUp(bytes)) {
            ++skipped;
            continue;
        }
        words.append(bytes);
    }

    const QByteArray store = lumora::Dictionary_BuildStore(words);
    if (store.isEmpty())
        return fail(QStringLiteral("%1 words do not fit a dictionary's 24-bit links").arg(words.size()));
    QString error;
    if (!lumora::saveStore(outPath, store, &error))
        return fail(QStringLiteral("cannot write \"%1\": %2").arg(outPath, error));
    std::printf("%s: %lld words, %lld left out, %lld bytes\n", qPrintable(outPath),
                static_cast<long long>(words.size()), static_cast<long long>(skipped),
                static_cast<long long>(store.size()));
    return 0;
}
