#pragma once

#include <QDialog>

class QPushButton;

namespace lumora {

class MainWindow;

// "Send and receive emails": just send, just receive, or both; each button starts the sessions through the
// main window's command and closes the dialog.
class SendReceiveDialog : public QDialog {
    Q_OBJECT
public:
    explicit SendReceiveDialog(MainWindow& window);

    // 1 after OK or one of the three buttons, 0 after Cancel (Esc, the close box).
    static int run(MainWindow& window);

    QPushButton* sendButton() const { return m_send; }
    QPushButton* receiveButton() const { return m_receive; }
    QPushButton* sendReceiveButton() const { return m_sendReceive; }
    QPushButton* okButton() const { return m_ok; }

    void cmdSend_Click();
    void cmdReceive_Click();
    void cmdSendReceive_Click();
    void cmdOK_Click();

private:
    void start(int origin);

    MainWindow& m_window;
    QPushButton* m_send = nullptr;
    QPushButton* m_receive = nullptr;
    QPushButton* m_sendReceive = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace lumora
