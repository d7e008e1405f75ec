#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

// A generated corpus of good and junk emails for training and judging the junk predictor. Good emails
// talk about work, family and plans; junk sells things. Both share the common words of English and the
// words of selling that good mail uses too (free, offer, order...); some emails of each side borrow many
// words of the other, so that neither side is trivially told apart.
namespace junkcorpus {

struct Message {
    QString subject;
    QString body;
    bool junk = false;
    std::int32_t suspicions = 0;
};

inline const QStringList& commonWords() {
    static const QStringList w = QString("the and you your this that with for are have will from about what when "
                                         "there their all would can our more some time just like only into also "
                                         "been other which now then them these than very well here today please "
                                         "thanks know need want make take see get one two new good great")
                                     .split(' ');
    return w;
}

inline const QStringList& goodWords() {
    static const QStringList w =
        QString("meeting project report agenda minutes budget schedule deadline review draft proposal colleague "
                "office quarter figures spreadsheet presentation conference client contract invoice supplier "
                "delivery warehouse team manager holiday weekend dinner lunch birthday party family children "
                "school garden kitchen weather train station airport hotel flight booking museum concert "
                "football tennis cricket recipe chicken potatoes cousin grandmother wedding anniversary photos "
                "camera holiday beach mountains walking cycling library novel chapter homework teacher exam "
                "university lecture thesis research experiment laboratory results analysis chart graph "
                "software release testing bugfix server database backup network printer laptop keyboard "
                "monday tuesday wednesday thursday friday morning afternoon evening tomorrow yesterday "
                "attached document version changes comments feedback suggestions discussion decision "
                "neighbour church village council committee volunteers charity appointment dentist doctor")
            .split(' ');
    return w;
}

inline const QStringList& junkWords() {
    static const QStringList w =
        QString("viagra pills pharmacy casino lottery jackpot winner prize guaranteed mortgage refinance loan "
                "cheap bargain unsubscribe subscribe exclusive amazing incredible miracle weight loss diet "
                "enlarge satisfaction investment opportunity millionaire income earn dollars rolex replica "
                "watches luxury congratulations selected claim urgent verify suspended transfer inheritance "
                "beneficiary barrister confidential partnership percent commission stock penny alert "
                "skyrocket hottest singles dating lonely webcam adult xxx degree diploma accredited worldwide "
                "wholesale lowest approved instantly obligation risk trial cancel anytime hurry expires act "
                "remove cash money")
            .split(' ');
    return w;
}

// Words of junk that good mail uses as well.
inline const QStringList& sharedJunkWords() {
    static const QStringList w = QString("free offer online order account password click discount bonus limited "
                                         "shipping prices rates credit bank shares")
                                     .split(' ');
    return w;
}

class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_random(seed) {}

    // `junk`: which side; `borrow`: the share of words taken from the other side's vocabulary.
    Message make(bool junk, double borrow) {
        Message m;
        m.junk = junk;
        const QStringList& own = junk ? junkWords() : goodWords();
        const QStringList& other = junk ? goodWords() : sharedJunkWords();
        auto pick = [&](const QStringList& list) { return list[int(m_random() % std::uint32_t(list.size()))]; };
        auto word = [&]() {
            const double r = unit();
            if (r < 0.45)
                return pick(commonWords());
            if (junk && r < 0.6)
                return pick(sharedJunkWords());
            return unit() < borrow ? pick(other) : pick(own);
        };
        const int subjectWords = 2 + int(m_random() % 5);
        for (int i = 0; i < subjectWords; ++i)
            m.subject += (i ? " " : "") + word();
        if (junk && unit() < 0.5)
            m.subject = m.subject.toUpper() + "!";
        const int bodyWords = 20 + int(m_random() % 120);
        for (int i = 0; i < bodyWords; ++i) {
            m.body += word();
            m.body += (i % 12 == 11) ? ".\r\n" : " ";
        }
        // Junk tends to come from free-mail senders with no name and an unknown mailer; good mail sometimes
        // does too.
        const double p = junk ? 0.6 : 0.1;
        for (std::int32_t bit : {1 << 14, 1 << 18, 1 << 25, 1 << 22})
            if (unit() < p)
                m.suspicions |= bit;
        return m;
    }

    // `count` messages, half good and half junk, alternating; every fifth of them borrows heavily.
    std::vector<Message> corpus(int count) {
        std::vector<Message> out;
        out.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            out.push_back(make(i % 2 == 1, i % 5 == 4 ? 0.35 : 0.05));
        return out;
    }

private:
    double unit() { return double(m_random()) / double(std::mt19937::max()); }
    std::mt19937 m_random;
};

} // namespace junkcorpus
