#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quilk {

// The maker's web site; the About box and Help append their queries to it.
inline constexpr char kMakerSite[] = "https://www.tresswick.com/quillet/";
// The longest master password and site name the boxes take.
inline constexpr int kMaxInputLength = 32767;
// The settings, under HKEY_CURRENT_USER.
inline constexpr char kSettingsKey[] = "\\Software\\Quillock\\";

// "Tresswick Quillet": the master password, the site name and the derived password with five options.
// One per loaded library (the browser button keeps it between clicks). The master password lives in
// txtMasterPassword alone: it is never written anywhere.
class TMainForm : public QDialog {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    // The derivation: reads the master password, the site name and the wanted length; writes the result,
    // the OK button's state, the site name without a leading "*0*" and the wanted length brought into range.
    void Scramble();

    // The password length the current page allows, carried with the result box: 0 until the first click.
    int wantedLength() const { return m_wantedLength; }
    void setWantedLength(int length) { m_wantedLength = length; }

    void ReadRegistry();
    void WriteRegistry();

    QLabel* lPassword;
    QLabel* lTarget;
    QLabel* Label1;
    QLineEdit* txtMasterPassword;
    QLineEdit* txtTarget;
    QLineEdit* txtScrambledPassword;
    QCheckBox* cbHideMaster;
    QCheckBox* cbHideScrambled;
    QCheckBox* cbAutoFill;
    QCheckBox* cbCopyToClipboard;
    QCheckBox* cbRememberMaster;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnAbout;
    QPushButton* btnHelp;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormActivate();
    void applyMasks();
    void btnOKClick();
    void btnCancelClick();
    void btnAboutClick();
    void btnHelpClick();
    // Empties the master password without deriving again: the result shown stays for the click.
    void forgetMaster();

    int m_wantedLength = 0;
};

} // namespace quilk
