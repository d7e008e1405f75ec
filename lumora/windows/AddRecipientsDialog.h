#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumora {

class MailClient;
class MainWindow;

// "Add an email address to the To: list": an address list typed in (comma-separated, names quoted as
// they need) becomes recipients of the email being written.
class AddRecipientsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxText = 255;

    // On the client's shown email, its selected icon and the address book.
    AddRecipientsDialog(MailClient& client, QWidget* parent);

    // 1 after OK, 0 after Cancel.
    static int run(MainWindow& window);

    QLineEdit* addressEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // "OK": every entry of the address list is added (once) to the shown email; its selected icon follows.
    // An entry that is no address gives a box, and the dialog stays open with nothing added.
    void cmdOK_Click();

private:
    MailClient& m_client;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace lumora
