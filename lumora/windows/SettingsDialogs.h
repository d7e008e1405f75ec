#pragma once

#include "lumora/engine/Servers.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace lumora {

class MainWindow;

// "Connection settings": edits one server pair in place. OK checks the input and copies it into the pair;
// the caller writes Servers.dat. The password is kept as typed (blanks may belong to it).
class ConnectionSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionSettingsDialog(ServerPair& pair, QWidget* owner);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* pop3Edit() const { return m_pop3; }
    QLineEdit* smtpEdit() const { return m_smtp; }
    QLineEdit* userNameEdit() const { return m_userName; }
    QLineEdit* passwordEdit() const { return m_password; }
    QCheckBox* authenticationCheck() const { return m_authentication; }
    QCheckBox* leaveOnServerCheck() const { return m_leaveOnServer; }
    QLineEdit* timeoutEdit() const { return m_timeout; }
    QLineEdit* sizeLimitEdit() const { return m_sizeLimit; }

    // "OK": refuses incomplete input with a message and stays open; otherwise the pair takes the values.
    void cmdOK_Click();

private:
    ServerPair& m_pair;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_pop3 = nullptr;
    QLineEdit* m_smtp = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_authentication = nullptr;
    QCheckBox* m_leaveOnServer = nullptr;
    QLineEdit* m_timeout = nullptr;
    QLineEdit* m_sizeLimit = nullptr;
};

// "User settings" of the active account: the user's name and address, the server pair, the junk options
// and the signature; OK writes UserSettings.dat. A child account's junk options are shown but fixed.
class UserSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit UserSettingsDialog(MainWindow& window);

    QLineEdit* fullNameEdit() const { return m_fullName; }
    QLineEdit* addressEdit() const { return m_address; }
    QComboBox* pairCombo() const { return m_pairs; }
    QLineEdit* junkThresholdEdit() const { return m_junkThreshold; }
    QComboBox* junkDeletionCombo() const { return m_junkDeletion; }
    QCheckBox* executablesCheck() const { return m_executables; }
    QPlainTextEdit* signatureEdit() const { return m_signature; }

    void cmdOK_Click();

private:
    MainWindow& m_window;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_address = nullptr;
    QComboBox* m_pairs = nullptr;
    QLineEdit* m_junkThreshold = nullptr;
    QComboBox* m_junkDeletion = nullptr;
    QCheckBox* m_executables = nullptr;
    QPlainTextEdit* m_signature = nullptr;
};

// "Signature" of the active account; OK writes UserSettings.dat.
class SignatureDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignatureDialog(MainWindow& window);

    QPlainTextEdit* signatureEdit() const { return m_signature; }
    void cmdOK_Click();

private:
    MainWindow& m_window;
    QPlainTextEdit* m_signature = nullptr;
};

// "General Settings": the program-wide options; OK writes GeneralSettings.dat and applies the tray icon,
// the editor's font size and wrap column and the flag pictures at once.
class GeneralSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit GeneralSettingsDialog(MainWindow& window);

    QCheckBox* chooseAccountCheck() const { return m_chooseAccount; }
    QCheckBox* startupCheck() const { return m_startupCheck; }
    QCheckBox* trayCheck() const { return m_tray; }
    QLineEdit* minutesEdit() const { return m_minutes; }
    QCheckBox* sendImmediatelyCheck() const { return m_sendImmediately; }
    QCheckBox* soundsCheck() const { return m_sounds; }
    QCheckBox* flagsCheck() const { return m_flags; }
    QCheckBox* clock24Check() const { return m_clock24; }
    QCheckBox* underlineCheck() const { return m_underline; }
    QCheckBox* warningSoundCheck() const { return m_warningSound; }
    QComboBox* fontSizeCombo() const { return m_fontSize; }
    QLineEdit* wrapEdit() const { return m_wrap; }

    void cmdOK_Click();

private:
    MainWindow& m_window;
    QCheckBox* m_chooseAccount = nullptr;
    QCheckBox* m_startupCheck = nullptr;
    QCheckBox* m_tray = nullptr;
    QLineEdit* m_minutes = nullptr;
    QCheckBox* m_sendImmediately = nullptr;
    QCheckBox* m_sounds = nullptr;
    QCheckBox* m_flags = nullptr;
    QCheckBox* m_clock24 = nullptr;
    QCheckBox* m_underline = nullptr;
    QCheckBox* m_warningSound = nullptr;
    QComboBox* m_fontSize = nullptr;
    QLineEdit* m_wrap = nullptr;
};

} // namespace lumora
