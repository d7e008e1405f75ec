/*
 * Lists the accounts with their mail counts and lets the user pick, add or delete one.
 * RowListDialog draws the rows and turns a click into a row number; AccountsDialog fills it from
 * the settings and mailbox indexes on disk and works in two modes, choosing and managing. In
 * managing mode it opens NewAccountDialog or DeleteAccountDialog, which change the account list
 * and save it, then calls accountsChanged and reads the rows again. Row numbers, combo box entries
 * and the list's current account are all positions in the same account list, so their order has to
 * agree.
 */
#include "lumora/windows/AccountDialogs.h"

#include "lumora/engine/Folders.h"
#include "lumora/engine/MailClient.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/DialogInput.h"
#include "lumora/windows/PaneGraphics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

namespace {

// Used twice for the same fields: as the limit while typing and again when the text is read.
constexpr int kMaxInputChars = 63;
constexpr int kAccountsWidth = 720;

QString readTrimmed(const QLineEdit* edit) {
    return Dialog_ReadLine(edit, kMaxInputChars);
}

} // namespace

// On the first run the labels speak of the user and the second button says Quit, though it rejects
// the dialog just as Cancel does. The widgets are made without a parent; they get this dialog as
// theirs when the finished layouts are added to its main layout.
NewAccountDialog::NewAccountDialog(AccountList& accounts, const ServerPairList& pairs, std::int32_t activePairId,
                                   const QString& programFolder, bool firstRun, QWidget* parent)
    : QDialog(parent), m_accounts(accounts), m_serverPairs(pairs), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("NewAccount"));
    setWindowTitle(QStringLiteral("New Account"));
    setModal(true);

    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(firstRun ? QStringLiteral("Your name") : QStringLiteral("Account name"));
    nameLabel->setObjectName(QStringLiteral("label1090"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("edit1000"));
    m_name->setMaxLength(kMaxInputChars);
    auto* addressLabel = new QLabel(firstRun ? QStringLiteral("Your email address") : QStringLiteral("Email address"));
    addressLabel->setObjectName(QStringLiteral("label1091"));
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("edit1001"));
    m_address->setMaxLength(kMaxInputChars);
    m_pairs = new QComboBox;
    m_pairs->setObjectName(QStringLiteral("combo1103"));
    for (const ServerPair& pair : pairs.pairs)
        m_pairs->addItem(pair.name);
    // With no server pairs the combo box has no current entry and its index stays -1, which
    // cmdOK_Click turns into pair id 0.
    m_pairs->setCurrentIndex(firstRun ? 0 : Servers_IndexOfId(pairs, activePairId));
    m_child = new QCheckBox(
        QStringLiteral("This is an account for a child so hide all junk emails and set the junk threshold very low"));
    m_child->setObjectName(QStringLiteral("check1087"));

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(m_address, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Use server pair")), 2, 0);
    grid->addWidget(m_pairs, 2, 1);
    grid->addWidget(m_child, 3, 0, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(firstRun ? QStringLiteral("Quit") : QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &NewAccountDialog::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    adjustSize();
    Dialog_CentreOver(*this, parent);
}

// Returns 1 only when cmdOK_Click got to its end, so the caller can take 1 to mean that the list
// has a new account, and 0 that it was not extended.
int NewAccountDialog::run(AccountList& accounts, const ServerPairList& pairs, std::int32_t activePairId,
                          const QString& programFolder, bool firstRun, QWidget* parent) {
    NewAccountDialog dialog(accounts, pairs, activePairId, programFolder, firstRun, parent);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// Checks everything first, then creates the folder, writes the settings and only then extends the
// list. A step that fails returns without accept(), so the dialog stays open with what was typed,
// and no account is listed whose settings were not saved.
void NewAccountDialog::cmdOK_Click() {
    const QString title = QStringLiteral("New Account");
    const QString name = readTrimmed(m_name);
    const QString address = readTrimmed(m_address);
    const bool child = m_child->isChecked();
    if (name.isEmpty()) {
        showMessage(title,
                    QStringLiteral("You must enter a name.\n\nThis name is used when you send or reply to emails "
                                   "so\nthat the recipient will know who is sending the email."),
                    MessageIcon::Warning);
        return;
    }
    if (address.isEmpty()) {
        showMessage(title,
                    QStringLiteral("You must enter an email address.\n\nThis is used when you send or reply to "
                                   "emails so\nthat the recipient will know who to reply to."),
                    MessageIcon::Warning);
        return;
    }
    // A name of no letters or digits (only marks or symbols) gets a folder name of its own.
    QString folder;
    if (!Accounts_MakeFolderName(name, folder))
        folder = Accounts_NewFolderName(m_accounts, m_programFolder);
    // Catches the case where neither way gave a folder name. Without this the account would go on
    // with an empty name.
    if (folder.isEmpty()) {
        showMessage(title,
                    QStringLiteral("Unable to make a valid folder name from that account name\nPlease try a "
                                   "different name."),
                    MessageIcon::Warning);
        return;
    }
    // The folder is checked as well as the name, because settings and mailboxes are found by
    // folder: two accounts on one folder would share them.
    if (Accounts_NameExists(m_accounts, name) || Accounts_FolderExists(m_accounts, folder)) {
        showMessage(title, QStringLiteral("An account with that name already exists!"), MessageIcon::Warning);
        return;
    }
    const QString path = accountFolderPath(m_programFolder, folder);
    if (path.isEmpty() || !QDir().mkpath(path)) {
        showCouldntSave(path);
        return;
    }
    // A folder left by a deleted account keeps its settings (and owner id), so its mailboxes open again.
    UserSettings settings;
    UserSettings_Load(settings, m_programFolder, folder);
    // Only the fields the form knows are replaced; the others keep what was loaded, the owner id
    // among them.
    settings.fullName = name;
    settings.emailAddress = address;
    settings.accountFolder = folder;
    const int pairIndex = m_pairs->currentIndex();
    // The index is checked against the pair list before use, since it is -1 when nothing is
    // selected. Id 0 is then stored in place of a pair's id.
    settings.serverPairId = pairIndex >= 0 && pairIndex < m_serverPairs.count() ? m_serverPairs.pairs[pairIndex].id : 0;
    // Cleared first because settings loaded from a leftover folder may still hold 1.
    settings.childAccount = 0;
    if (child) {
        settings.junkThreshold = 60;
        settings.junkShowThreshold = 40;
        settings.junkDeletion = 4;
        settings.childAccount = 1;
    }
    if (!UserSettings_Save(settings, m_programFolder, folder))
        return;
    // The address goes in as a list of one entry.
    Accounts_Add(m_accounts, name, folder, QString(), QStringList{address});
    Accounts_Save(m_accounts, m_programFolder);
    accept();
}

// ---------------------------------------------------------------------------------------------------------
// The self-drawn lists

RowListDialog::RowListDialog(QList<Column> columns, int width, QWidget* owner)
    : QDialog(owner), m_owner(owner), m_columns(std::move(columns)) {
    // The buttons get neither a place nor a click handler in this constructor. layOut places them
    // once setRows is called, and the derived dialog connects them, since OK closes one mode as
    // accepted and the other as rejected.
    setModal(true);
    setMouseTracking(true);
    setFixedWidth(width);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_add = new QPushButton(QStringLiteral("Add..."), this);
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_delete = new QPushButton(QStringLiteral("Delete..."), this);
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
}

// Takes one list of cell texts for each row, in column order, and the row that gets the pointer; a
// number that matches no row draws none. The texts are stored before layOut because the height
// depends on the row count, and centring comes after it because it needs the new size.
void RowListDialog::setRows(QList<QStringList> texts, int marked) {
    m_texts = std::move(texts);
    m_marked = marked;
    layOut();
    Dialog_CentreOver(*this, m_owner);
    update();
}

// The height is 28 for the headings, 32 for each row and 76 below them for the buttons: three rows
// give 28 + 96 + 76 = 200. rowAt and paintEvent repeat the 28 and the 32, so the three have to be
// changed together.
void RowListDialog::layOut() {
    const int w = width();
    const int h = 28 + 32 * rowCount() + 76;
    setFixedSize(w, h);
    m_ok->setGeometry(w - 84, h - 32, 76, 24);
    if (m_editing) {
        // At width 720 the buttons start at 468, 552 and 636, each 76 wide with 8 between them and
        // 8 to the right edge.
        m_add->setGeometry(w - 252, h - 32, 76, 24);
        m_delete->setGeometry(w - 168, h - 32, 76, 24);
        // The last remaining account can't be deleted. This is worked out again after each
        // refresh, so adding a second account enables the button.
        m_delete->setEnabled(rowCount() > 1);
    } else {
        m_add->setGeometry(-200, -200, 10, 10);
        m_delete->setGeometry(-200, -200, 10, 10);
        m_add->hide();
        m_delete->hide();
    }
}

// Returns the row under a point, or -1. Row 0 answers to y 37 to 66 and row 1 to y 69 to 98, so
// the two pixels where their borders meet belong to neither. The area starts at x 9 and so takes
// in the pointer drawn left of the row's frame.
int RowListDialog::rowAt(QPoint point) const {
    for (int i = 0; i < rowCount(); ++i) {
        const int top = 28 + 32 * i;
        if (point.x() > 8 && point.x() < width() - 8 && point.y() > top + 8 && point.y() < top + 39)
            return i;
    }
    return -1;
}

// Draws the headings, then for each row a frame, its cells and, on the marked row, the pointer.
// White lines at the top and left with black ones at the right and bottom make a row look raised
// like a button.
void RowListDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    QFont heading(QStringLiteral("Arial"));
    heading.setPixelSize(15);
    heading.setWeight(QFont::DemiBold);
    QFont text(QStringLiteral("Arial"));
    text.setPixelSize(15);
    text.setWeight(QFont::Light);
    painter.setPen(Qt::black);

    // Texts stand on their top: each is drawn in a band from its y. A text that would run into the next
    // column is cut at `clipRight`.
    auto drawAt = [&painter](int x, int y, const QString& s, bool centred, int clipRight) {
        const QFontMetrics metrics(painter.font());
        const int textWidth = metrics.horizontalAdvance(s);
        painter.save();
        painter.setClipRect(QRect(x, y, qMax(0, clipRight - x), metrics.height()));
        // For a centred column x is the middle of the text, so a clip that begins at x would cut
        // off its left half.
        if (centred)
            painter.setClipping(false);
        // drawText takes the y of the baseline, so the ascent is added to make y the top of the
        // text.
        painter.drawText(centred ? x - textWidth / 2 : x, y + metrics.ascent(), s);
        painter.restore();
    };
    painter.setFont(heading);
    for (const Column& column : m_columns)
        drawAt(column.x, 14, column.heading, column.centred, width() - 8);

    QImage pointer;
    Graphics_LoadBitmap(kBitmapPointer, pointer);
    painter.setFont(text);
    for (int i = 0; i < rowCount(); ++i) {
        const int top = 28 + 32 * i;
        const QRect band(24, top + 8, width() - 8 - 24, 32);
        painter.setPen(Qt::white);
        painter.drawLine(band.left(), band.top(), band.right(), band.top());
        painter.drawLine(band.left(), band.top(), band.left(), band.bottom());
        painter.setPen(Qt::black);
        painter.drawLine(band.right(), band.top(), band.right(), band.bottom());
        painter.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
        const QStringList& texts = m_texts[i];
        // Stops at the shorter of the two lists, so a row with fewer texts than columns leaves its
        // last cells blank.
        for (int c = 0; c < m_columns.size() && c < texts.size(); ++c) {
            const Column& column = m_columns[c];
            // A clipRight of 0 means no limit of the column's own: the text may run to 2 pixels
            // before the frame's right edge.
            drawAt(column.x, top + 16, texts[c], column.centred,
                   column.clipRight > 0 ? column.clipRight : band.right() - 2);
        }
        if (i == m_marked)
            Graphics_DrawMasked(painter, QRect(8, top + 12, 12, 24), pointer, QRect(0, 0, 12, 24), 24);
    }
}

void RowListDialog::mouseMoveEvent(QMouseEvent* event) {
    setCursor(rowAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Presses on the headings, between rows or with another button do nothing.
void RowListDialog::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0)
        return;
    rowClicked(row);
}

// ---------------------------------------------------------------------------------------------------------
// Accounts

std::function<bool()> sessionsIdleOf(MailClient& client) {
    // Asks both sessions anew at each call, so the answer is that of the moment. The function
    // holds a reference, and the client has to outlive it.
    return [&client] { return client.pop3Idle() && client.smtpIdle(); };
}

namespace {

QList<RowListDialog::Column> accountColumns() {
    // Each entry is heading, x, whether x is the middle, and clipRight. The order has to match the
    // texts that refresh puts together. The name is cut at 184 to stay clear of the counts centred
    // on 202, and the address at 516 before the next column at 522.
    return {{QStringLiteral("Account Name"), 32, false, 184},
            {QStringLiteral("New"), 202, true, 0},
            {QStringLiteral("Queued"), 272, true, 0},
            {QStringLiteral("Email Address"), 332, false, 516},
            {QStringLiteral("Server pair used"), 522, false, 0}};
}

} // namespace

// The choosing mode: a click on a row picks the account and Quit rejects the dialog. Add and
// Delete are not connected here.
AccountsDialog::AccountsDialog(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                               QWidget* parent)
    : RowListDialog(accountColumns(), kAccountsWidth, parent), m_accounts(accounts), m_pairs(pairs),
      m_programFolder(programFolder) {
    setObjectName(QStringLiteral("Accounts"));
    setWindowTitle(QStringLiteral("Lumora Email - Select an account"));
    // Has to be set before refresh(), which leads to layOut, where it decides whether Add and
    // Delete are shown.
    m_editing = false;
    m_ok->setText(QStringLiteral("Quit"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

// The managing mode. It keeps pointers to the account list and the user's settings, so both have
// to live as long as the dialog.
AccountsDialog::AccountsDialog(AccountList& accounts, const ServerPairList& pairs, const UserSettings& user,
                               const QString& programFolder, Managing managing, QWidget* parent)
    : RowListDialog(accountColumns(), kAccountsWidth, parent), m_accounts(accounts), m_pairs(pairs),
      m_programFolder(programFolder), m_editable(&accounts), m_user(&user), m_managing(std::move(managing)) {
    setObjectName(QStringLiteral("Accounts"));
    setWindowTitle(QStringLiteral("Accounts"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_add, &QPushButton::clicked, this, &AccountsDialog::cmdAdd_Click);
    connect(m_delete, &QPushButton::clicked, this, &AccountsDialog::cmdDelete_Click);
    refresh();
}

int AccountsDialog::runChoosing(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                                QWidget* parent) {
    AccountsDialog dialog(accounts, pairs, programFolder, parent);
    // The result of exec() is not needed: rowClicked stores the choice, and chosen() still has its
    // starting value after Quit.
    dialog.exec();
    return dialog.chosen();
}

// Builds one row for each account, in the list's order, which lets a row number be used as an
// account number. The settings are loaded first because the owner id in them is needed to read the
// In and Out indexes. Each call reads all of this again.
QList<AccountsDialog::Row> AccountsDialog::countRows(const AccountList& accounts, const ServerPairList& pairs,
                                                     const QString& programFolder) {
    QList<Row> rows;
    for (const Account& account : accounts.accounts) {
        UserSettings settings;
        UserSettings_Load(settings, programFolder, account.folder);
        Mailbox in;
        Mailbox out;
        Mailbox_ReadIndex(in, Folders_MailboxPath(programFolder, account.folder, QStringLiteral("In")),
                          settings.ownerId);
        Mailbox_ReadIndex(out, Folders_MailboxPath(programFolder, account.folder, QStringLiteral("Out")),
                          settings.ownerId);
        const int unread = Mailbox_CountUnread(in);
        const int queued = Mailbox_CountQueued(out);
        const int drafts = Mailbox_CountDrafts(out);
        Row row;
        Util_AbbreviateText(row.name, account.name, 28);
        row.newText = unread ? QString::number(unread) : QStringLiteral("-");
        // Queued emails come first, and drafts show in brackets only when none are queued: 3
        // queued and 2 drafts give "3", 0 queued and 2 drafts give "(2)", and neither gives "-".
        row.queuedText =
            queued ? QString::number(queued) : (drafts >= 1 ? QStringLiteral("(%1)").arg(drafts) : QStringLiteral("-"));
        Util_AbbreviateText(row.address, settings.emailAddress, 26);
        const int pair = Servers_IndexOfId(pairs, settings.serverPairId);
        // An account whose server pair is not in the list gets an empty cell.
        Util_AbbreviateText(row.pairName, pair >= 0 && pair < pairs.count() ? pairs.pairs[pair].name : QString(), 26);
        rows.append(row);
    }
    return rows;
}

// Has to run after each change to the accounts; it also sets the window's height anew and moves
// the pointer to the current account.
void AccountsDialog::refresh() {
    m_rows = countRows(m_accounts, m_pairs, m_programFolder);
    QList<QStringList> texts;
    for (const Row& row : m_rows)
        texts.append({row.name, row.newText, row.queuedText, row.address, row.pairName});
    setRows(texts, m_accounts.current);
}

void AccountsDialog::rowClicked(int row) {
    // The managing mode's caller switches to the account once the dialog has closed.
    m_chosen = row;
    accept();
}

void AccountsDialog::cmdAdd_Click() {
    if (!m_editable)
        return;
    // The new account starts with the server pair of the user whose settings were given to this
    // dialog.
    if (NewAccountDialog::run(*m_editable, m_pairs, m_user->serverPairId, m_programFolder, false, this)) {
        // The callback is optional. It runs before refresh(), so whatever it changes in the
        // accounts is already in the rows read next.
        if (m_managing.accountsChanged)
            m_managing.accountsChanged();
        refresh();
    }
}

void AccountsDialog::cmdDelete_Click() {
    if (!m_editable)
        return;
    // Deleting has to wait until both mail sessions are idle. Without a sessionsIdle function the
    // check is left out.
    if (m_managing.sessionsIdle && !m_managing.sessionsIdle()) {
        showMessage(QStringLiteral("Lumora Email"),
                    QStringLiteral("Please wait for the emails to be sent and received\nbefore deleting an account."),
                    MessageIcon::Information);
        return;
    }
    DeleteAccountDialog dialog(*m_editable, m_programFolder, this);
    if (dialog.exec() == QDialog::Accepted) {
        if (m_managing.accountsChanged)
            m_managing.accountsChanged();
        refresh();
    }
}

DeleteAccountDialog::DeleteAccountDialog(AccountList& accounts, const QString& programFolder, QWidget* owner)
    : ListDialog(owner, nullptr, QStringLiteral("DeleteAccount"), QStringLiteral("Delete Account")),
      m_accounts(accounts), m_programFolder(programFolder) {
    QStringList names;
    // Names go in by list order with none skipped, because cmdOK_Click uses the combo box index as
    // the account's index.
    for (const Account& account : accounts.accounts)
        names.append(account.name);
    m_accountsCombo =
        layOutChooser(QStringLiteral("Account name"), QStringLiteral("combo1089"), names, accounts.count() - 1, owner);
    connect(m_ok, &QPushButton::clicked, this, &DeleteAccountDialog::cmdOK_Click);
}

// Removes the selected account from the list after a question. An index outside the list, such as
// -1 for no selection, ends here without a message.
void DeleteAccountDialog::cmdOK_Click() {
    const QString title = QStringLiteral("Delete Account");
    const int index = m_accountsCombo->currentIndex();
    if (index < 0 || index >= m_accounts.count())
        return;
    // The account in use is refused, so the list keeps its current account. The dialog stays open
    // for another choice.
    if (index == m_accounts.current) {
        showMessage(title,
                    QStringLiteral("You can't delete the currently active account. Please make a\ndifferent account "
                                   "active and then delete this one."),
                    MessageIcon::Information);
        return;
    }
    const int answer =
        showMessage(title,
                    QStringLiteral("Are you absolutely sure that you want to delete the account:\n\n     %1")
                        .arg(m_accounts.accounts[index].name),
                    MessageIcon::Question, 4);
    // Only the answer 6 goes on to the removal; any other leaves the list unchanged and the dialog
    // open.
    if (answer != 6)
        return;
    Accounts_Remove(m_accounts, index);
    // Saved before accept(), because AccountsDialog takes an accepted dialog as a finished
    // deletion and reads its rows again.
    Accounts_Save(m_accounts, m_programFolder);
    accept();
}

} // namespace lumora
