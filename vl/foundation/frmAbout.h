#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vl {

// "About Orvel Submission": the program's version and its dealer. Shown with exec() by its owner; OK
// closes it and the owner deletes it.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    // The version as the window shows it: major.minor.revision, the revision with at least two digits.
    static QString VersionNumber(int major, int minor, int revision);

private:
    QLabel* m_lblVersion;
    QLabel* m_lblWindows;
    QLabel* m_lblDealer;
    QPushButton* m_btnOk;
};

} // namespace vl
