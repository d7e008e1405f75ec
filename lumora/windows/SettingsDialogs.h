#pragma once

#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace lumora {

class MainWindow;

// "Connection settings" on pair `pairIndex` of `pairs`, centred on `window` and owned by the modal dialog
// open over it, if any: 1 after OK, 0 otherwise (also for a pair that is not there).
int editServerPair(ServerPairList& pairs, int pairIndex, QWidget* window);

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
    UserSettingsDialog(UserSettings& user, const ServerPairList& pairs, const QString& accountName,
                       const QString& programFolder, QWidget* parent);

    QLineEdit* fullNameEdit() const { return m_fullName; }
    QLineEdit* addressEdit() const { return m_address; }
    QComboBox* pairCombo() const { return m_pairCombo; }
    QLineEdit* junkThresholdEdit() const { return m_junkThreshold; }
    QComboBox* junkDeletionCombo() const { return m_junkDeletion; }
    QCheckBox* executablesCheck() const { return m_executables; }
    QPlainTextEdit* signatureEdit() const { return m_signature; }

    void cmdOK_Click();

private:
    UserSettings& m_user;
    const ServerPairList& m_pairs;
    QString m_programFolder;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_address = nullptr;
    QComboBox* m_pairCombo = nullptr;
    QLineEdit* m_junkThreshold = nullptr;
    QComboBox* m_junkDeletion = nullptr;
    QCheckBox* m_executables = nullptr;
    QPlainTextEdit* m_signature = nullptr;
};

// "Signature" of the active account; OK writes UserSettings.dat.
class SignatureDialog : public QDialog {
    Q_OBJECT
public:
    SignatureDialog(UserSettings& user, const QString& accountName, const QString& programFolder, QWidget* parent);

    QPlainTextEdit* signatureEdit() const { return m_signature; }
    void cmdOK_Click();

private:
    UserSettings& m_user;
    QString m_programFolder;
    QPlainTextEdit* m_signature = nullptr;
};

// "General Settings": the program-wide options; OK writes GeneralSettings.dat and has the windows apply the
// tray icon, the editor's font size and wrap column and the flag pictures at once.
class GeneralSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // What OK has the windows do.
    struct Apply {
        // The tray option as chosen, on every OK (before the file is written).
        std::function<void(bool minimizeToTray)> trayOption;
        // The settings written: the editor's fonts and layout and the icons' pictures follow.
        std::function<void()> written;
    };

    GeneralSettingsDialog(GeneralSettings& general, const QString& programFolder, Apply apply, QWidget* parent);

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
    GeneralSettings& m_general;
    QString m_programFolder;
    Apply m_apply;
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

// What the main window does on the General Settings' OK: its tray icon, its editor's fonts and layout,
// the icons' pictures.
GeneralSettingsDialog::Apply generalSettingsApply(MainWindow& window);

} // namespace lumora
