#include "kit/player/QzMacros.h"

#include <QHash>
#include <QString>
#include <gtest/gtest.h>

namespace {

// A resolver over a fixed table of names, counting its calls.
struct TableResolver {
    QHash<QString, QString> values;
    int calls = 0;
    QString operator()(const QString& name) {
        ++calls;
        return values.value(name);
    }
};

TEST(PlayerMacrosTest, ExpandsMacrosFromLeftToRight) {
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"", ""},
        {"no macros", "no macros"},
        {"<_a_>", "A"},
        {"x<_a_>y", "xAy"},
        {"<_a_><_b_>", "AB"},
        {"<_a_> and <_b_>.", "A and B."},
        {"<_unknown_>gone", "gone"},
        {"<__>", ""},  // empty name
        {"<_>x", "x"}, // the markers share their underscore
        // A "_>" before the first "<_" stops the search: the text stays.
        {"_> <_a_>", "_> <_a_>"},
        // "<_" without a "_>" after it stops the search too.
        {"<_a", "<_a"},
        {"<_a_> <_b", "A <_b"},
        // A stray "_>" between two macros stops after the first.
        {"<_a_> _> <_b_>", "A _> <_b_>"},
        // The name runs to the first "_>", whatever it holds.
        {"<_x <_a_>", ""},
    };
    for (const Case& c : cases) {
        TableResolver table{{{"a", "A"}, {"b", "B"}}};
        EXPECT_EQ(kit::ExpandMacroText(QString::fromUtf8(c.text), std::ref(table)), QString::fromUtf8(c.expanded))
            << c.text;
    }
}

TEST(PlayerMacrosTest, InsertedTextIsNeverExpandedAgain) {
    // An address or an edit's text holding the markers: before the mend the search started again at
    // the beginning and expanded the inserted text, for ever when it held its own macro.
    struct Case {
        const char* inserted;
        const char* text;
        const char* expanded;
        int calls;
    };
    const Case cases[] = {
        {"http://h/?q=<_self_>", "<_self_>", "http://h/?q=<_self_>", 1},
        {"<_self_>", "[<_self_>][<_self_>]", "[<_self_>][<_self_>]", 2},
        {"a_>b", "<_self_> <_other_>", "a_>b ", 2},
        {"<_", "<_self_>_>", "<__>", 1},
    };
    for (const Case& c : cases) {
        TableResolver table{{{"self", QString::fromUtf8(c.inserted)}}};
        EXPECT_EQ(kit::ExpandMacroText(QString::fromUtf8(c.text), std::ref(table)), QString::fromUtf8(c.expanded))
            << c.text;
        EXPECT_EQ(table.calls, c.calls) << c.text;
    }
}

TEST(PlayerMacrosTest, ManyMacrosExpandInOnePass) {
    // Linear work: 100000 macros each inserting a marker pair.
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("<_m_>");
    TableResolver table{{{"m", "<_m_>"}}};
    EXPECT_EQ(kit::ExpandMacroText(text, std::ref(table)), text);
    EXPECT_EQ(table.calls, 100000);
}

} // namespace
