#pragma once

#include "platform/ui/Forms.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vl {

class FTPClient;

// "FTP Site Login": keeps the FTP accounts in "FTP.dat" in the program folder (one section per account
// with Host, Port, RemotePath, Username and the protected Password) and hands the chosen one to the
// client on Connect. The client reads m_sLogin after showModal(): "OK" for Connect, else "Cancel".
// The account being edited is saved whenever another is chosen and when the dialog closes.
class frmFTPLogin : public platform::ui::ResultDialog {
    Q_OBJECT
public:
    explicit frmFTPLogin(FTPClient& client, QWidget* parent = nullptr);

    static QString AccountFile();

    QComboBox* cboName;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QLineEdit* txtHostName;
    QLineEdit* txtPort;
    QLineEdit* txtRemotePath;
    QCheckBox* chkPassive;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdConnect;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The account being edited ("" when none).
    QString editedName() const { return m_editedName; }

    // Writes the account being edited; a failure is said in a box naming FTP.dat and the reason, and
    // gives false with the boxes keeping what was typed.
    bool SaveFTPSite();
    void LoadFTPSite();
    void ClearFTPSite();

    void cboName_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdConnect_Click();
    void cmdCancel_Click();

protected:
    void done(int result) override;

private:
    void selectAccount(int index);

    FTPClient& m_client;
    QString m_editedName;
};

} // namespace vl
