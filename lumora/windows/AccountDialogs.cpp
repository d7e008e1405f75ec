#include "lumora/windows/AccountDialogs.h"

#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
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

constexpr int kMaxInputChars = 63;

// Centred over the owner: left = owner left + owner width / 2 - own width / 2, likewise the top.
void centreOver(QWidget& dialog, QWidget* owner) {
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    dialog.move(frame.left() + frame.width() / 2 - dialog.width() / 2,
                frame.top() + frame.height() / 2 - dialog.height() / 2);
}

QString readTrimmed(const QLineEdit* edit) {
    QString text = edit->text().left(kMaxInputChars);
    Util_Trim(text);
    return text;
}

} // namespace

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
    centreOver(*this, parent);
}

int NewAccountDialog::run(AccountList& accounts, const ServerPairList& pairs, std::int32_t activePairId,
                          const QString& programFolder, bool firstRun, QWidget* parent) {
    NewAccountDialog dialog(accounts, pairs, activePairId, programFolder, firstRun, parent);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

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
    QString folder;
    if (!Accounts_MakeFolderName(name, folder)) {
        showMessage(title,
                    QStringLiteral("Unable to make a valid folder name from that account name\nPlease try a "
                                   "different name."),
                    MessageIcon::Warning);
        return;
    }
    if (Accounts_FolderExists(m_accounts, folder)) {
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
    settings.fullName = name;
    settings.emailAddress = address;
    settings.accountFolder = folder;
    const int pairIndex = m_pairs->currentIndex();
    settings.serverPairId = pairIndex >= 0 && pairIndex < m_serverPairs.count() ? m_serverPairs.pairs[pairIndex].id : 0;
    settings.childAccount = 0;
    if (child) {
        settings.junkThreshold = 60;
        settings.junkShowThreshold = 40;
        settings.junkDeletion = 4;
        settings.childAccount = 1;
    }
    if (!UserSettings_Save(settings, m_programFolder, folder))
        return;
    Accounts_Add(m_accounts, name, folder, QString(), QStringList{address});
    Accounts_Save(m_accounts, m_programFolder);
    accept();
}

AccountsDialog::AccountsDialog(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                               QWidget* parent)
    : QDialog(parent), m_accounts(accounts), m_rows(countRows(accounts, pairs, programFolder)) {
    setObjectName(QStringLiteral("Accounts"));
    setWindowTitle(QStringLiteral("Lumora Email - Select an account"));
    setModal(true);
    setMouseTracking(true);
    m_ok = new QPushButton(QStringLiteral("Quit"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);
    // Adding and deleting belong to the managing mode: out of sight here.
    m_add = new QPushButton(QStringLiteral("Add..."), this);
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_add->setGeometry(-200, -200, 10, 10);
    m_add->hide();
    m_delete = new QPushButton(QStringLiteral("Delete..."), this);
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    m_delete->setGeometry(-200, -200, 10, 10);
    m_delete->hide();
    layOut();
    centreOver(*this, parent);
}

int AccountsDialog::runChoosing(const AccountList& accounts, const ServerPairList& pairs, const QString& programFolder,
                                QWidget* parent) {
    AccountsDialog dialog(accounts, pairs, programFolder, parent);
    dialog.exec();
    return dialog.chosen();
}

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
        row.queuedText =
            queued ? QString::number(queued) : (drafts >= 1 ? QStringLiteral("(%1)").arg(drafts) : QStringLiteral("-"));
        Util_AbbreviateText(row.address, settings.emailAddress, 26);
        const int pair = Servers_IndexOfId(pairs, settings.serverPairId);
        Util_AbbreviateText(row.pairName, pair >= 0 && pair < pairs.count() ? pairs.pairs[pair].name : QString(), 26);
        rows.append(row);
    }
    return rows;
}

void AccountsDialog::layOut() {
    const int w = 720;
    const int h = 28 + 32 * int(m_rows.size()) + 76;
    setFixedSize(w, h);
    m_ok->setGeometry(w - 84, h - 32, 76, 24);
}

int AccountsDialog::rowAt(QPoint point) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        const int top = 28 + 32 * i;
        if (point.x() > 8 && point.x() < width() - 8 && point.y() > top + 8 && point.y() < top + 39)
            return i;
    }
    return -1;
}

void AccountsDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    QFont heading(QStringLiteral("Arial"));
    heading.setPixelSize(15);
    heading.setWeight(QFont::DemiBold);
    QFont text(QStringLiteral("Arial"));
    text.setPixelSize(15);
    text.setWeight(QFont::Light);
    painter.setPen(Qt::black);

    // Texts stand on their baseline-free top: draw each in a band from its y.
    // A text that would run into the next column is cut at `clipRight`.
    auto drawAt = [&painter](int x, int y, const QString& s, bool centred, int clipRight = -1) {
        const QFontMetrics metrics(painter.font());
        const int width = metrics.horizontalAdvance(s);
        if (clipRight >= 0) {
            painter.save();
            painter.setClipRect(QRect(x, y, clipRight - x, metrics.height()));
        }
        painter.drawText(centred ? x - width / 2 : x, y + metrics.ascent(), s);
        if (clipRight >= 0)
            painter.restore();
    };
    painter.setFont(heading);
    drawAt(32, 14, QStringLiteral("Account Name"), false);
    drawAt(202, 14, QStringLiteral("New"), true);
    drawAt(272, 14, QStringLiteral("Queued"), true);
    drawAt(332, 14, QStringLiteral("Email Address"), false);
    drawAt(522, 14, QStringLiteral("Server pair used"), false);

    QImage pointer;
    Graphics_LoadBitmap(kBitmapPointer, pointer);
    painter.setFont(text);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int top = 28 + 32 * i;
        const QRect band(24, top + 8, width() - 8 - 24, 32);
        painter.setPen(Qt::white);
        painter.drawLine(band.left(), band.top(), band.right(), band.top());
        painter.drawLine(band.left(), band.top(), band.left(), band.bottom());
        painter.setPen(Qt::black);
        painter.drawLine(band.right(), band.top(), band.right(), band.bottom());
        painter.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
        const Row& row = m_rows[i];
        const int y = top + 16;
        drawAt(32, y, row.name, false, 184);
        drawAt(202, y, row.newText, true);
        drawAt(272, y, row.queuedText, true);
        drawAt(332, y, row.address, false, 516);
        drawAt(522, y, row.pairName, false, band.right() - 2);
        if (i == m_accounts.current)
            Graphics_DrawMasked(painter, QRect(8, top + 12, 12, 24), pointer, QRect(0, 0, 12, 24), 24);
    }
}

void AccountsDialog::mouseMoveEvent(QMouseEvent* event) {
    setCursor(rowAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AccountsDialog::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0)
        return;
    m_chosen = row;
    accept();
}

} // namespace lumora
