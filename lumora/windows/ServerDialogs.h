#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/Servers.h"
#include "lumora/windows/AccountDialogs.h"

#include <QDialog>
#include <QString>

class QComboBox;

namespace lumora {

class MainWindow;

// "Servers": one row per server pair (name, POP3 and SMTP server, user name), the active account's pair
// marked. A click on a row edits that pair in "Connection settings"; "Add..." appends a pair with the
// defaults and edits it (Cancel there takes it out again); "Delete..." removes one once no mail is being
// sent or received. Servers.dat is written after every change.
class ServersDialog : public RowListDialog {
    Q_OBJECT
public:
    explicit ServersDialog(MainWindow& window);

    void cmdAdd_Click();
    void cmdDelete_Click();
    // What a click on row i does.
    void editPair(int row);

protected:
    void rowClicked(int row) override;

private:
    void refresh();

    MainWindow& m_window;
};

// "Delete Server Pair": removes the chosen pair unless it is the last one or an account uses it.
class DeleteServerPairDialog : public ListDialog {
    Q_OBJECT
public:
    DeleteServerPairDialog(ServerPairList& pairs, const AccountList& accounts, const QString& programFolder,
                           QWidget* owner);

    QComboBox* pairCombo() const { return m_pairsCombo; }
    // "Delete": the refusals, the question, then the pair removed and Servers.dat written.
    void cmdOK_Click();

private:
    ServerPairList& m_pairs;
    const AccountList& m_accounts;
    QString m_programFolder;
    QComboBox* m_pairsCombo = nullptr;
};

} // namespace lumora
