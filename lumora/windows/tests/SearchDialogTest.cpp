/*
 * Checks the search dialog against a real main window: what it shows when built, and what a click
 * on Search does with the texts typed. Texts and options come from the window's search memory and
 * go back there on the click, which also runs the search and makes the search folder current.
 * Emails are stored before start() and the results read from the mailbox afterwards.
 */
#include "lumora/windows/SearchDialog.h"
#include "lumora/engine/Search.h"
#include "lumora/windows/tests/CommandsFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace lumora {
namespace {

class SearchDialogTest : public test::CommandsTestBase {};

TEST_F(SearchDialogTest, ShowsTheRememberedTextsAndOptions) {
    start();
    // This is a reference into the window, and it has to be filled before the dialog is built,
    // because the dialog takes its texts from it then. The address is left alone and so shows
    // empty.
    SearchMemory& memory = window->searchMemory();
    memory.name = "Bob";
    memory.text = "lunch";
    memory.caseInsensitive = false;
    memory.skipJunk = true;
    SearchDialog dialog(*window);
    EXPECT_EQ(dialog.windowTitle(), "Search");
    EXPECT_EQ(dialog.nameEdit()->text(), "Bob");
    EXPECT_EQ(dialog.addressEdit()->text(), "");
    EXPECT_EQ(dialog.textEdit()->text(), "lunch");
    EXPECT_FALSE(dialog.caseCheck()->isChecked());
    EXPECT_TRUE(dialog.skipJunkCheck()->isChecked());
    EXPECT_EQ(dialog.caseCheck()->text(), "Case insensitive");
    EXPECT_EQ(dialog.skipJunkCheck()->text(), "Don't bother looking in Junk folder");
    EXPECT_EQ(dialog.searchButton()->text(), "Search");
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
    QStringList captions;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        captions << label->text();
    EXPECT_EQ(captions, QStringList({"Name", "Email address", "Subject", "Text"}));
    QStringList groups;
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        groups << group->title();
    EXPECT_EQ(groups, QStringList({"Search for", "Options"}));
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        EXPECT_EQ(edit->maxLength(), 255);
}

TEST_F(SearchDialogTest, SearchFillsTheSearchFolderAndRemembersTheTexts) {
    storeReceived("In", "Alice", "Lunch on Friday");
    const std::int32_t bob = storeReceived("In", "Bob", "Lunch again");
    storeReceived("Junk", "Bob", "Cheap lunch");
    start();
    SearchDialog dialog(*window);
    dialog.show();
    dialog.nameEdit()->setText("bob");
    dialog.caseCheck()->setChecked(true);
    dialog.skipJunkCheck()->setChecked(true);
    dialog.cmdSearch_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(window->client().folders()->current, kSearchFolder);
    ASSERT_EQ(mailbox().count(), 1);
    // Only Bob's email in In is left: Alice's fails on the name, and the one in Junk is passed
    // over. Typing "bob" finds "Bob" because case is ignored.
    EXPECT_EQ(mailbox().icons[0].id, bob);
    EXPECT_EQ(window->searchMemory().name, "bob");
    EXPECT_TRUE(window->searchMemory().skipJunk);
}

TEST_F(SearchDialogTest, EmptyTextsSearchNothing) {
    storeReceived("In", "Alice", "One");
    start();
    SearchDialog dialog(*window);
    dialog.show();
    dialog.cmdSearch_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Empty fields do not match everything: the dialog closes as accepted, but the current folder
    // stays as it was.
    EXPECT_EQ(window->client().folders()->current, kInFolder);
}

TEST_F(SearchDialogTest, LongAndOddTextsAreCutAndKeptToOneLine) {
    storeReceived("In", "Alice", "One");
    start();
    SearchDialog dialog(*window);
    dialog.show();
    dialog.subjectEdit()->setText(QString(10000, u'x'));
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and c is one.
    dialog.addressEdit()->insert(QStringLiteral("a\tb\x01"
                                                "c中"));
    dialog.cmdSearch_Click();
    EXPECT_EQ(window->searchMemory().subject, QString(255, u'x'));
    EXPECT_FALSE(window->searchMemory().address.contains(QChar(1)));
    EXPECT_FALSE(window->searchMemory().address.contains(u'\t'));
    // The cut texts are still not empty, so the search runs and shows an empty search folder.
    EXPECT_EQ(window->client().folders()->current, kSearchFolder);
    EXPECT_EQ(mailbox().count(), 0);
}

} // namespace
} // namespace lumora
