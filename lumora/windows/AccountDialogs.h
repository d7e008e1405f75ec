#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/Servers.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora {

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

// "Accounts" in its choosing mode: one self-drawn row per account with its new, queued and draft counts,
// its address and server pair; a click on a row chooses that account, "Quit" or closing gives -1.
class AccountsDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString newText;
        QString queuedText;
        QString address;
        QString pairName;
    };

    AccountsDialog(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                   QWidget* parent);

    // The index of the account chosen, or -1.
    static int runChoosing(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                           QWidget* parent);

    // The rows' texts, counted from the accounts' settings and folders.
    static QList<Row> countRows(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder);
    // The row under a client point, or -1.
    int rowAt(QPoint point) const;
    const QList<Row>& rows() const { return m_rows; }
    int chosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layOut();

    const AccountList& m_accounts;
    QList<Row> m_rows;
    QPushButton* m_ok = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    int m_chosen = -1;
};

} // namespace lumora
