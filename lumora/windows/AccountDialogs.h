#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/ListDialog.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora {

class MailClient;

// Whether the client's two sessions are idle: what the managing dialogs ask before they delete.
std::function<bool()> sessionsIdleOf(MailClient& client);

// "New Account": makes an account with its folder and user settings and appends it to Accounts.dat.
// On the first run the texts ask for the user's own name and address and "Cancel" reads "Quit".
class NewAccountDialog : public QDialog {
    Q_OBJECT
public:
    NewAccountDialog(AccountList& accounts, const ServerPairList& pairs, std::int32_t activePairId,
                     const QString& programFolder, bool firstRun, QWidget* parent);

    // 1 when an account was made, 0 otherwise.
    static int run(AccountList& accounts, const ServerPairList& pairs, std::int32_t activePairId,
                   const QString& programFolder, bool firstRun, QWidget* parent);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* addressEdit() const { return m_address; }
    QComboBox* pairCombo() const { return m_pairs; }
    QCheckBox* childCheck() const { return m_child; }

    // "OK": the checks, then the account. Stays open after a refusal.
    void cmdOK_Click();

private:
    AccountList& m_accounts;
    const ServerPairList& m_serverPairs;
    QString m_programFolder;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QComboBox* m_pairs = nullptr;
    QCheckBox* m_child = nullptr;
};

// The self-drawn lists of "Accounts" and "Servers": headings at y 14, one raised 32-pixel row per entry
// from y 28, a pointer before the marked row, and "OK", "Add..." and "Delete..." along the bottom. The
// dialog's height follows the number of rows and it is centred over its owner again after every change.
class RowListDialog : public QDialog {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int x = 0;
        bool centred = false;
        // Where the column's texts are cut off; 0: at the row's right edge.
        int clipRight = 0;
    };

    // The row under a client point, or -1.
    int rowAt(QPoint point) const;
    int rowCount() const { return int(m_texts.size()); }
    // Row i's texts, one per column.
    const QList<QStringList>& rowTexts() const { return m_texts; }
    int markedRow() const { return m_marked; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    RowListDialog(QList<Column> columns, int width, QWidget* owner);
    // New rows and marked row: laid out, centred and drawn again.
    void setRows(QList<QStringList> texts, int marked);
    // A left click on row i.
    virtual void rowClicked(int row) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    QWidget* m_owner = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    // Choosing lists keep "Add..." and "Delete..." out of sight.
    bool m_editing = true;

private:
    void layOut();

    QList<Column> m_columns;
    QList<QStringList> m_texts;
    int m_marked = -1;
};

// "Accounts": one row per account with its new, queued and draft counts, its address and server pair.
// In the choosing mode of the start a click on a row chooses that account and "Quit" or closing gives -1.
// In the managing mode a click closes the dialog and switches to that account, and "Add..." and
// "Delete..." make and remove accounts.
class AccountsDialog : public RowListDialog {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString newText;
        QString queuedText;
        QString address;
        QString pairName;
    };

    // The choosing mode.
    AccountsDialog(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                   QWidget* parent);
    // What the managing mode needs besides the stores.
    struct Managing {
        // No mail is being sent or received: an account may be deleted.
        std::function<bool()> sessionsIdle;
        // An account was added or deleted: the Accounts menu is built anew.
        std::function<void()> accountsChanged;
    };

    // The managing mode, on the program's accounts and server pairs; a new account takes the pair `user`
    // uses.
    AccountsDialog(AccountList& accounts, const ServerPairList& pairs, const UserSettings& user,
                   const QString& programFolder, Managing managing, QWidget* parent);

    // The index of the account chosen, or -1.
    static int runChoosing(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                           QWidget* parent);

    // The rows' texts, counted from the accounts' settings and folders.
    static QList<Row> countRows(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder);
    const QList<Row>& rows() const { return m_rows; }
    // The row clicked, or -1.
    int chosen() const { return m_chosen; }

    // Managing mode: "Add..." opens "New Account"; "Delete..." opens "Delete Account" once no mail is
    // being sent or received.
    void cmdAdd_Click();
    void cmdDelete_Click();

protected:
    void rowClicked(int row) override;

private:
    void refresh();

    const AccountList& m_accounts;
    const ServerPairList& m_pairs;
    QString m_programFolder;
    // The managing mode's: the list it changes, the active account's settings and its callbacks.
    AccountList* m_editable = nullptr;
    const UserSettings* m_user = nullptr;
    Managing m_managing;
    QList<Row> m_rows;
    int m_chosen = -1;
};

// "Delete Account": removes the chosen account from Accounts.dat; its folder stays on disk.
class DeleteAccountDialog : public ListDialog {
    Q_OBJECT
public:
    DeleteAccountDialog(AccountList& accounts, const QString& programFolder, QWidget* owner);

    QComboBox* accountCombo() const { return m_accountsCombo; }
    // "Delete": refused for the active account, asked once more, then removed. Stays open otherwise.
    void cmdOK_Click();

private:
    AccountList& m_accounts;
    QString m_programFolder;
    QComboBox* m_accountsCombo = nullptr;
};

} // namespace lumora
