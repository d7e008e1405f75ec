#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/AccountDialogs.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;

namespace lumora {

// "Servers": one row per server pair (name, POP3 and SMTP server, user name), the active account's pair
// marked. A click on a row edits that pair in "Connection settings"; "Add..." appends a pair with the
// defaults and edits it (Cancel there takes it out again); "Delete..." removes one once no mail is being
// sent or received. Servers.dat is written after every change.
class ServersDialog : public RowListDialog {
    Q_OBJECT
public:
    // On the program's server pairs; `user` names the active account's pair, and a pair may be deleted
    // only while `sessionsIdle` says so.
    ServersDialog(ServerPairList& pairs, const AccountList& accounts, const UserSettings& user,
                  const QString& programFolder, std::function<bool()> sessionsIdle, QWidget* parent);

    void cmdAdd_Click();
    void cmdDelete_Click();
    // What a click on row i does.
    void editPair(int row);

protected:
    void rowClicked(int row) override;

private:
    void refresh();

    ServerPairList& m_pairs;
    const AccountList& m_accounts;
    const UserSettings& m_user;
    QString m_programFolder;
    std::function<bool()> m_sessionsIdle;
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
