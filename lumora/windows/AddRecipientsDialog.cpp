/*
 * Shows a modal box that takes a typed list of addresses and adds them to the email being written.
 * The constructor builds the controls, and run() shows them and turns the outcome into 1 or 0. OK
 * works in two passes: it parses the list and checks each address first, and hands the text to the
 * engine after that, so a bad entry leaves the email as it was.
 */
#include "lumora/windows/AddRecipientsDialog.h"

#include "lumora/engine/AddressList.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/windows/Commands.h"
#include "lumora/windows/MainWindow.h"

#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

AddRecipientsDialog::AddRecipientsDialog(MailClient& client, QWidget* parent) : QDialog(parent), m_client(client) {
    setObjectName(QStringLiteral("AddRecipients"));
    setWindowTitle(QStringLiteral("Add an email address to the To: list"));
    setModal(true);

    auto* text = new QLabel(QStringLiteral(
        "Enter email addresses of people you want to send this message to. Separate multiple email addresses "
        "with commas."));
    text->setObjectName(QStringLiteral("labelText"));
    text->setWordWrap(true);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("edit1045"));
    // Counts QChars, not bytes; cmdOK_Click cuts the text with the same constant.
    m_edit->setMaxLength(kMaxText);
    m_edit->setMinimumWidth(360);
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_ok, &QPushButton::clicked, this, &AddRecipientsDialog::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    adjustSize();
    centreOnOwner(*this, parent);
}

int AddRecipientsDialog::run(MainWindow& window) {
    AddRecipientsDialog dialog(window.client(), &window);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void AddRecipientsDialog::cmdOK_Click() {
    // Names and addresses end up in header lines: a control character there would end or split one.
    QString text = m_edit->text().left(kMaxText);
    // One character is swapped for one space, so the length stays within kMaxText; a tab between
    // two names becomes a space too.
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    // An entry that is no address is said at once, while the text can still be mended; nothing is added.
    for (const MailAddress& entry : AddressList_Parse(text))
        if (!Address_IsSendable(entry.address)) {
            platform::ui::msgBox(QStringLiteral("This isn't an email address:\n\n       %1\n\nAn address looks like "
                                                "name@example.org; a name goes before it, as in\n\"Doe, Jane\" "
                                                "<jane@example.org>. Separate addresses with commas.")
                                     .arg(entry.address),
                                 platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Lumora Email"), 0, this);
            m_edit->setFocus();
            return;
        }
    // Both an email and a mailbox are needed to add anything; without them OK still closes the box
    // with Accepted.
    Email* email = m_client.shownEmail();
    Mailbox* box = m_client.mailbox();
    if (email && box) {
        // The engine call takes an icon by reference. When no icon is selected, or the selection
        // lies outside the list, this local one is passed and dropped at the end of the block.
        MailboxIcon spare;
        MailboxIcon& icon =
            box->selected >= 0 && box->selected < box->count() ? box->icons[std::size_t(box->selected)] : spare;
        Email_AddRecipientsFromText(*email, icon, text, m_client.addressBook(), &m_client.generalSettings());
    }
    accept();
}

} // namespace lumora
