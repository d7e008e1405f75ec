#pragma once

#include "lumora/engine/StandardReplies.h"
#include "lumora/windows/ListDialog.h"
#include "lumora/windows/ListDialogHelpers.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lumora {

class MainWindow;
struct AddressBook;

// "Insert Standard Reply" ("Edit Standard Replies" when opened to edit): the account's named reply texts,
// edited here and, while an email is being written, one of them chosen for inserting ("Insert").
class StandardReplyDialog : public ListDialog {
    Q_OBJECT
public:
    // Edits `replies`, the replies of the account in `accountFolder`, centred over `owner`. `insertMode`
    // 1: choosing a reply to insert; 0: editing the replies.
    StandardReplyDialog(QWidget* owner, StandardReplyList& replies, const QString& programFolder,
                        const QString& accountFolder, int insertMode);

    // Opens it modally on the window's account: the index of the current reply after OK or a double
    // click, -1 after Cancel.
    static int run(MainWindow& window, int insertMode);

    QListWidget* replyList() const { return m_list; }   // 1053
    QLineEdit* nameEdit() const { return m_name; }      // 1052
    QPlainTextEdit* textEdit() const { return m_text; } // 1051
    QPushButton* newButton() const { return m_new; }
    QPushButton* deleteButton() const { return m_delete; }
    int currentReply() const { return m_current; }
    int result() const { return m_result; }

    // The reply text as the edit holds it (line ends CR LF, at most 4096 characters).
    QString editedText() const;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    void cmdDelete_Click();
    void lstReplies_Change();
    void lstReplies_DblClick();

private:
    void buildList();
    void selectRow(int replyIndex);
    void showReply();
    void enableDetails(bool enable);
    void commitReply();

    StandardReplyList& m_replies;
    QString m_programFolder;
    QString m_accountFolder;
    bool m_insert = false;
    int m_current = -1;
    int m_result = -1;
    int m_quiet = 0;

    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
};

// "Import": people from a comma-separated address book export and from a nickname file.
class ImportDialog : public dialogs::CentredDialog {
    Q_OBJECT
public:
    ImportDialog(MainWindow& window, QWidget* owner);

    // Opens it modally: 1 after OK (the address book then written), 0 after Cancel.
    static int run(MainWindow& window, QWidget* owner);

    QLineEdit* outlookEdit() const { return m_outlook; } // 1079
    QLineEdit* eudoraEdit() const { return m_eudora; }   // 1081
    QPushButton* okButton() const { return m_ok; }

    void cmdBrowseOutlook_Click();
    void cmdBrowseEudora_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void browse(QLineEdit* edit, const QString& title);
    void report(int added);

    MainWindow& m_window;
    AddressBook& m_book;
    QLineEdit* m_outlook = nullptr;
    QLineEdit* m_eudora = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace lumora
