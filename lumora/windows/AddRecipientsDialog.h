#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumora {

class MainWindow;

// "Add an email address to the To: list": comma-separated addresses typed in become recipients of the
// email being written.
class AddRecipientsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxText = 255;

    explicit AddRecipientsDialog(MainWindow& window);

    // 1 after OK, 0 after Cancel.
    static int run(MainWindow& window);

    QLineEdit* addressEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // "OK": every piece with an address is added (once) to the shown email; its selected icon follows.
    void cmdOK_Click();

private:
    MainWindow& m_window;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace lumora
