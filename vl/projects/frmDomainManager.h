#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class ListView;
}

namespace vl {

// "Domain Manager": the user's own domains, kept in "vlsysdmf.dmc" in the Windows folder (section
// "Domain": "Last" = n, keys "1" to n in list order). The list is read when the window is made and
// written back whole when it closes, by Close, the close box or Esc alike.
//
// Opening: create it, call SetAddMode, show it modally; the result is the file.
class frmDomainManager : public QDialog {
public:
    explicit frmDomainManager(QWidget* parent = nullptr);

    // Readies the window for adding by typing and gives it its outer height.
    void SetAddMode();

    // The domain list file in the Windows folder.
    static QString DomainFile();

    QLabel* lblTitle;
    QPushButton* cmdHelp;
    QLabel* lblDomainsInUsed;
    QLabel* lblUsedDomainsText;
    platform::ui::ListView* lvwUsedDomains;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;
    QLabel* lblADD;
    QLabel* lblAddDomain;
    QLineEdit* txtDomain;
    QPushButton* cmdTextAdd;

protected:
    // Every way of closing ends here: the list is written before the window goes.
    void done(int result) override;

private:
    void Form_Load();
    void LoadDomainFile();
    void SaveDomainFile();
    void cmdTextAdd_Click();
    void cmdDelete_Click();
    void cmdHelp_Click();

    QFrame* m_ruleUsed;
    int m_iIntroShift = 0; // twips that the controls below the intro moved down to make room for it
    void FitIntro();
    void FitUsedList();
    QFrame* m_ruleAdd;
    // Set when the file could not be read whole: closing then leaves it as it stands rather than
    // replace it by the part that was read.
    bool m_bKeepFile = false;
};

} // namespace vl
