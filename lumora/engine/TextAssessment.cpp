/*
 * Judges a message's text by its links, its spelling and the Brain's score, either directly or on
 * a worker thread. TextAssessor::start() refreshes the shared copies through AssessedStores and
 * queues a job holding them; run() passes each job to Text_Assess and queues the result, which
 * take() hands back in the same order. The mutex guards both queues and the stop flag, and one
 * condition variable serves both waits.
 */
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
    // Short texts are left out, and the share must be above 0.15: 3 misspelt words of 20 are not
    // enough, 4 are.
    if (layout.checkSpelling && marks.wordCount >= 10 && double(marks.misspeltWords.size()) / marks.wordCount > 0.15)
        a.suspicions |= kSuspectSpelling;
    // Scored last, because the Brain is given the link and spelling suspicions too.
    a.score = brain ? Brain_ScoreEmail(*brain, a.suspicions, text.subject, text.body, a.places) : 0;
    return a;
}

void AssessedStores::update(const SpellingLookup* dictionary, const Brain* brain) {
    if (dictionary && (!m_dictionary || !dictionary->readsAs(*m_dictionary)))
        m_dictionary = dictionary->copyForThread();
    // Replacing a copy doesn't disturb queued jobs, which hold their own shared pointers to the
    // earlier one.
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
        // The flag is set under the lock so that run() cannot miss it between its test and its
        // wait. A running assessment is finished, waiting ones are dropped.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TextAssessor::start(TextToAssess text, const SpellingLookup* dictionary, const Brain* brain) {
    m_stores.update(text.spellingCounts ? dictionary : nullptr, brain);
    Job job{std::move(text), m_stores.dictionary(), m_stores.brain()};
    if (dictionary && job.text.spellingCounts && !job.dictionary) {
        // A dictionary that cannot be copied is read here: its suspicion is settled before the hand-over.
        TextToAssess spelling = job.text;
        // Starting from 0 without a Brain and masking the result leaves just the spelling bit; the
        // links and the score are left to the thread.
        spelling.suspicions = 0;
        job.text.suspicions |= Text_Assess(spelling, dictionary, nullptr).suspicions & kSuspectSpelling;
        job.text.spellingCounts = false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // Not guarded: start(), take() and started() belong on one thread, and run() never touches the
    // counter.
    ++m_started;
    m_changed.notify_all();
}

TextAssessment TextAssessor::take() {
    // With nothing handed over, the wait below would never end.
    if (m_started == 0)
        return {};
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_results.empty(); });
    --m_started;
    TextAssessment a = std::move(m_results.front());
    m_results.pop_front();
    return a;
}

void TextAssessor::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        // Left in the queue while it runs, so that its copies stay.
        const Job& job = m_jobs.front();
        // Adding to the end of a deque leaves references to its elements valid, and only this
        // thread removes jobs, so job stays good without the lock.
        lock.unlock();
        TextAssessment a = Text_Assess(job.text, job.dictionary.get(), job.brain.get());
        lock.lock();
        m_jobs.pop_front();
        m_results.push_back(std::move(a));
        m_changed.notify_all();
    }
}

} // namespace lumora
