#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quilk {

// "About Tresswick Quillet...": version and build, and a button that opens the maker's web site.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* lTarget;
    QLabel* lVersion;
    QLabel* lNotice;
    QLabel* lInvitation;
    QPushButton* btnOK;
    QPushButton* bWebsite;
    // Set when the web site was opened from the box.
    int websiteFlag = 0;

private:
    void bWebsiteClick();
};

// Colour, label style and masks shared by the two windows.
void paintQuilletBackground(QWidget* window);
void styleQuilletLabel(QWidget* label);

} // namespace quilk
