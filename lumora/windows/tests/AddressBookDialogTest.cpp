/*
 * Drives the address book dialog inside a real main window that runs on an account written to
 * disk, and checks the rows, the fields, the book in memory and the saved file against one
 * another. The fixture saves the settings first; a test then seeds and starts the window, and
 * either holds a dialog opened without blocking or calls a function that runs it modally. Message
 * boxes are answered from a queue that has to be filled before the action that raises them. Steps
 * inside a modal dialog run from a timer set before the blocking call.
 */
#include "lumora/windows/AddressBookDialog.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PeopleList.h"
#include "lumora/windows/PersonChoiceDialogs.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace lumora {
namespace {

using platform::ui::DialogSeam;

// The counts default to 0, so a test that doesn't care about them seeds a person with just a name
// and an address.
struct Seed {
    QString name;
    QString address;
    int sent = 0;
    int received = 0;
};

// The main window started on the account "Main" whose address book holds the seeded people.
class AddressBookDialogTest : public orvel::test::OrvelTest {
protected:
    // The settings must be on disk before start() builds the main window, which gets only the
    // program folder to work from. The seeding helper is wrapped in ASSERT_NO_FATAL_FAILURE
    // because a fatal assertion inside a helper returns from that helper alone and would let this
    // function run on.
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings general;
        ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
    }

    // The window goes before the base class tears down what it was running on. Dialogs from open()
    // are locals of the test body, so they are already gone by the time their parent window is
    // destroyed here.
    void TearDown() override {
        window.reset();
        OrvelTest::TearDown();
    }

    // Seeds the book through its file: it is built here, saved, and then picked up by the window
    // as it starts. A sortOrder of 0 is the name order. Being a void helper with ASSERT checks, it
    // has to be called inside ASSERT_NO_FATAL_FAILURE, or a failed start would go on to a null
    // window or book.
    void start(const QList<Seed>& people, int sortOrder = 0) {
        AddressBook book;
        book.sortOrder = sortOrder;
        for (const Seed& s : people) {
            PersonTexts texts;
            texts.name = s.name;
            texts.emailAddress = s.address;
            AddressBook_AddPerson(book, texts, 0, 0, "Boing", kDoneFolder);
            // The person just added is the last one, so a seed's place in the list is also its
            // index in book().people. Tests rely on that when they write people[0] or expect a
            // currentPerson().
            book.people.back().emailsSent = s.sent;
            book.people.back().emailsReceived = s.received;
        }
        ASSERT_EQ(AddressBook_Save(book, program, "Main"), 1);
        window = std::make_unique<MainWindow>(program);
        // The answer is queued ahead of startUp() because the question comes up inside that call.
        DialogSeam::queueButton(platform::vbNo); // a new junk filter, not built from the folders
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        ASSERT_NE(window->client().addressBook(), nullptr);
    }

    // Shows the dialog without a modal loop, so the test keeps control and can read the dialog
    // even after it has closed itself. `initial` is an index into the book's people, not a row;
    // with -1 the dialog opens on the first row, or on nobody if the book is empty.
    std::unique_ptr<AddressBookDialog> open(AddressBookDialog::Mode mode = AddressBookDialog::Mode::AddressBook,
                                            int initial = -1) {
        auto dialog = std::make_unique<AddressBookDialog>(addressBookContext(*window), mode, initial, window.get());
        dialog->show();
        return dialog;
    }

    QString bookPath() const { return accountFolderPath(program, "Main") + "/AddressBook.dat"; }
    // The live book of the running window, looked up on each call. Changes a test makes here
    // before open() are what the dialog then shows.
    AddressBook& book() const { return *window->client().addressBook(); }
    // Names in the order the book stores them, which is the order of creation. Sorting the list
    // must not change it, so compare it with rows(), which gives the order on screen.
    QStringList names() const {
        QStringList result;
        for (const Person& p : book().people)
            result.append(p.name);
        return result;
    }
    // The rows from top to bottom as the user reads them. The prefix carries the count in the two
    // email orders, as in "[12] Ann Lee", and adds nothing in the name order.
    static QStringList rows(const AddressBookDialog& dialog) {
        QStringList result;
        for (int i = 0; i < dialog.peopleList()->count(); ++i)
            result.append(dialog.peopleList()->prefixOf(i) + dialog.peopleList()->textOf(i));
        return result;
    }
    // Sends a real mouse click, so that the dialog goes through its own handling of leaving one
    // person and showing another. `row` is the position on screen; use rowOfItemData() to find the
    // row of a person. Item views take mouse events on their viewport, and visualItemRect() is in
    // viewport coordinates.
    static void clickRow(AddressBookDialog& dialog, int row) {
        PeopleList* list = dialog.peopleList();
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Runs `step` on the modal widget of type T as soon as it shows.
    template <class T> static void whenShown(std::function<void(T*)> step) {
        // Call this before the blocking call: the modal dialog's own event loop is what lets the
        // timer fire. It looks again each 10 ms until the active modal widget is a T, so another
        // modal widget in between is passed over. The step has to close the dialog, or the
        // blocking call won't return.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, step] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Stopped before the step runs, so that a step which spins an event loop can't be
                // entered a second time. The timer is deleted later because this code is still
                // running from its own signal.
                timer->stop();
                timer->deleteLater();
                step(dialog);
            }
        });
        timer->start();
    }

    QString program;
    UserSettings user;
    std::unique_ptr<MainWindow> window;
};

// Opens on person 1 rather than the default, so that the fields prove the index was used. The
// "Boing" on the sound label is the sound start() gives to the seeded people.
TEST_F(AddressBookDialogTest, OpensWithTheControlsOfTheAddressBook) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}, {"Bob Roe", "bob@roe.example"}}));
    auto dialog = open(AddressBookDialog::Mode::AddressBook, 1);
    EXPECT_EQ(dialog->windowTitle(), "Address Book (name order)");
    EXPECT_EQ(rows(*dialog), QStringList({"Ann Lee", "Bob Roe"}));
    EXPECT_EQ(dialog->currentPerson(), 1);
    EXPECT_EQ(dialog->nameEdit()->text(), "Bob Roe");
    EXPECT_EQ(dialog->addressEdit()->text(), "bob@roe.example");
    EXPECT_EQ(dialog->soundLabel()->text(), "Boing");
    // Edit 1027 holds the website and takes 255 characters, the others 63. These limits also
    // decide how much of an overlong text reaches the file.
    for (int id : AddressBookDialog::kEditIds) {
        ASSERT_NE(dialog->edit(id), nullptr) << id;
        EXPECT_EQ(dialog->edit(id)->maxLength(), id == 1027 ? 255 : 63) << id;
        EXPECT_TRUE(dialog->edit(id)->isEnabled()) << id;
    }
    EXPECT_EQ(dialog->newButton()->text(), "New...");
    EXPECT_EQ(dialog->deleteButton()->text(), "Delete...");
    EXPECT_EQ(dialog->emailButton()->text(), "Email...");
    EXPECT_EQ(dialog->iconButton()->text(), "Icon...");
    EXPECT_EQ(dialog->soundButton()->text(), "Sound...");
    EXPECT_EQ(dialog->dismissButton()->text(), "Dismiss to...");
    EXPECT_EQ(dialog->okButton()->text(), "OK");
    EXPECT_EQ(dialog->menuAction(32821)->text(), "&Delete");
    EXPECT_TRUE(dialog->menuAction(32822)->isChecked());
    EXPECT_FALSE(dialog->menuAction(32824)->isChecked());
    // An index that no row carries opens on the first row.
    auto other = open(AddressBookDialog::Mode::AddressBook, 7);
    EXPECT_EQ(other->currentPerson(), 0);
}

// With nobody to show, currentPerson() is -1 and the fields have no person to be stored in, so
// they stay disabled until New creates one. The new person gets the sound "Boing" and the done
// folder as defaults.
TEST_F(AddressBookDialogTest, AnEmptyBookEnablesOnlyNewAndTheFileCommands) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    auto dialog = open();
    EXPECT_EQ(dialog->currentPerson(), -1);
    EXPECT_TRUE(dialog->newButton()->isEnabled());
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    EXPECT_FALSE(dialog->emailButton()->isEnabled());
    EXPECT_FALSE(dialog->iconButton()->isEnabled());
    EXPECT_FALSE(dialog->nameEdit()->isEnabled());
    EXPECT_FALSE(dialog->menuAction(32828)->isEnabled());
    EXPECT_FALSE(dialog->menuAction(32820)->isEnabled());
    EXPECT_TRUE(dialog->menuAction(32829)->isEnabled());
    EXPECT_TRUE(dialog->menuAction(32827)->isEnabled());
    // New brings the details to life.
    dialog->cmdNew_Click();
    EXPECT_TRUE(dialog->nameEdit()->isEnabled());
    EXPECT_EQ(dialog->nameEdit()->text(), "A new person");
    EXPECT_EQ(book().people[0].sound, "Boing");
    EXPECT_EQ(book().people[0].dismissFolderId, kDoneFolder);
}

// A taken name gets a number that starts at 2: "A new person", then "A new person (2)"; for copies
// "(copy)", then "(copy 2)". The extra values are set in the book before the dialog opens, so that
// the copy has something to take over or to leave behind.
TEST_F(AddressBookDialogTest, NewAndCopyFindTheFirstFreeName) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    book().people[0].street = "1 High Street";
    book().people[0].reservedText = "kept aside";
    book().people[0].pictureColumn = 3;
    book().people[0].pictureRow = 14;
    book().people[0].sound = "Chime";
    book().people[0].emailsSent = 9;
    auto dialog = open();

    dialog->cmdNew_Click();
    dialog->cmdNew_Click();
    EXPECT_EQ(names(), QStringList({"Ann Lee", "A new person", "A new person (2)"}));
    EXPECT_EQ(dialog->nameEdit()->text(), "A new person (2)");

    // New made the new person current, so Ann Lee must be selected again before she can be copied.
    // Her row is looked up by person index because the rows are sorted.
    clickRow(*dialog, dialog->peopleList()->rowOfItemData(0));
    ASSERT_EQ(dialog->currentPerson(), 0);
    dialog->cmdCopy_Click();
    // The copy is now the current person. Without this click the second command would copy "Ann
    // Lee (copy)" instead of the original.
    clickRow(*dialog, dialog->peopleList()->rowOfItemData(0));
    dialog->onMenuCommand(AddressBookDialog::kMenuCopy);
    EXPECT_EQ(names(),
              QStringList({"Ann Lee", "A new person", "A new person (2)", "Ann Lee (copy)", "Ann Lee (copy 2)"}));
    // Index 3 is the first copy, after Ann Lee and the two new people. A copy takes the contact
    // texts, picture and sound, but starts with an empty reservedText, no sent emails and an id of
    // its own.
    const Person& copy = book().people[3];
    EXPECT_EQ(copy.street, "1 High Street");
    EXPECT_EQ(copy.reservedText, "");
    EXPECT_EQ(copy.pictureColumn, 3);
    EXPECT_EQ(copy.pictureRow, 14);
    EXPECT_EQ(copy.sound, "Chime");
    EXPECT_EQ(copy.emailsSent, 0);
    EXPECT_NE(copy.id, book().people[0].id);
    EXPECT_EQ(dialog->currentPerson(), 4);
}

// A new person's row shows the name as the user types it (in the list's view of names), keeps its place
// until the person is left, and after OK the book opens again with that name in its place.
TEST_F(AddressBookDialogTest, ANewPersonsRowShowsTheNameAsItIsTyped) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    // The cases build on each other through the saved book. The first leaves Zoe Quinn in it, so
    // the second adds a third person and expects three rows when the book is opened again, now
    // with surnames first.
    const struct {
        int surnameFirst;
        const char* typed;
        const char* shown; // the row while typing
        QStringList reopened;
    } cases[] = {
        {0, "Zoe Quinn", "Zoe Quinn", {"Ann Lee", "Zoe Quinn"}},
        {1, "Yan Park", "Park, Yan", {"Lee, Ann", "Park, Yan", "Quinn, Zoe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        book().surnameFirst = c.surnameFirst;
        auto dialog = open();
        QTest::mouseClick(dialog->newButton(), Qt::LeftButton);
        const int person = book().count() - 1;
        // Taken before the typing starts. The checks below compare against this row to show that
        // the list isn't sorted again with each key, which would move the row away while the user
        // is still typing.
        const int row = dialog->peopleList()->rowOfItemData(person);
        ASSERT_GE(row, 0);
        EXPECT_EQ(dialog->peopleList()->textOf(row), "A new person");
        dialog->nameEdit()->setFocus();
        dialog->nameEdit()->selectAll();
        QTest::keyClicks(dialog->nameEdit(), c.typed);
        EXPECT_EQ(dialog->peopleList()->rowOfItemData(person), row);
        EXPECT_EQ(dialog->peopleList()->textOf(row), c.shown);
        EXPECT_EQ(dialog->peopleList()->currentRow(), row);

        QTest::keyClicks(dialog->addressEdit(), QString(c.typed).remove(' ') + "@x.example");
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        std::unique_ptr<AddressBook> onDisk;
        AddressBook_Load(onDisk, program, "Main");
        ASSERT_EQ(onDisk->count(), person + 1);
        EXPECT_EQ(onDisk->people[std::size_t(person)].name, c.typed);
        // The temporary dialog lives until the end of this statement, long enough for rows() to
        // copy the texts out of it.
        EXPECT_EQ(rows(*open()), c.reopened);
    }
}

TEST_F(AddressBookDialogTest, LeavingAPersonRefusesADuplicateOrAQuoteAndRestoresTheEdits) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}, {"Bob Roe", "bob@roe.example"}}));
    auto dialog = open(AddressBookDialog::Mode::AddressBook, 1);

    struct Case {
        QString name;
        QString address;
        QString box;
    };
    const Case cases[] = {
        {"ANN LEE", "Ann@Lee.example", "There is already an entry with that name and email address"},
        {"Bob \"the\" Roe", "bob@roe.example", "You can't have a \" character in a person's name"},
    };
    for (const Case& c : cases) {
        dialog->nameEdit()->setText(c.name);
        dialog->addressEdit()->setText(c.address);
        DialogSeam::queueButton(platform::vbOK);
        clickRow(*dialog, 0);
        EXPECT_EQ(DialogSeam::lastShown().text, c.box);
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Information);
        EXPECT_EQ(DialogSeam::lastShown().title, window->windowTitle());
        EXPECT_EQ(dialog->currentPerson(), 1);
        // The click landed on row 0, so the list has to be set back as well; otherwise the
        // selected row and the person in the fields would differ.
        EXPECT_EQ(dialog->peopleList()->itemData(dialog->peopleList()->currentRow()), 1);
        EXPECT_EQ(dialog->nameEdit()->text(), "Bob Roe");
        EXPECT_EQ(dialog->addressEdit()->text(), "bob@roe.example");
        // New is refused in the same way.
        dialog->nameEdit()->setText(c.name);
        // The fields were restored by the first refusal, so the bad values are entered again. New
        // stores the current person before it adds one, and a refusal there must leave the count
        // at 2.
        dialog->addressEdit()->setText(c.address);
        DialogSeam::queueButton(platform::vbOK);
        dialog->cmdNew_Click();
        EXPECT_EQ(book().count(), 2);
    }
    EXPECT_EQ(names(), QStringList({"Ann Lee", "Bob Roe"}));
}

// The click on row 1 means Bob Roe, but storing the rename first moves Ann, now Zoe Lee, from row
// 0 to row 2 and Bob up to row 0. The dialog must follow the person clicked, not the row number:
// person 1, now in row 0. In the book itself nobody moves, so Zoe is still people[0].
TEST_F(AddressBookDialogTest, ARenamedPersonMovesAndTheClickedRowStaysSelected) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "a@x.example"}, {"Bob Roe", "b@x.example"}, {"Cy Dee", "c@x.example"}}));
    auto dialog = open(AddressBookDialog::Mode::AddressBook, 0);
    dialog->nameEdit()->setText("Zoe Lee");
    dialog->edit(1016)->setText("Leeds");
    clickRow(*dialog, 1); // Bob Roe
    EXPECT_EQ(rows(*dialog), QStringList({"Bob Roe", "Cy Dee", "Zoe Lee"}));
    EXPECT_EQ(dialog->currentPerson(), 1);
    EXPECT_EQ(dialog->peopleList()->currentRow(), 0);
    EXPECT_EQ(dialog->nameEdit()->text(), "Bob Roe");
    EXPECT_EQ(book().people[0].name, "Zoe Lee");
    EXPECT_EQ(book().people[0].town, "Leeds");
}

// The two count orders run from high to low and settle ties by name: Bob and Cy both sent 3, so
// Bob comes first. The created order is the order of the seeds. In the icon order the people were
// all seeded alike, so the names decide again.
TEST_F(AddressBookDialogTest, SortOrdersListCountsAndAreWrittenAtOnce) {
    ASSERT_NO_FATAL_FAILURE(
        start({{"Cy Dee", "c@x.example", 3, 1}, {"Ann Lee", "a@x.example", 12, 0}, {"Bob Roe", "b@x.example", 3, 7}}));
    auto dialog = open();
    struct Case {
        int command;
        QString caption;
        QStringList rows;
    };
    const Case cases[] = {
        {AddressBookDialog::kMenuSortSent,
         "Address Book (emails sent order)",
         {"[12] Ann Lee", "[3] Bob Roe", "[3] Cy Dee"}},
        {AddressBookDialog::kMenuSortReceived,
         "Address Book (emails received order)",
         {"[7] Bob Roe", "[1] Cy Dee", "[0] Ann Lee"}},
        {AddressBookDialog::kMenuSortCreated, "Address Book (when created order)", {"Cy Dee", "Ann Lee", "Bob Roe"}},
        {AddressBookDialog::kMenuSortIcon, "Address Book (icon order)", {"Ann Lee", "Bob Roe", "Cy Dee"}},
        {AddressBookDialog::kMenuSortName, "Address Book (name order)", {"Ann Lee", "Bob Roe", "Cy Dee"}},
    };
    const int sortItems[] = {32822, 32823, 32830, 32831, 32825};
    for (const Case& c : cases) {
        dialog->onMenuCommand(c.command);
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(rows(*dialog), c.rows) << c.caption.toStdString();
        // The sort commands behave like radio buttons: the item of the chosen order is checked and
        // the other four are not.
        for (int item : sortItems)
            EXPECT_EQ(dialog->menuAction(item)->isChecked(), item == c.command) << item;
        // Loaded back while the dialog is still open and without OK, which shows that choosing an
        // order writes it straight away.
        std::unique_ptr<AddressBook> onDisk;
        AddressBook_Load(onDisk, program, "Main");
        EXPECT_EQ(onDisk->sortOrder, book().sortOrder);
        // The current person stays selected.
        EXPECT_EQ(dialog->peopleList()->itemData(dialog->peopleList()->currentRow()), dialog->currentPerson());
    }

    // The last case above left the list in name order, so this switch changes both the text of the
    // rows and the key they are sorted by: Dee, Lee, Roe.
    dialog->onMenuCommand(AddressBookDialog::kMenuSurnameFirst);
    EXPECT_TRUE(dialog->menuAction(AddressBookDialog::kMenuSurnameFirst)->isChecked());
    EXPECT_EQ(rows(*dialog), QStringList({"Dee, Cy", "Lee, Ann", "Roe, Bob"}));
    std::unique_ptr<AddressBook> onDisk;
    AddressBook_Load(onDisk, program, "Main");
    EXPECT_EQ(onDisk->surnameFirst, 1);
}

// The question has three forms, chosen by the number of groups the person belongs to: two or more
// with the count, exactly one as "a group", and none as the short question. The test deletes Cy,
// Bob and Ann in that order to go through them.
TEST_F(AddressBookDialogTest, DeleteAsksByGroupCountAndSelectsTheNextRow) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "a@x.example"}, {"Bob Roe", "b@x.example"}, {"Cy Dee", "c@x.example"}}));
    GroupList& groups = *window->client().groups();
    // Kept as a value, because the person is gone from the book by the time the memberships are
    // counted again.
    const std::int32_t cyId = book().people[2].id;
    Groups_AddMember(groups, Groups_New(groups), cyId);
    Groups_AddMember(groups, Groups_New(groups), cyId);
    auto dialog = open(AddressBookDialog::Mode::AddressBook, 2);

    DialogSeam::queueButton(platform::vbNo);
    dialog->cmdDelete_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Cy Dee is a member of 2 groups. If you delete this\nperson they will also be removed from those "
              "groups.\n\nAre you sure you want to delete Cy Dee?");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Question);
    EXPECT_EQ(book().count(), 3);

    DialogSeam::queueButton(platform::vbYes);
    dialog->cmdDelete_Click();
    EXPECT_EQ(names(), QStringList({"Ann Lee", "Bob Roe"}));
    EXPECT_EQ(Groups_CountMemberships(groups, cyId), 0);
    // The last row went: the new last row is shown.
    EXPECT_EQ(dialog->currentPerson(), 1);
    EXPECT_EQ(dialog->nameEdit()->text(), "Bob Roe");

    // Bob Roe joins one group, which brings up the wording for a single group on the next delete.
    Groups_AddMember(groups, 0, book().people[1].id);
    DialogSeam::queueButton(platform::vbYes);
    dialog->cmdDelete_Click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Bob Roe is a member of a group. If you delete this\nperson they will also be removed from that "
              "group.\n\nAre you sure you want to delete Bob Roe?");
    DialogSeam::queueButton(platform::vbYes);
    dialog->onMenuCommand(AddressBookDialog::kMenuDelete);
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to delete 'Ann Lee' ?");
    EXPECT_EQ(book().count(), 0);
    EXPECT_EQ(dialog->currentPerson(), -1);
    EXPECT_FALSE(dialog->nameEdit()->isEnabled());
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
}

// An empty address is refused outright, while a doubtful one is questioned and may be used after a
// Yes. The border lies between "a@bc", which is questioned, and "a@bcd", which goes through
// without a box.
TEST_F(AddressBookDialogTest, EmailChecksTheAddressAndWritesBothFiles) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", ""}}));
    auto dialog = open();
    DialogSeam::queueButton(platform::vbOK);
    dialog->cmdEmail_Click();
    EXPECT_EQ(DialogSeam::lastShown().text, "You haven't entered an email address for this person!");
    EXPECT_TRUE(dialog->isVisible());

    const QString question =
        "The email address appears to be invalid. Are you sure you\nwant to send an email to this address?";
    dialog->addressEdit()->setText("a@bc");
    DialogSeam::queueButton(platform::vbNo);
    dialog->cmdEmail_Click();
    EXPECT_EQ(DialogSeam::lastShown().text, question);
    EXPECT_EQ(DialogSeam::lastShown().buttons, QList<int>({platform::vbYes, platform::vbNo}));
    EXPECT_TRUE(dialog->isVisible());
    // The edits were stored and written before the question.
    std::unique_ptr<AddressBook> onDisk;
    AddressBook_Load(onDisk, program, "Main");
    EXPECT_EQ(onDisk->people[0].emailAddress, "a@bc");
    EXPECT_TRUE(QFile::exists(accountFolderPath(program, "Main") + "/Groups.dat"));

    dialog->addressEdit()->setText("a@bcd");
    // lastShown() would still return the earlier question, so the number of boxes shown is
    // compared to prove that no new one came up.
    const int shownBefore = int(DialogSeam::shown().size());
    dialog->onMenuCommand(AddressBookDialog::kMenuSendEmail);
    EXPECT_EQ(int(DialogSeam::shown().size()), shownBefore);
    EXPECT_FALSE(dialog->isVisible());
    // Ending by email gives the index of the person to write to, here Ann Lee at 0.
    EXPECT_EQ(dialog->resultValue(), 0);
}

TEST_F(AddressBookDialogTest, CancelLeavesTheFileAsItWasAndDropsTheChanges) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    // The raw bytes are compared, so even a rewrite with different content that loads to the same
    // people would be noticed.
    const QByteArray before = readFile(bookPath());
    // Noted from inside the step, because the dialog has ended by the time runAddressBookDialog()
    // returns.
    QPoint dialogCentre;
    whenShown<AddressBookDialog>([&dialogCentre](AddressBookDialog* dialog) {
        dialogCentre = dialog->frameGeometry().center();
        dialog->cmdNew_Click();
        dialog->nameEdit()->setText("Somebody Else");
        dialog->cmdCopy_Click();
        dialog->cmdCancel_Click();
    });
    // Cancel, Exit and OK all give -1 here, so the return value can't tell them apart; the file
    // and the names have to show whether the changes were kept.
    EXPECT_EQ(runAddressBookDialog(*window, -1), -1);
    EXPECT_EQ(readFile(bookPath()), before);
    EXPECT_EQ(names(), QStringList({"Ann Lee"}));
    // Centred on the main window.
    EXPECT_LE((dialogCentre - window->frameGeometry().center()).manhattanLength(), 2);

    // E&xit is Cancel; OK writes.
    whenShown<AddressBookDialog>([](AddressBookDialog* dialog) {
        dialog->cmdNew_Click();
        dialog->onMenuCommand(AddressBookDialog::kMenuExit);
    });
    EXPECT_EQ(runAddressBookDialog(*window, -1), -1);
    EXPECT_EQ(readFile(bookPath()), before);
    whenShown<AddressBookDialog>([](AddressBookDialog* dialog) {
        dialog->cmdNew_Click();
        dialog->cmdOK_Click();
    });
    EXPECT_EQ(runAddressBookDialog(*window, -1), -1);
    EXPECT_EQ(names(), QStringList({"Ann Lee", "A new person"}));
}

// The block ends the first dialog's life before the second opens. The phone number is typed in
// both, and the saved value is the number once, so what was typed before Escape left nothing
// behind for the second typing to add to.
TEST_F(AddressBookDialogTest, KeysTypeIntoTheFieldsReturnIsOkEscapeIsCancel) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}, {"Bob Roe", "bob@roe.example"}}));
    const QByteArray before = readFile(bookPath());
    {
        auto dialog = open();
        dialog->edit(1024)->setFocus();
        QTest::keyClicks(dialog->edit(1024), "0113 496 0000");
        QTest::keyClick(dialog->edit(1024), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->resultValue(), -1);
        EXPECT_EQ(readFile(bookPath()), before);
    }
    auto dialog = open();
    dialog->edit(1024)->setFocus();
    QTest::keyClicks(dialog->edit(1024), "0113 496 0000");
    QTest::keyClick(dialog->edit(1024), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    std::unique_ptr<AddressBook> onDisk;
    AddressBook_Load(onDisk, program, "Main");
    EXPECT_EQ(onDisk->people[0].phone, "0113 496 0000");

    // A double click on a row is "Email...".
    auto again = open();
    const QRect bob = again->peopleList()->visualItemRect(again->peopleList()->item(1));
    // The single click makes Bob Roe current, so the double click then acts on him and the result
    // is his index, 1.
    QTest::mouseClick(again->peopleList()->viewport(), Qt::LeftButton, Qt::NoModifier, bob.center());
    QTest::mouseDClick(again->peopleList()->viewport(), Qt::LeftButton, Qt::NoModifier, bob.center());
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(again->resultValue(), 1);
}

TEST_F(AddressBookDialogTest, LongControlAndForeignTextIsCutAndReplacedBeforeItIsStored) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    auto dialog = open();
    dialog->nameEdit()->setFocus();
    QTest::keyClicks(dialog->nameEdit(), QString(100, u'n'));
    dialog->nameEdit()->setText(QString(10000, u'x'));
    dialog->edit(1014)->setText(QString::fromUtf8("Stra\u00dfe\tmit\x01Zeichen \u4e2d\u6587 \u20ac"));
    dialog->edit(1027)->setText("http://" + QString(10000, u'w'));
    dialog->cmdOK_Click();
    std::unique_ptr<AddressBook> onDisk;
    AddressBook_Load(onDisk, program, "Main");
    ASSERT_EQ(onDisk->count(), 1);
    EXPECT_EQ(onDisk->people[0].name, QString(63, u'x'));
    EXPECT_EQ(onDisk->people[0].street, QString::fromUtf8("Stra\u00dfe mit Zeichen \u4e2d\u6587 \u20ac"));
    EXPECT_EQ(onDisk->people[0].website.size(), 255);
    // The book in memory must match what was loaded back, so the cutting and replacing happen
    // before the person is stored, not just on the way to the file.
    EXPECT_EQ(onDisk->people[0], book().people[0]);
}

// The seeds are out of name order so that row and index differ: the rows are Ann (1), Bob (2), Cy
// (0), Dan (3). In this mode the details can be read but not changed, and the list takes several
// selected rows.
TEST_F(AddressBookDialogTest, AddPeopleReturnsTheSelectedRowsInRowOrder) {
    ASSERT_NO_FATAL_FAILURE(start({{"Cy Dee", "c@x.example"},
                                   {"Ann Lee", "a@x.example"},
                                   {"Bob Roe", "b@x.example"},
                                   {"Dan Ely", "d@x.example"}}));
    auto dialog = open(AddressBookDialog::Mode::AddPeople);
    EXPECT_EQ(dialog->windowTitle(), "Address Book (name order)");
    EXPECT_EQ(dialog->okButton()->text(), "Add");
    EXPECT_EQ(dialog->newButton(), nullptr);
    for (int command : {32819, 32828, 32821, 32829})
        EXPECT_FALSE(dialog->menuAction(command)->isEnabled()) << command;
    EXPECT_TRUE(dialog->menuAction(32820)->isEnabled());
    EXPECT_FALSE(dialog->nameEdit()->isEnabled());
    EXPECT_FALSE(dialog->iconButton()->isEnabled());
    EXPECT_EQ(dialog->nameEdit()->text(), "Ann Lee");

    clickRow(*dialog, 3);
    EXPECT_EQ(dialog->nameEdit()->text(), "Dan Ely");
    // Rows are picked in the order Dan, Ann, Cy, yet chosen() must list them from top to bottom as
    // 1, 0, 3.
    QTest::mouseClick(dialog->peopleList()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      dialog->peopleList()->visualItemRect(dialog->peopleList()->item(0)).center());
    QTest::mouseClick(dialog->peopleList()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      dialog->peopleList()->visualItemRect(dialog->peopleList()->item(2)).center());
    dialog->onMenuCommand(AddressBookDialog::kMenuSendEmail);
    EXPECT_EQ(dialog->resultValue(), 3);
    // Ann Lee, Cy Dee, Dan Ely
    EXPECT_EQ(dialog->chosen(), QList<int>({1, 0, 3}));

    whenShown<AddressBookDialog>([](AddressBookDialog* d) { d->cmdCancel_Click(); });
    EXPECT_TRUE(runAddPeopleDialog(*window).isEmpty());
}

// A second argument of 9000 with number 0 opens the first recipient, and 9001 with -1 the sender.
// Someone not in the book is added as the dialog opens, and remains only if it ends with OK. The
// sender is found although the address differs in case. The result is false unless the dialog ends
// by email.
TEST_F(AddressBookDialogTest, ShowPersonAddsTheSenderWhoStaysOnlyWhenTheBookIsWritten) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    book().people[0].pictureRow = 20;
    book().people[0].sound = "Chime";
    // Saved so that the file and the book in memory agree before a dialog is cancelled; the
    // picture row and sound are expected again afterwards.
    ASSERT_EQ(AddressBook_Save(book(), program, "Main"), 1);
    Email* shown = window->client().shownEmail();
    ASSERT_NE(shown, nullptr);
    shown->senderName = "Ann Lee";
    shown->senderAddress = "ANN@lee.example";
    shown->recipients = {{"Zed Zee", "zed@zee.example"}};

    // Starts at -2 because -1 is a real answer, meaning that nobody is shown. A step that didn't
    // run can then be told apart.
    int openedOn = -2;
    whenShown<AddressBookDialog>([&openedOn](AddressBookDialog* dialog) {
        openedOn = dialog->currentPerson();
        dialog->cmdCancel_Click();
    });
    EXPECT_FALSE(AddressBook_ShowPerson(*window, 9000, 0));
    EXPECT_EQ(openedOn, 1);
    EXPECT_EQ(names(), QStringList({"Ann Lee"}));

    QString nameShown;
    whenShown<AddressBookDialog>([&nameShown](AddressBookDialog* dialog) {
        nameShown = dialog->nameEdit()->text();
        dialog->cmdOK_Click();
    });
    EXPECT_FALSE(AddressBook_ShowPerson(*window, 9000, 0));
    EXPECT_EQ(nameShown, "Zed Zee");
    ASSERT_EQ(names(), QStringList({"Ann Lee", "Zed Zee"}));
    // The recipient takes the picture and sound of the sender, whom the book knows.
    EXPECT_EQ(book().people[1].pictureRow, 20);
    EXPECT_EQ(book().people[1].sound, "Chime");
    EXPECT_EQ(book().people[1].emailAddress, "zed@zee.example");

    // The sender is in the book: the dialog opens on them.
    whenShown<AddressBookDialog>([&openedOn](AddressBookDialog* dialog) {
        openedOn = dialog->currentPerson();
        dialog->cmdCancel_Click();
    });
    EXPECT_FALSE(AddressBook_ShowPerson(*window, 9001, -1));
    EXPECT_EQ(openedOn, 0);
    // A recipient number the email does not have opens nothing.
    EXPECT_FALSE(AddressBook_ShowPerson(*window, 9001, 5));
}

// Ending by email makes the call return true and leaves an email to that person as the one shown.
TEST_F(AddressBookDialogTest, ShowPersonStartsAnEmailWhenTheDialogEndsByEmail) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}, {"Bob Roe", "bob@roe.example"}}));
    Email* shown = window->client().shownEmail();
    ASSERT_NE(shown, nullptr);
    shown->senderName = "Bob Roe";
    shown->senderAddress = "bob@roe.example";
    whenShown<AddressBookDialog>([](AddressBookDialog* dialog) { dialog->cmdEmail_Click(); });
    EXPECT_TRUE(AddressBook_ShowPerson(*window, 9001, -1));
    // The shown email is looked up again instead of read through `shown`, since the call may have
    // put another one in its place.
    ASSERT_NE(window->client().shownEmail(), nullptr);
    EXPECT_EQ(window->client().shownEmail()->received, 0);
    ASSERT_EQ(window->client().shownEmail()->recipients.size(), 1);
    EXPECT_EQ(window->client().shownEmail()->recipients[0].address, "bob@roe.example");
}

// The picture, sound and folder are areas painted on the client area, so they are clicked by
// position. Each click blocks until its choice closes, which is why whenShown() comes first. The
// flags catch a click that opened nothing.
TEST_F(AddressBookDialogTest, ThePictureSoundAndFolderAreasOpenTheirChoices) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    auto dialog = open();
    bool iconShown = false;
    QPoint pickerCentre;
    whenShown<IconPickerDialog>([&iconShown, &pickerCentre](IconPickerDialog* picker) {
        iconShown = true;
        pickerCentre = picker->frameGeometry().center();
        // The icon grid starts at (20, 43) with cells of 40 by 40, and the extra 10 lands inside a
        // cell. Column 5 and row 2 give the point (230, 133), and the same two numbers are
        // expected in the book.
        picker->pressAt({20 + 40 * 5 + 10, 43 + 40 * 2 + 10});
        picker->cmdOK_Click();
    });
    QTest::mouseClick(dialog->clientArea(), Qt::LeftButton, Qt::NoModifier, {260, 100});
    EXPECT_TRUE(iconShown);
    // Centred on the main window.
    EXPECT_LE((pickerCentre - window->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(book().people[0].pictureColumn, 5);
    EXPECT_EQ(book().people[0].pictureRow, 2);

    bool folderShown = false;
    whenShown<DismissToDialog>([&folderShown](DismissToDialog* choice) {
        folderShown = true;
        choice->cmdCancel_Click();
    });
    QTest::mouseClick(dialog->clientArea(), Qt::LeftButton, Qt::NoModifier, {420, 100});
    EXPECT_TRUE(folderShown);

    // The sound choice (of the shipped sounds) changes the label and leaves what is typed in the edits.
    dialog->edit(1025)->setText("07700 900000");
    bool soundShown = false;
    whenShown<SoundPickerDialog>([&soundShown](SoundPickerDialog* choice) {
        soundShown = true;
        const int chime = int(choice->sounds().indexOf("Chime"));
        // Sounds are laid out 11 to a row in cells of 64 by 60, and 30 aims near the middle of the
        // cell. Index 13, for example, is column 2 of row 1, at (158, 90).
        choice->pressAt({chime % 11 * 64 + 30, chime / 11 * 60 + 30});
        choice->cmdOK_Click();
    });
    QTest::mouseClick(dialog->clientArea(), Qt::LeftButton, Qt::NoModifier, {340, 105});
    EXPECT_TRUE(soundShown);
    EXPECT_EQ(book().people[0].sound, "Chime");
    EXPECT_EQ(dialog->soundLabel()->text(), "Chime");
    // Refreshing the sound label must not reload the fields from the book, or the number typed but
    // not yet stored would be lost.
    EXPECT_EQ(dialog->edit(1025)->text(), "07700 900000");
}

// A name typed and not yet stored is the name the three choices are captioned with.
TEST_F(AddressBookDialogTest, TheChoicesAreCaptionedWithTheNameAsTyped) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    auto dialog = open();
    dialog->nameEdit()->setFocus();
    dialog->nameEdit()->selectAll();
    QTest::keyClicks(dialog->nameEdit(), "Ann Quinn");
    QStringList captions;
    // One generic lambda serves three dialog classes. whenShown() is given its type explicitly,
    // since T can't be deduced from a lambda.
    const auto cancelAndNote = [&captions](auto* choice) {
        captions << choice->windowTitle();
        choice->cmdCancel_Click();
    };
    whenShown<IconPickerDialog>(cancelAndNote);
    QTest::mouseClick(dialog->clientArea(), Qt::LeftButton, Qt::NoModifier, {260, 100});
    whenShown<DismissToDialog>(cancelAndNote);
    QTest::mouseClick(dialog->clientArea(), Qt::LeftButton, Qt::NoModifier, {420, 100});
    whenShown<SoundPickerDialog>(cancelAndNote);
    QTest::mouseClick(dialog->clientArea(), Qt::LeftButton, Qt::NoModifier, {340, 105});
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(captions, (QStringList{"Choose an icon for Ann Quinn", "Choose a 'Dismiss To' folder for Ann Quinn",
                                     "Choose a sound for Ann Quinn"}));
    EXPECT_EQ(book().people[0].name, "Ann Lee"); // nothing was stored by the choices
}

// A paint device that keeps the texts painted on it, as a screen reader would hear them.
class PaintedTexts : public QPaintDevice {
public:
    // Filled by the engine below in painting order, which the folder tab test depends on.
    QStringList texts;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Describes a surface of 600 by 600 pixels at 96 dpi and a pixel ratio of 1. At that density
    // 600 pixels are 158.75 mm, given here as 160. Metrics that aren't listed answer 0.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 600;
        case PdmWidthMM:
        case PdmHeightMM:
            return 160;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList& texts) : m_texts(texts) {}
        // The painter doesn't start unless begin() returns true, so both ends of painting report
        // success although nothing is set up.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        // One painted string can arrive as several items, for instance when it mixes scripts, so a
        // reader of the texts should join them before comparing.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_texts << item.text(); }
        Type type() const override { return User; }

    private:
        QStringList& m_texts;
    };
    // Mutable because paintEngine() is const but has to hand out a pointer the painter can write
    // through. The engine keeps a reference to `texts`, so both must belong to the same object.
    mutable Engine m_engine{texts};
};

// The folder tab shows the name of the folder the person is dismissed to, its first six characters whole, also
// for a folder whose stem an earlier run made of its ASCII letters alone.
TEST_F(AddressBookDialogTest, TheFolderTabShowsTheFoldersNameInAnyScript) {
    ASSERT_NO_FATAL_FAILURE(start({{"Ann Lee", "ann@lee.example"}}));
    const QString beyondBmp = QString::fromUtf8("\xF0\xA0\x80\x8B");
    // In each case the stem differs from the expected text, so a tab that showed the stem would
    // fail. The last name has seven characters, of which six are expected: two beyond the BMP, the
    // u with its ring, and three more. That is 12 UTF-16 units, so counting units instead of
    // characters would cut it short.
    const struct {
        QString name;
        QString stem;
        QString shown;
    } cases[] = {
        {QString::fromUtf8(
             "D\xC5\xAFle\xC5\xBEit\xC3\xA9 P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD"),
         "Dleit Pli lutouk", QString::fromUtf8("D\xC5\xAFle\xC5\xBEi")},
        {QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89 3"), " 3",
         QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80")},
        {QString::fromUtf8("\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF"), "Folder 1",
         QString::fromUtf8("\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF")},
        // A letter with a combining ring and letters beyond the BMP: never cut in two.
        {beyondBmp + beyondBmp + QString::fromUtf8("u\xCC\x8A") + beyondBmp.repeated(4), "u",
         beyondBmp + beyondBmp + QString::fromUtf8("u\xCC\x8A") + beyondBmp.repeated(3)},
    };
    FolderList& folders = *window->client().folders();
    for (const auto& c : cases) {
        // Each turn adds a folder with a fresh id and points the person at it before a new dialog
        // is opened to show it.
        folders.folders.push_back(Folder{c.name, c.stem, {}, folders.nextId++});
        book().people[0].dismissFolderId = folders.folders.back().id;
        auto dialog = open();
        PaintedTexts painted;
        // Painting onto the recording device includes the child widgets. The heading must follow
        // the tab's text directly, so a seventh character on the tab would make the comparison
        // fail too.
        dialog->clientArea()->render(&painted);
        // The tab is painted first, then the controls over the client area.
        EXPECT_TRUE(painted.texts.join(QString()).startsWith(c.shown + "Contact Information"))
            << painted.texts.join(u'|').toStdString();
    }
}

} // namespace
} // namespace lumora
