#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace scheduler {

// "About Orvel Submission Scheduler": the program's title and version. Its owner shows it modally;
// OK closes it.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblVersion;
    QPushButton* cmdOK;
};

} // namespace scheduler
