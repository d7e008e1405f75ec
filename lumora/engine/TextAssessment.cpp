#include "lumora/engine/TextAssessment.h"

#include "lumora/engine/EmailText.h"
#include "lumora/engine/Filing.h"

namespace lumora {

TextAssessment Text_Assess(const TextToAssess& text, const SpellingLookup* dictionary, const Brain* brain) {
    Email marks;
    marks.subject = text.subject;
    marks.body = text.body;
    LayoutOptions layout;
    // The misspelt words count only for the suspicion; nothing else of them is kept.
    layout.dictionary = text.spellingCounts ? dictionary : nullptr;
    layout.checkSpelling = layout.dictionary != nullptr;
    Email_LayoutText(marks, layout);
    TextAssessment a;
    a.suspicions = text.suspicions;
    if (!marks.bodyLinks.isEmpty() || !marks.subjectLinks.isEmpty())
        a.suspicions |= kSuspectUrl;
    if (layout.checkSpelling && marks.wordCount >= 10 && double(marks.misspeltWords.size()) / marks.wordCount > 0.15)
        a.suspicions |= kSuspectSpelling;
    a.score = brain ? Brain_ScoreEmail(*brain, a.suspicions, text.subject, text.body, a.places) : 0;
    return a;
}

void AssessedStores::update(const SpellingLookup* dictionary, const Brain* brain) {
    if (dictionary && (!m_dictionary || !dictionary->readsAs(*m_dictionary)))
        m_dictionary = dictionary->copyForThread();
    if (!brain) {
        m_brain.reset();
    } else if (!m_brain || m_brainRevision != brain->revision) {
        m_brain = Brain_CopyForThreads(*brain);
        m_brainRevision = brain->revision;
    }
}

TextAssessor::TextAssessor(AssessedStores& stores) : m_stores(stores), m_thread([this] { run(); }) {}

TextAssessor::~TextAssessor() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TextAssessor::start(TextToAssess text, const SpellingLookup* dictionary, const Brain* brain) {
    if (m_started)
        take(); // an assessment nobody took: its copies must not change under it
    m_stores.update(text.spellingCounts ? dictionary : nullptr, brain);
    m_dictionary = m_stores.dictionary();
    m_brain = m_stores.brain();
    if (dictionary && text.spellingCounts && !m_dictionary) {
        // A dictionary that cannot be copied is read here: its suspicion is settled before the hand-over.
        TextToAssess spelling = text;
        spelling.suspicions = 0;
        text.suspicions |= Text_Assess(spelling, dictionary, nullptr).suspicions & kSuspectSpelling;
        text.spellingCounts = false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_text = std::move(text);
        m_textDictionary = m_dictionary.get();
        m_textBrain = m_brain.get();
        m_result.reset();
    }
    m_started = true;
    m_changed.notify_all();
}

TextAssessment TextAssessor::take() {
    if (!m_started)
        return {};
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_result.has_value(); });
    m_started = false;
    return *std::exchange(m_result, std::nullopt);
}

void TextAssessor::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_text.has_value(); });
        if (m_stopping)
            return;
        const TextToAssess text = *std::exchange(m_text, std::nullopt);
        const SpellingLookup* dictionary = m_textDictionary;
        const Brain* brain = m_textBrain;
        lock.unlock();
        // The copies stay while this runs: the caller makes new ones only after it took this result.
        TextAssessment a = Text_Assess(text, dictionary, brain);
        lock.lock();
        m_result = std::move(a);
        m_changed.notify_all();
    }
}

} // namespace lumora
