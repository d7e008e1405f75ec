/*
 * Exercises a one-based, ordered collection whose items may also carry a key that is matched
 * without regard to case. Most tests start from the same three keyed items, change them or provoke
 * an error, then compare the whole order and look items up by key. Errors are compared by number:
 * 5 for a missing key, 9 for an index out of range, 457 for a key already in use.
 */
#include "platform/Collection.h"

#include "platform/tests/ErrorNumber.h"
#include <QStringList>
#include <functional>

#include <gtest/gtest.h>

using namespace platform;
using platform::test::errorOf;

namespace {

// Copies the items out by iteration, so one comparison checks both content and order.
QStringList itemsOf(const Collection<QString>& c) {
    QStringList out;
    for (const QString& s : c)
        out << s;
    return out;
}

// Values and keys differ on purpose: a lookup that confused the two would not find its item.
Collection<QString> abc() {
    Collection<QString> c;
    c.add("first", "Alpha");
    c.add("second", "Beta");
    c.add("third", "Gamma");
    return c;
}

} // namespace

TEST(Collection, ItemsByIndexAndByKeyInAnyCase) {
    Collection<QString> c = abc();
    c.add("unkeyed");
    ASSERT_EQ(c.count(), 4);
    EXPECT_EQ(itemsOf(c), (QStringList{"first", "second", "third", "unkeyed"}));
    EXPECT_EQ(c.item(1), "first");
    EXPECT_EQ(c.item(4), "unkeyed");
    EXPECT_EQ(c.item("beta"), "second");
    EXPECT_EQ(c.item("GAMMA"), "third");
    EXPECT_EQ(c[QString("aLpHa")], "first");
    EXPECT_TRUE(c.contains("BETA"));
    EXPECT_FALSE(c.contains("Delta"));
    EXPECT_FALSE(c.contains("")); // an empty key is no key

    // item() gives a reference into the collection, so an assignment through the key is seen
    // through index 2 as well.
    c.item("beta") = "changed";
    EXPECT_EQ(c.item(2), "changed");
}

TEST(Collection, KeysFoldCaseBeyondAscii) {
    Collection<int> c;
    c.add(1, QString::fromUtf8("École"));
    EXPECT_EQ(c.item(QString::fromUtf8("éCOLE")), 1);
    // É and é must fold to the same key, so folding only A to Z would let this add through.
    EXPECT_EQ(errorOf([&] { c.add(2, QString::fromUtf8("ÉCOLE")); }), errors::DuplicateKey);
}

TEST(Collection, DuplicateKeyInAnyCaseIsRefusedAndChangesNothing) {
    Collection<QString> c = abc();
    for (const QString& key : {QString("Alpha"), QString("ALPHA"), QString("alpha")}) {
        // Caught by hand here because the description is checked too, not just the number.
        try {
            c.add("intruder", key);
            FAIL() << "no error for " << key.toStdString();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 457);
            EXPECT_EQ(e.description(), "This key is already associated with an element of this collection");
        }
        // Positioned adds check the key before anything moves.
        EXPECT_EQ(errorOf([&] { c.add("intruder", key, Before{1}); }), 457);
        // The anchor "Beta" exists, so the duplicate key is the only reason for this add to fail.
        EXPECT_EQ(errorOf([&] { c.add("intruder", key, After{"Beta"}); }), 457);
    }
    EXPECT_EQ(itemsOf(c), (QStringList{"first", "second", "third"}));
    EXPECT_EQ(c.item("alpha"), "first");
}

TEST(Collection, MissingKeysAndIndexesRaiseTheRunTimesErrors) {
    Collection<QString> c = abc();
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    };
    // The calls share one collection, and each must fail without changing it: index 4 stays past
    // the end only while three items remain.
    const Case cases[] = {
        {"item of missing key", [&] { c.item("Delta"); }, 5},
        {"item of empty key", [&] { c.item(QString()); }, 5},
        {"item 0", [&] { c.item(0); }, 9},
        {"item past the end", [&] { c.item(4); }, 9},
        {"item -1", [&] { c.item(-1); }, 9},
        {"remove missing key", [&] { c.remove("Delta"); }, 5},
        {"remove index 0", [&] { c.remove(0); }, 9},
        {"add before missing key", [&] { c.add("x", "X", Before{"Delta"}); }, 5},
        {"add after index past the end", [&] { c.add("x", "X", After{4}); }, 9},
    };
    for (const auto& k : cases)
        EXPECT_EQ(errorOf(k.call), k.error) << k.what;
    EXPECT_EQ(itemsOf(c), (QStringList{"first", "second", "third"}));
    // Two of the failed adds brought the key "X"; neither may leave it behind.
    EXPECT_FALSE(c.contains("X"));

    Collection<QString> empty;
    EXPECT_EQ(errorOf([&] { empty.item(1); }), 9);
    // Even position 1 is no anchor in an empty collection; a first item has to be added without
    // Before or After.
    EXPECT_EQ(errorOf([&] { empty.add("x", {}, Before{1}); }), 9);
}

TEST(Collection, RemovalKeepsOrderAndKeys) {
    Collection<QString> c = abc();
    c.add("fourth", "Delta");
    c.remove(2);
    EXPECT_EQ(itemsOf(c), (QStringList{"first", "third", "fourth"}));
    // "third" moved from index 3 to 2, and its key has to follow it.
    EXPECT_EQ(c.item("gamma"), "third");
    EXPECT_EQ(c.item("DELTA"), "fourth");
    EXPECT_FALSE(c.contains("Beta"));

    // Removing the first item shifts all the others, so "fourth" goes from index 3 to 2 while its
    // key still finds it.
    c.remove("alpha");
    EXPECT_EQ(itemsOf(c), (QStringList{"third", "fourth"}));
    EXPECT_EQ(c.item(1), "third");
    EXPECT_EQ(c.item("Delta"), "fourth");

    // A removed key may be used again.
    c.add("again", "BETA");
    EXPECT_EQ(c.item("beta"), "again");
    EXPECT_EQ(c.count(), 3);
}

TEST(Collection, AddBeforeAndAfterByIndexOrKey) {
    Collection<QString> c;
    c.add("x", "X");
    c.add("y", "Y", Before{1});   // y x
    c.add("z", "Z", After{"x"});  // y x z
    c.add("w", {}, After{3});     // y x z w (after the last is the end)
    c.add("v", "V", Before{"Z"}); // y x v z w
    EXPECT_EQ(itemsOf(c), (QStringList{"y", "x", "v", "z", "w"}));
    // Keys still find their items after elements moved.
    EXPECT_EQ(c.item("x"), "x");
    // "z" went in at index 3 and stands at 4 since "v" was put before it.
    EXPECT_EQ(c.item("z"), "z");
    EXPECT_EQ(c.item("Y"), "y");
    EXPECT_EQ(c.item("v"), "v");
}
