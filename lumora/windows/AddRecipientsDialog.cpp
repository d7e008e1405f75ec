#include "lumora/windows/AddRecipientsDialog.h"

#include "lumora/engine/Mailbox.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/windows/Commands.h"
#include "lumora/windows/MainWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

AddRecipientsDialog::AddRecipientsDialog(MainWindow& window) : QDialog(&window), m_window(window) {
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
    centreOnOwner(*this, &window);
}

int AddRecipientsDialog::run(MainWindow& window) {
    AddRecipientsDialog dialog(window);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void AddRecipientsDialog::cmdOK_Click() {
    // Names and addresses end up in header lines: a control character there would end or split one.
    QString text = m_edit->text().left(kMaxText);
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    Email* email = m_window.shownEmail();
    Mailbox* box = m_window.mailbox();
    if (email && box) {
        MailboxIcon spare;
        MailboxIcon& icon =
            box->selected >= 0 && box->selected < box->count() ? box->icons[std::size_t(box->selected)] : spare;
        Email_AddRecipientsFromText(*email, icon, text, m_window.addressBook(), &m_window.generalSettings());
    }
    accept();
}

} // namespace lumora
