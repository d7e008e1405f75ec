/*
 * Edits a list of FTP accounts kept in one file and passes the values in the boxes to an FTP
 * client. The combo box picks an account, while m_editedName records which account the text boxes
 * belong to; the two differ for a moment on every switch. Each switch therefore saves the boxes
 * under m_editedName first, then loads the newly picked account, and only then updates
 * m_editedName. Deleting breaks that link before it selects another account. Connecting reads the
 * boxes and not the file, so it also works when no account is picked.
 */
#include "vl/net/frmFTPLogin.h"

#include "platform/DataProtection.h"
#include "platform/ProfileDocument.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"
#include "vl/net/FTPClient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <stdexcept>

namespace ui = platform::ui;

namespace vl {

namespace {

const QString kSection = QStringLiteral("frmFTPLogin");
const LanguageSection text(kSection);

} // namespace

QString frmFTPLogin::AccountFile() {
    return AppendPath(ProgramFolder(), QStringLiteral("FTP.dat"));
}

frmFTPLogin::frmFTPLogin(FTPClient& client, QWidget* parent)
    : ui::ResultDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_client(client) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("FTP Site Login"));

    cboName = ui::make<QComboBox>(this, "cboName");
    cmdAdd = ui::button(this, "cmdAdd", QStringLiteral("&Add"), QStringLiteral("Add a new FTP account"));
    cmdDelete = ui::button(this, "cmdDelete", QStringLiteral("&Delete"), QStringLiteral("Delete a FTP account"));
    txtHostName = ui::make<QLineEdit>(this, "txtHostName");
    txtPort = ui::make<QLineEdit>(this, "txtPort", QStringLiteral("21"));
    txtRemotePath = ui::make<QLineEdit>(this, "txtRemotePath");
    chkPassive = ui::make<QCheckBox>(this, "chkPassive", QStringLiteral("Passive Mode"));
    chkPassive->setChecked(true);
    txtUserName = ui::make<QLineEdit>(this, "txtUserName");
    txtPassword = ui::make<QLineEdit>(this, "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdConnect = ui::button(this, "cmdConnect", QStringLiteral("Connect"), QStringLiteral("Connect to the FTP server"));
    cmdSave = ui::button(this, "cmdSave", QStringLiteral("&Save"), QStringLiteral("Save FTP setting"));
    cmdCancel = ui::button(this, "cmdCancel", QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    cmdConnect->setDefault(true);

    auto* grid = new QGridLayout;
    int row = 0;
    // Both helpers fill one grid row and advance the shared row counter in their last addWidget
    // call, so the order of the calls below is the order on screen. Their text parameter hides the
    // file-level text object used for translated messages.
    const auto heading = [&](const QString& text) {
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(ui::rule(this), row++, 1, 1, 3);
    };
    const auto field = [&](const QString& text, QWidget* widget) {
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(widget, row++, 1, 1, 3);
    };
    heading(QStringLiteral("FTP Site:"));
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), row, 0);
    grid->addWidget(cboName, row, 1);
    grid->addWidget(cmdAdd, row, 2);
    grid->addWidget(cmdDelete, row++, 3);
    heading(QStringLiteral("Server Information"));
    field(QStringLiteral("Host Name:"), txtHostName);
    field(QStringLiteral("Port number:"), txtPort);
    field(QStringLiteral("Remote Path:"), txtRemotePath);
    grid->addWidget(chkPassive, row++, 1, 1, 3);
    heading(QStringLiteral("Login Detail:"));
    field(QStringLiteral("User Name:"), txtUserName);
    field(QStringLiteral("Password:"), txtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConnect);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    // QComboBox emits activated only for a choice by the user, never for setCurrentIndex, which is
    // why selectAccount calls the handler itself. Picking the current entry again also emits it:
    // the boxes are then saved and reloaded.
    connect(cboName, &QComboBox::activated, this, [this] { cboName_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmFTPLogin::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmFTPLogin::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmFTPLogin::SaveFTPSite);
    connect(cmdConnect, &QPushButton::clicked, this, &frmFTPLogin::cmdConnect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFTPLogin::cmdCancel_Click);

    // The close box and Esc answer "Cancel".
    m_client.m_sLogin = QStringLiteral("Cancel");
    // With no file or no sections nothing is selected and m_editedName stays empty, so the Save
    // button and closing the dialog write nothing until an account is added.
    if (const std::optional<QStringList> sections = GetIniSections(AccountFile()); sections && !sections->isEmpty()) {
        cboName->addItems(*sections);
        selectAccount(0);
    }
    // Must run before the size is fixed below, because minimumSizeHint depends on the captions in
    // place at that moment.
    g_oLanguage().LoadRes(this);
    // The design size, or more where the captions need it: a label is never cut.
    setFixedSize(ui::twipsToPixels(QSize(5145, 4965)).expandedTo(minimumSizeHint()));
    ui::centerForm(this);
}

// Picks an entry from code and then runs the same save-and-load step as a choice by the user. The
// index must refer to an existing entry.
void frmFTPLogin::selectAccount(int index) {
    {
        const QSignalBlocker blocker(cboName);
        cboName->setCurrentIndex(index);
    }
    cboName_Click();
}

void frmFTPLogin::cboName_Click() {
    // The combo box already shows the new account here, but the boxes still hold the old one. With
    // A being edited and B picked, this writes the boxes to section A; loading first would put B's
    // values into A.
    if (!SaveFTPSite()) {
        // The typed values are not stored: the boxes stay on them, under their own name.
        const QSignalBlocker blocker(cboName);
        // MatchFixedString compares the whole text without regard to case. When m_editedName is
        // not in the list, findText gives -1 and the combo box shows no selection.
        cboName->setCurrentIndex(cboName->findText(m_editedName, Qt::MatchFixedString));
        return;
    }
    LoadFTPSite();
    m_editedName = cboName->currentText();
}

void frmFTPLogin::LoadFTPSite() {
    // One document serves all the reads below, so the file is opened once per account.
    const platform::ProfileDocument file(AccountFile());
    const QString name = cboName->currentText();
    txtHostName->setText(ReadIniValue(file, name, QStringLiteral("Host")));
    txtRemotePath->setText(ReadIniValue(file, name, QStringLiteral("RemotePath")));
    txtUserName->setText(ReadIniValue(file, name, QStringLiteral("Username")));
    const QString stored = ReadIniValue(file, name, QStringLiteral("Password"));
    // A plain value is what earlier saves wrote; the next save protects it.
    txtPassword->setText(platform::isProtectedText(stored) ? platform::unprotectText(stored) : stored);
    // The account's port is the one its connection uses; an account without one keeps the box's text.
    const QString port = ReadIniValue(file, name, QStringLiteral("Port"));
    if (!port.isEmpty())
        txtPort->setText(port);
}

bool frmFTPLogin::SaveFTPSite() {
    // Having no account to write counts as success; otherwise the first selection, made while
    // m_editedName is still empty, would be refused.
    if (m_editedName.isEmpty())
        return true;
    // The account's keys go to disk together, so the file never holds half an account.
    platform::ProfileDocument file(AccountFile());
    QString error;
    // The chain stops at the first value that cannot be set, so error describes that failure and
    // is not overwritten by a later call.
    bool written = file.setValue(m_editedName, QStringLiteral("Host"), txtHostName->text().trimmed(), &error) &&
                   file.setValue(m_editedName, QStringLiteral("Port"), txtPort->text().trimmed(), &error) &&
                   file.setValue(m_editedName, QStringLiteral("RemotePath"), txtRemotePath->text().trimmed(), &error) &&
                   file.setValue(m_editedName, QStringLiteral("Username"), txtUserName->text().trimmed(), &error);
    const QString password = txtPassword->text().trimmed();
    // An emptied password box leaves stored empty, and that empty value replaces the old password.
    // If protecting fails instead, written stays true: the other four values are still committed,
    // the problem goes to the log only, and the caller sees success.
    if (written) {
        QString stored;
        QString protectError;
        if (!password.isEmpty())
            stored = platform::protectText(password, &protectError);
        if (!password.isEmpty() && stored.isEmpty()) {
            // Never store the password in plain text: the stored value stays as it was.
            WriteErrorLog(QStringLiteral("frmFTPLogin error: cannot protect the password: ") + protectError);
        } else {
            written = file.setValue(m_editedName, QStringLiteral("Password"), stored, &error);
        }
    }
    // After a failed setValue the commit is skipped, so the values already set in the document do
    // not reach the disk.
    if (written)
        written = file.commit(&error);
    if (!written) {
        WriteErrorLog(QStringLiteral("frmFTPLogin error: cannot save the account: ") + error);
        ui::msgBox(SaveFailureText(AccountFile(), error), platform::vbExclamation, windowTitle(), 0, this);
    }
    return written;
}

// Leaves txtPort alone, so a new account starts with the port last shown. After viewing an account
// on port 2121, an added one also begins with 2121.
void frmFTPLogin::ClearFTPSite() {
    for (QLineEdit* edit : {txtHostName, txtRemotePath, txtUserName, txtPassword})
        edit->clear();
}

void frmFTPLogin::cmdAdd_Click() {
    QString name = ui::inputBox(text(QStringLiteral("Msg101"), QStringLiteral("Please enter a name for this page.")),
                                windowTitle(), {}, this);
    // Asks again until the name is new to the list or the answer is empty, which gives up without
    // changing anything.
    while (!name.isEmpty() && !IsNewComboItem(cboName, name)) {
        name = ui::inputBox(
            text(QStringLiteral("Msg102"),
                 QStringLiteral("The name you have entered aready exists, please enter a different name.")),
            windowTitle(), {}, this);
    }
    if (name.isEmpty())
        return;
    {
        const QSignalBlocker blocker(cboName);
        cboName->insertItem(0, name);
    }
    // The order matters: selectAccount first saves the boxes to the previous account, so clearing
    // them earlier would wipe that account's values. The new account gets its section in the file
    // at the next save, not here.
    selectAccount(0);
    ClearFTPSite();
}

void frmFTPLogin::cmdDelete_Click() {
    if (m_editedName.isEmpty())
        return;
    try {
        // A copy is needed because m_editedName is cleared below, while the name is still used to
        // find the list entry.
        const QString name = m_editedName;
        const QString prompt =
            text(QStringLiteral("Msg103"),
                 QStringLiteral("Are you sure you want to delete the FTP site '") + name + QStringLiteral("'?"),
                 QStringList{name});
        if (ui::msgBox(prompt, platform::vbYesNo | platform::vbExclamation, windowTitle(), 0, this) != platform::vbYes)
            return;
        platform::ProfileDocument file(AccountFile());
        QString error;
        // The file is changed before the list, so a failure can return here with both still
        // showing the account.
        if (!file.removeSection(name, &error) || !file.commit(&error)) {
            // The account stays, in the file and in the list.
            WriteErrorLog(QStringLiteral("frmFTPLogine_cmdDelete_Click error: ") + error);
            ui::msgBox(SaveFailureText(AccountFile(), error), platform::vbExclamation, windowTitle(), 0, this);
            return;
        }
        // Must come before selectAccount, whose save step would otherwise write the boxes back
        // under the deleted name and bring the section back.
        m_editedName.clear();
        {
            const QSignalBlocker blocker(cboName);
            cboName->removeItem(cboName->findText(name, Qt::MatchFixedString));
        }
        // With entries left, the first one becomes the edited account. With none left,
        // m_editedName stays empty and whatever is typed afterwards is not saved.
        if (cboName->count() > 0)
            selectAccount(0);
        else
            ClearFTPSite();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmFTPLogine_cmdDelete_Click error: ") + QString::fromLocal8Bit(e.what()));
    }
}

// Fills in the client before the dialog ends, since the client reads these fields once showModal
// returns.
void frmFTPLogin::cmdConnect_Click() {
    m_client.m_sLogin = QStringLiteral("OK");
    m_client.m_sFTPHost = txtHostName->text();
    m_client.gszRemotePath = txtRemotePath->text();
    m_client.m_sFTPUserName = txtUserName->text();
    m_client.m_sFTPPassword = txtPassword->text();
    bool ok = false;
    // Text that is no number, or a number outside 1 to 65535, falls back to the client's default
    // port: "abc" clears ok, and "70000" parses but fails the range check, while " 2121 " is
    // trimmed and accepted.
    const int port = txtPort->text().trimmed().toInt(&ok);
    m_client.m_nFTPPort = ok && port > 0 && port < 65536 ? port : FTPClient::kDefaultPort;
    hideWithOk();
}

// Neither button lets other events run: a click still queued (Connect right after Cancel) is handled
// after this one has ended the dialog, so the client's answer and the dialog's end always agree.
void frmFTPLogin::cmdCancel_Click() {
    // Cancel declines the connection only; edits to the current account are still saved when the
    // dialog closes.
    m_client.m_sLogin = QStringLiteral("Cancel");
    hideWithCancel();
}

void frmFTPLogin::done(int result) {
    // However the dialog closes, the account being edited is kept.
    SaveFTPSite();
    // Runs whatever SaveFTPSite returned: a failed save shows its message but does not keep the
    // dialog open.
    ui::ResultDialog::done(result);
}

} // namespace vl
