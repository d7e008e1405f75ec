#pragma once

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PeopleList.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QListWidget>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The main window of the account "Main", started over stores a test writes first: for the dialogs that
// edit the account's lists.
namespace lumora::test {

using platform::ui::DialogSeam;

class ListDialogTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings general;
        ASSERT_NO_FATAL_FAILURE(SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        general.underlineSpelling = 0;
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
    }

    void TearDown() override {
        window.reset();
        OrvelTest::TearDown();
    }

    // Starts the window over what the test has written.
    void start() {
        window = std::make_unique<MainWindow>(program);
        DialogSeam::queueButton(platform::vbNo); // base a new Brain on the folders?
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        DialogSeam::reset();
    }

    QString accountFile(const QString& name) const { return accountFilePath(program, "Main", name); }

    // An address book of people named after the texts, each with an address made from the name, dismissed
    // to the folder of the id that follows the name ("Ann Lee", 4, ...).
    void writeBook(const QList<QPair<QString, int>>& people) {
        AddressBook book;
        book.nextId = 1;
        for (const auto& [name, dismiss] : people) {
            PersonTexts texts;
            texts.name = name;
            texts.emailAddress = QString(name).remove(' ').toLower() + "@example.org";
            AddressBook_AddPerson(book, texts, 0, 0, "Boing", dismiss);
        }
        ASSERT_EQ(AddressBook_Save(book, program, "Main"), 1);
    }

    // Folders.dat with user folders of these names after the five fixed ones (ids from 5).
    void writeFolders(const QStringList& names) {
        FolderList list;
        Folders_Load(list, program, "Main");
        for (const QString& name : names)
            ASSERT_EQ(Folders_Add(list, name), 1);
        ASSERT_EQ(Folders_Save(list, program, "Main"), 1);
    }

    // One received email with this subject in the folder's mailbox file.
    void storeEmail(const QString& stem, const QString& subject) {
        Email email;
        Email_Clear(email);
        email.received = 1;
        email.state = kStateRead;
        email.senderName = "Sender";
        email.senderAddress = "sender@example.org";
        email.subject = subject;
        Email_SetText(email, "Hello");
        MailboxIcon icon;
        icon.id = ++user.lastEmailId;
        icon.state = email.state;
        icon.received = 1;
        icon.setName(email.senderName);
        icon.setAddress(email.senderAddress);
        icon.setSubject(email.subject);
        ASSERT_TRUE(Mailbox_StoreEmail(program, user, email, icon, stem, 1));
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
    }

    static QStringList rows(const QListWidget* list) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            out << list->item(row)->text();
        return out;
    }

    static QStringList selectedRows(const QListWidget* list) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected())
                out << list->item(row)->text();
        return out;
    }

    // Selects the rows with these texts as a click and shift-clicks would.
    static void selectRows(QListWidget* list, const QStringList& texts) {
        list->clearSelection();
        for (int row = 0; row < list->count(); ++row)
            if (texts.contains(list->item(row)->text()))
                list->item(row)->setSelected(true);
    }

    // Clicks a row of a list of one selection.
    static void clickRow(QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list->setCurrentItem(found.first());
    }

    // The texts of the message boxes shown so far.
    static QStringList boxTexts() {
        QStringList out;
        for (const platform::ui::ShownDialog& d : DialogSeam::shown())
            if (d.kind == platform::ui::DialogKind::MessageBox)
                out << d.text;
        return out;
    }

    // Drives the dialog of type T when it opens modally (as a user would, by its keys), once.
    template <class T> void whenShown(std::function<void(T*)> drive) {
        auto* timer = new QTimer(window.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, drive] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            drive(dialog);
        });
        timer->start();
    }

    QString program;
    UserSettings user;
    std::unique_ptr<MainWindow> window;
};

} // namespace lumora::test
