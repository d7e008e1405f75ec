/*
 * Reads hooks blocks from plain lists of lines and checks which hooks an event fires, without a
 * player window or a browser. TQzHooks::ReadObject appends what it reads to the hook list, and Run
 * goes through that list for one kind of event and one text. Run takes the cancel flag as it
 * stands and returns a HookRun with the number fired, whether one was silent, and the new flag.
 * The source names and the text match are also tested alone, since Run's results depend on both.
 */
#include "kit/core/KitUtils.h"
#include "kit/player/QzActions.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using kit::HookRun;
using kit::HookSource;
using kit::TQzHooks;

// A hooks block as the designer writes it; the actions have no target, so firing them does nothing.
QStringList hooksBlock(const QList<QStringList>& hooks) {
    // Each row holds the match text, source, fuzzy flag and cancel flag. Here the cancel flag is
    // given separately, so it need not agree with the source.
    QStringList lines{"Object=Hooks"};
    for (const QStringList& hook : hooks) {
        lines << "Hook=" + hook.at(0) << "Object=Action"
              << "Target="
              << "Command=Back"
              << "Parameter="
              << "Source=" + hook.at(1) << "Fuzzy=" + hook.at(2) << "Cancel=" + hook.at(3) << "end";
    }
    lines << "end";
    return lines;
}

TEST(PlayerHooksTest, SourceKindsAreDecidedWithCase) {
    struct Case {
        const char* source;
        HookSource kind;
        bool silent;
    };
    // A trailing space or another case makes a source unknown. "Silent Status" is of the same kind
    // as "Status Change" and differs only in being silent; "Silent URL" is no source at all.
    const Case cases[] = {
        {"Title Change", HookSource::Title, false},
        {"title change", HookSource::None, false},
        {"Title Change ", HookSource::None, false},
        {"Status Change", HookSource::Status, false},
        {"Silent Status", HookSource::Status, true},
        {"status change", HookSource::None, false},
        {"URL", HookSource::Url, false},
        {"URL and Cancel", HookSource::Url, false},
        {"url", HookSource::None, false},
        {"Silent URL", HookSource::None, false},
        {"", HookSource::None, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::HookSourceKind(c.source), c.kind) << c.source;
        EXPECT_EQ(kit::IsSilentHookSource(c.source), c.silent) << c.source;
    }
}

TEST(PlayerHooksTest, FuzzyMatchesASubstringAndExactOnlyTheSameTextWithCase) {
    struct Case {
        const char* match;
        bool fuzzy;
        const char* text;
        bool matches;
    };
    // An empty fuzzy text is contained in any text and so matches everything, while an empty exact
    // text matches only an empty one.
    const Case cases[] = {
        {"blocked", true, "http://127.0.0.1/blocked.html", true},
        {"blocked", false, "http://127.0.0.1/blocked.html", false},
        {"http://127.0.0.1/blocked.html", false, "http://127.0.0.1/blocked.html", true},
        {"http://127.0.0.1/Blocked.html", false, "http://127.0.0.1/blocked.html", false},
        {"BLOCKED", true, "http://127.0.0.1/blocked.html", false},
        {"", true, "anything", true},
        {"", false, "", true},
        {"", false, "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::HookMatches(c.match, c.fuzzy, c.text), c.matches) << c.match << " / " << c.text;
}

TEST(PlayerHooksTest, ReadsEveryHookInOrderAndLeavesTheIndexOnTheEnd) {
    // Only the first equals sign ends the key, so "Hook=a=b=c" has to give the text "a=b=c".
    QStringList lines = hooksBlock({{"a=b=c", "URL and Cancel", "1", "1"}, {"Title", "Title Change", "0", "0"}});
    // A line the reader does not know, placed before the first hook, must be skipped without
    // shifting what follows.
    lines.insert(1, "Stray=line");
    lines << "after";
    TQzHooks hooks(nullptr, nullptr);
    qsizetype index = 0;
    hooks.ReadObject(lines, index, 0);
    EXPECT_EQ(lines.at(index), "end");
    // The list has 22 lines and "after" is the last, at 21, so the block's own "end" is at 20. The
    // reader stops on it and leaves stepping past it to the caller.
    EXPECT_EQ(index, lines.size() - 2);
    ASSERT_EQ(hooks.HookList().size(), 2);
    const kit::TQzHookAction* first = hooks.HookList().at(0).Action;
    EXPECT_EQ(hooks.HookList().at(0).Text, "a=b=c");
    EXPECT_EQ(first->Command, "Back");
    EXPECT_EQ(first->Source, "URL and Cancel");
    EXPECT_TRUE(first->Fuzzy);
    EXPECT_TRUE(first->Cancel);
    const kit::TQzHookAction* second = hooks.HookList().at(1).Action;
    EXPECT_EQ(hooks.HookList().at(1).Text, "Title");
    EXPECT_FALSE(second->Fuzzy);
    EXPECT_FALSE(second->Cancel);

    // A second block adds to the list.
    qsizetype again = 0;
    hooks.ReadObject(hooksBlock({{"x", "URL", "0", "0"}}), again, 0);
    EXPECT_EQ(hooks.HookList().size(), 3);
}

TEST(PlayerHooksTest, ABlockWithoutItsEndIsAnError) {
    // The lines run out inside an action, after a hook's text and right after the header; each
    // must throw instead of reading past the list.
    for (const QStringList& lines : {QStringList{"Object=Hooks", "Hook=x", "Object=Action", "Target=a"},
                                     QStringList{"Object=Hooks", "Hook=x"}, QStringList{"Object=Hooks"}}) {
        TQzHooks hooks(nullptr, nullptr);
        qsizetype index = 0;
        EXPECT_THROW(hooks.ReadObject(lines, index, 0), kit::KitError) << lines.join('|').toStdString();
    }
}

TEST(PlayerHooksTest, HooksOfTheEventsKindFireAndTheLastUrlHookDecidesTheCancel) {
    TQzHooks hooks(nullptr, nullptr);
    qsizetype index = 0;
    // The last hook has an unknown source, so it must not fire for any event, though its text
    // matches the blocked addresses.
    hooks.ReadObject(hooksBlock({
                         {"blocked", "URL and Cancel", "1", "1"},
                         {"http://h/blocked.html", "URL", "0", "0"},
                         {"Silent", "Silent Status", "1", "0"},
                         {"Loading", "Status Change", "1", "0"},
                         {"Page", "Title Change", "0", "0"},
                         {"blocked", "Silent URL", "1", "1"},
                     }),
                     index, 0);
    struct Case {
        HookSource kind;
        const char* text;
        bool cancelIn;
        HookRun expected;
    };
    // The expected values are the number fired, silent and cancel. "Silent loading" fires one
    // hook, because "Loading" is compared with case, and "Loading Silent" fires both. The kind
    // None fires nothing, even though the hook with the unknown source matches "blocked".
    const Case cases[] = {
        // Both URL hooks fire; the second, without "Cancel", lets the navigation go.
        {HookSource::Url, "http://h/blocked.html", false, {2, false, false}},
        // Only the fuzzy one fires: it cancels.
        {HookSource::Url, "http://h/blocked.html?x", false, {1, false, true}},
        // No hook fires: the flag stays as it came.
        {HookSource::Url, "http://h/other.html", true, {0, false, true}},
        {HookSource::Url, "http://h/BLOCKED.html", false, {0, false, false}},
        {HookSource::Status, "Silent loading", false, {1, true, false}},
        {HookSource::Status, "Loading Silent", false, {2, true, false}},
        {HookSource::Status, "Loading", false, {1, false, false}},
        {HookSource::Title, "Page", false, {1, false, false}},
        {HookSource::Title, "Page 2", false, {0, false, false}},
        {HookSource::None, "blocked", false, {0, false, false}},
    };
    for (const Case& c : cases) {
        // One set of hooks serves all cases, so a run must leave nothing behind that changes the
        // next.
        const HookRun run = hooks.Run(c.kind, c.text, c.cancelIn);
        EXPECT_EQ(run.fired, c.expected.fired) << c.text;
        EXPECT_EQ(run.silent, c.expected.silent) << c.text;
        EXPECT_EQ(run.cancel, c.expected.cancel) << c.text;
    }
}

} // namespace
