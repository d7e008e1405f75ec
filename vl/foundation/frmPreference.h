#pragma once

#include "platform/ui/Forms.h"
#include "vl/foundation/clsLanguage.h"

#include <QMap>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QResizeEvent;
class QShowEvent;

namespace platform::ui {
class TabbedDialog;
}

// The modal preferences dialog. Loading it replaces g_oPreference by a fresh instance read from the
// registry and shows its values; OK checks the input, copies it into g_oPreference, saves it and hides
// the dialog; Cancel and the close box hide it without storing. Its openers read the result from
// g_oPreference and delete the dialog. It has no public members beyond showing it: tests and the
// language walk reach its controls by their object names.
class frmPreference : public platform::ui::ResultDialog {
public:
    explicit frmPreference(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Resize();
    void optProxy_Click(int Index);
    void chkSMTPAuth_Click();
    void cmdHelp_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Shows a critical message of the dialog, then tab `tab` with the focus on `focusTo`.
    void rejectInput(const QString& message, int tab, QWidget* focusTo);
    // The dialog's texts in the chosen language.
    const LanguageSection message{QStringLiteral("frmPreference")};

    QString m_sMsgTitle;

    platform::ui::TabbedDialog* sstPreference = nullptr;
    QMap<int, QGroupBox*> frePreference;
    QLabel* Label2 = nullptr;
    QMap<int, QRadioButton*> optProxy;
    QLineEdit* txtProxy = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* txtPort = nullptr;
    QLabel* lblAuth = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* txtHTTPUsername = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtHTTPPassword = nullptr;

    QLabel* lblSMTP = nullptr;
    QLabel* lblOutServer = nullptr;
    QLineEdit* txtMailServer = nullptr;
    QLabel* lblSMTPPort = nullptr;
    QLineEdit* txtSMTPPort = nullptr;
    QCheckBox* chkSMTPAuth = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtSMTPUsername = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* txtSMTPPassword = nullptr;

    QLabel* lblReportByDesc = nullptr;
    QGroupBox* fraReportby = nullptr;
    QLineEdit* txtReporterName = nullptr;
    QLineEdit* txtCompanyName = nullptr;
    QLineEdit* txtReporterEmail = nullptr;
    QLineEdit* txtReporterWeb = nullptr;
    QGroupBox* fraLogo = nullptr;
    QLineEdit* txtLogoURL = nullptr;
    QMap<int, QCheckBox*> chkLogoPosition;

    QLabel* lblConnection = nullptr;
    QLineEdit* txtConnections = nullptr;
    QLabel* lblNumConnection = nullptr;
    QLabel* lblTimeOut = nullptr;
    QLineEdit* txtTimeOut = nullptr;
    QLabel* lblSeconds = nullptr;
    QCheckBox* chkUpdateEngineData = nullptr;
    QCheckBox* chkKeepProfileField = nullptr;
    QCheckBox* chkSchedulerStartUp = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtHTTPAgent = nullptr;

    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
