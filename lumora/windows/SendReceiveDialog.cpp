/*
 * Offers sending, receiving or both, and turns the choice into a command for the main window. The
 * three choice buttons meet in start(), which posts CMD_SEND_RECEIVE with an origin naming the
 * direction and then closes the dialog. No session is run from here. OK closes the dialog without
 * posting, and Esc ends it through QDialog's own reject.
 */
#include "lumora/windows/SendReceiveDialog.h"

#include "lumora/windows/Commands.h"
#include "lumora/windows/MainWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

SendReceiveDialog::SendReceiveDialog(MainWindow& window) : QDialog(&window), m_window(window) {
    setObjectName(QStringLiteral("SendReceive"));
    setWindowTitle(QStringLiteral("Send and receive emails"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // Builds one framed choice and returns its button, so that the constructor can keep and
    // connect it. The object names all derive from the button's: "cmdSend" gives "cmdSendFrame"
    // and "cmdSendText".
    const auto addGroup = [this, layout](const QString& title, const QString& text, const QString& caption,
                                         const QString& name) {
        auto* group = new QGroupBox(title);
        group->setObjectName(name + QStringLiteral("Frame"));
        auto* row = new QHBoxLayout(group);
        auto* label = new QLabel(text);
        label->setObjectName(name + QStringLiteral("Text"));
        label->setWordWrap(true);
        label->setMinimumWidth(300);
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        // The stretch of 1 gives spare width to the text, while the button keeps its natural size.
        row->addWidget(label, 1);
        row->addWidget(button);
        layout->addWidget(group);
        return button;
    };
    m_send =
        addGroup(QStringLiteral("Just send"),
                 QStringLiteral("Send out all queued emails but don't bother to check for any new incoming emails"),
                 QStringLiteral("Send"), QStringLiteral("cmdSend"));
    m_receive =
        addGroup(QStringLiteral("Just receive"),
                 QStringLiteral(
                     "Download all the emails waiting for me at my POP3 server, but don't send out any queued emails"),
                 QStringLiteral("Receive"), QStringLiteral("cmdReceive"));
    m_sendReceive =
        addGroup(QStringLiteral("Send and receive"),
                 QStringLiteral("Send all queued emails and download all emails waiting for me at my POP3 server"),
                 QStringLiteral("Send and receive"), QStringLiteral("cmdSendReceive"));
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    // The default is the one button here that starts no session.
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(m_send, &QPushButton::clicked, this, &SendReceiveDialog::cmdSend_Click);
    connect(m_receive, &QPushButton::clicked, this, &SendReceiveDialog::cmdReceive_Click);
    connect(m_sendReceive, &QPushButton::clicked, this, &SendReceiveDialog::cmdSendReceive_Click);
    connect(m_ok, &QPushButton::clicked, this, &SendReceiveDialog::cmdOK_Click);
    adjustSize();
    centreOnOwner(*this, &window);
}

int SendReceiveDialog::run(MainWindow& window) {
    SendReceiveDialog dialog(window);
    return dialog.exec();
}

void SendReceiveDialog::start(int origin) {
    // Posted: the sessions start once the dialog has gone.
    m_window.postCommand(CMD_SEND_RECEIVE, origin);
    // The origin travels with the posted command, so the result says only that the dialog was not
    // cancelled, not which button was used.
    done(1);
}

void SendReceiveDialog::cmdSend_Click() {
    start(ORIGIN_SEND_ONLY);
}

void SendReceiveDialog::cmdReceive_Click() {
    start(ORIGIN_RECEIVE_ONLY);
}

void SendReceiveDialog::cmdSendReceive_Click() {
    start(ORIGIN_USER_BOTH);
}

// Gives the same 1 as the three choices, so a caller of run() can't tell from the result whether a
// session was asked for.
void SendReceiveDialog::cmdOK_Click() {
    done(1);
}

} // namespace lumora
