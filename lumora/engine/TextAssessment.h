#pragma once

#include "lumora/engine/Brain.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// What filing learns of a message's text: its links and its spelling as suspicions, and the junk predictor's
// score over its words and all its suspicions. It reads the spelling dictionaries and the Brain and changes
// nothing, so a receive can have it done on a thread of its own while the next message comes in.
namespace lumora {

class SpellingLookup;

struct TextToAssess {
    QString subject;
    QString body;
    // Every suspicion but the text's own two (links, spelling), which the assessment adds.
    std::int32_t suspicions = 0;
    // Whether many misspelt words make a suspicion (the user has the spelling underlined).
    bool spellingCounts = false;
};

struct TextAssessment {
    std::int32_t suspicions = 0; // the given ones with the text's own
    std::int32_t score = 0;      // 0 without a Brain
    BrainWordPlaces places;      // where the Brain holds the words, for learning the message later
};

TextAssessment Text_Assess(const TextToAssess& text, const SpellingLookup* dictionary, const Brain* brain);

// Copies of the dictionary and the Brain for the assessments, made on the caller's thread when they changed since
// the last copy (the Brain by its revision, the dictionary by asking it), so that the caller's thread may change
// and read them meanwhile. Every assessor given them reads the same copies, which nothing changes.
class AssessedStores {
public:
    // Brings the copies up to the stores given (no dictionary: the copy is not needed now and stays as it is);
    // without a dictionary that can be copied, `dictionary()` is none.
    void update(const SpellingLookup* dictionary, const Brain* brain);
    std::shared_ptr<const SpellingLookup> dictionary() const { return m_dictionary; }
    std::shared_ptr<const Brain> brain() const { return m_brain; }

private:
    std::shared_ptr<const SpellingLookup> m_dictionary;
    std::shared_ptr<const Brain> m_brain;
    std::uint64_t m_brainRevision = 0;
};

// Assesses the texts handed to it in turn on a thread it owns, each against the copies current when it was handed
// over; the results are taken in the same order. Joined when it goes.
class TextAssessor {
public:
    // The copies stay the caller's and must outlive the assessor.
    explicit TextAssessor(AssessedStores& stores);
    ~TextAssessor();
    TextAssessor(const TextAssessor&) = delete;
    TextAssessor& operator=(const TextAssessor&) = delete;

    // Hands a text over, behind those not taken yet. Without a dictionary that can be copied, the spelling is
    // checked here first.
    void start(TextToAssess text, const SpellingLookup* dictionary, const Brain* brain);
    // Texts handed over whose results are not taken yet.
    int started() const { return m_started; }
    // Waits for the result of the oldest text not taken yet (nothing when there is none).
    TextAssessment take();

private:
    void run();

    struct Job {
        TextToAssess text;
        // The copies it is assessed against, kept while it waits and runs.
        std::shared_ptr<const SpellingLookup> dictionary;
        std::shared_ptr<const Brain> brain;
    };

    AssessedStores& m_stores;
    int m_started = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex: the texts waiting to be assessed, the results not taken, the end.
    std::deque<Job> m_jobs;
    std::deque<TextAssessment> m_results;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace lumora
