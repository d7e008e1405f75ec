/*
 * Lists, edits, adds and deletes server pairs, and opens the accounts and servers dialogs for the
 * main window. The dialogs hold references to the client's own lists, so a change is live at once
 * and Servers_Save only writes it out. Rows and combo entries follow the order of the pair list,
 * and their index is used directly as the pair's index. The rows must therefore be rebuilt with
 * refresh() after each change. Deleting runs in a second dialog, which removes and saves by itself
 * and reports back through its result.
 */
#include "lumora/windows/ServerDialogs.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/DialogInput.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/SettingsDialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

namespace {

constexpr int kServersWidth = 760;

QString abbreviated(const QString& text, int units) {
    QString out;
    Util_AbbreviateText(out, text, units);
    return out;
}

// True when work may go on. An empty function counts as idle; when the sessions are busy, the
// given text is shown and the caller has to stop.
bool serversSessionsIdle(const std::function<bool()>& sessionsIdle, const QString& text) {
    if (!sessionsIdle || sessionsIdle())
        return true;
    showMessage(QStringLiteral("Lumora Email"), text, MessageIcon::Information);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The entry points

int runAccountsDialog(MainWindow& window, int) {
    // Stays -1 unless the dialog reports a choice, and lives outside the block because the dialog
    // is destroyed at its end.
    int chosen = -1;
    {
        MailClient& client = window.client();
        AccountsDialog::Managing managing;
        managing.sessionsIdle = sessionsIdleOf(client);
        // Capturing the window by reference is enough, as the dialog holding this callback is gone
        // before the function returns.
        managing.accountsChanged = [&window] { window.buildAccountsMenu(); };
        AccountsDialog dialog(client.accounts(), client.serverPairs(), client.userSettings(), window.programFolder(),
                              std::move(managing), &window);
        dialog.exec();
        chosen = dialog.chosen();
    }
    // The switch comes once the dialog has gone.
    if (chosen >= 0)
        window.runCommand(kAccountCommandBase + chosen);
    return 0;
}

int runServersDialog(MainWindow& window) {
    MailClient& client = window.client();
    ServersDialog dialog(client.serverPairs(), client.accounts(), client.userSettings(), window.programFolder(),
                         sessionsIdleOf(client), &window);
    // Edits, additions and deletions are saved as they happen, so a 0 does not mean that the pairs
    // are unchanged.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Servers

ServersDialog::ServersDialog(ServerPairList& pairs, const AccountList& accounts, const UserSettings& user,
                             const QString& programFolder, std::function<bool()> sessionsIdle, QWidget* parent)
    : RowListDialog({{QStringLiteral("Server pair name"), 32, false, 206},
                     {QStringLiteral("POP3 Server"), 212, false, 376},
                     {QStringLiteral("SMTP Server"), 382, false, 546},
                     {QStringLiteral("Username"), 552, false, 0}},
                    kServersWidth, parent),
      m_pairs(pairs), m_accounts(accounts), m_user(user), m_programFolder(programFolder),
      m_sessionsIdle(std::move(sessionsIdle)) {
    setObjectName(QStringLiteral("Servers"));
    setWindowTitle(QStringLiteral("Servers"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_add, &QPushButton::clicked, this, &ServersDialog::cmdAdd_Click);
    connect(m_delete, &QPushButton::clicked, this, &ServersDialog::cmdDelete_Click);
    refresh();
}

void ServersDialog::refresh() {
    // Read through a const reference, so that the loop does not detach the Qt list.
    const ServerPairList& pairs = m_pairs;
    QList<QStringList> texts;
    for (const ServerPair& pair : pairs.pairs)
        texts.append({abbreviated(pair.name, 34), abbreviated(pair.pop3Server, 29), abbreviated(pair.smtpServer, 29),
                      abbreviated(pair.userName, 23)});
    // The marked row is looked up by id on each refresh, because a pair's index shifts when one
    // before it is deleted.
    setRows(texts, Servers_IndexOfId(pairs, m_user.serverPairId));
}

void ServersDialog::rowClicked(int row) {
    editPair(row);
}

void ServersDialog::editPair(int row) {
    if (row < 0 || row >= m_pairs.count())
        return;
    // The edit works on the pair in the list itself. Any result but 1 skips both the write and the
    // rebuilding of the rows.
    if (editServerPair(m_pairs, row, parentWidget()) != 1)
        return;
    Servers_Save(m_pairs, m_programFolder);
    refresh();
}

void ServersDialog::cmdAdd_Click() {
    ServerPairList& pairs = m_pairs;
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    // The pair goes into the list before it is edited, because editServerPair takes an index into
    // that list. With two pairs present, the new one is edited at index 2.
    Servers_Add(pairs, pair);
    const int index = pairs.count() - 1;
    if (editServerPair(pairs, index, parentWidget()) != 1) {
        // Cancelled: the pair never came to be. Its id is not given out again (ids never go back), so that
        // nothing that may have been named after it is ever taken for another pair's.
        pairs.pairs.removeAt(index);
        return;
    }
    Servers_Save(pairs, m_programFolder);
    refresh();
}

void ServersDialog::cmdDelete_Click() {
    // Asked before the delete dialog opens, so a running session stops the deletion at its first
    // step.
    if (!serversSessionsIdle(m_sessionsIdle,
                             QStringLiteral("Please wait for the emails to be sent and received\nbefore "
                                            "deleting a server.")))
        return;
    DeleteServerPairDialog dialog(m_pairs, m_accounts, m_programFolder, this);
    // The file has been written by then, so only the rows are left to bring up to date.
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

// ---------------------------------------------------------------------------------------------------------
// Delete Server Pair

DeleteServerPairDialog::DeleteServerPairDialog(ServerPairList& pairs, const AccountList& accounts,
                                               const QString& programFolder, QWidget* owner)
    : ListDialog(owner, nullptr, QStringLiteral("DeleteServerPair"), QStringLiteral("Delete Server Pair")),
      m_pairs(pairs), m_accounts(accounts), m_programFolder(programFolder) {
    QStringList names;
    for (const ServerPair& pair : pairs.pairs)
        names.append(pair.name);
    // The names are in list order, which lets cmdOK_Click use the combo's index for the pair. The
    // first is preselected, or none (-1) when the list is empty.
    m_pairsCombo = layOutChooser(QStringLiteral("Server pair name"), QStringLiteral("combo1105"), names,
                                 pairs.count() > 0 ? 0 : -1, owner);
    connect(m_ok, &QPushButton::clicked, this, &DeleteServerPairDialog::cmdOK_Click);
}

void DeleteServerPairDialog::cmdOK_Click() {
    const QString title = QStringLiteral("Delete Server Pair");
    const int index = m_pairsCombo->currentIndex();
    // Also catches the -1 of a combo without a selection.
    if (index < 0 || index >= m_pairs.count())
        return;
    if (m_pairs.count() == 1) {
        showMessage(title, QStringLiteral("You must have at least one server pair!"), MessageIcon::Information);
        return;
    }
    // A reference into the list, valid only until Servers_Remove below; the messages that name the
    // pair are built before that.
    const ServerPair& pair = m_pairs.pairs[index];
    // Each account's settings are loaded in turn to find the pair it uses, and the first account
    // that matches is named in the refusal. Ids are compared, not indexes: with pair id 3 at index
    // 1, an account whose serverPairId is 3 blocks the deletion.
    for (const Account& account : m_accounts.accounts) {
        UserSettings settings;
        UserSettings_Load(settings, m_programFolder, account.folder);
        if (settings.serverPairId == pair.id) {
            showMessage(title,
                        QStringLiteral("That server pair is being used by the account:\n\n    %1\n\nYou can't delete "
                                       "a server pair that is in use!")
                            .arg(account.name),
                        MessageIcon::Information);
            return;
        }
    }
    const int answer = showMessage(
        QStringLiteral("Delete Server"),
        QStringLiteral("Are you absolutely sure that you want to delete the server pair:\n\n     %1").arg(pair.name),
        MessageIcon::Question, 4);
    // Only the answer 6 goes on to the removal. Any other leaves list and file as they were and
    // the dialog open for another choice.
    if (answer != 6)
        return;
    Servers_Remove(m_pairs, index);
    // Written before accept(), since the caller only refreshes its rows afterwards.
    Servers_Save(m_pairs, m_programFolder);
    accept();
}

} // namespace lumora
