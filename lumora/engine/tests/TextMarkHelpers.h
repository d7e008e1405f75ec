#pragma once

#include "lumora/engine/EmailText.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

// A dictionary of the given words, and the stretches of a text that marks cover.
class WordSet : public lumora::SpellingLookup {
public:
    explicit WordSet(QSet<QByteArray> words) : m_words(std::move(words)) {}
    bool holdsWord(const QByteArray& word) const override { return m_words.contains(word); }

private:
    QSet<QByteArray> m_words;
};

inline QStringList spans(const QString& text, const QList<lumora::TextMark>& marks) {
    QStringList out;
    for (const lumora::TextMark& m : marks)
        out << text.mid(m.start, m.end - m.start);
    return out;
}
