#pragma once

#include "lumora/engine/EmailText.h"

#include <QByteArray>
#include <QSet>

// A spelling dictionary of a few given words, for tests that only need some words known.
class SpellingWords : public lumora::SpellingLookup {
public:
    explicit SpellingWords(QSet<QByteArray> words) : m_words(std::move(words)) {}
    bool holdsWord(const QByteArray& word) const override { return m_words.contains(word); }

private:
    QSet<QByteArray> m_words;
};
