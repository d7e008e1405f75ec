#pragma once

#include <QPointF>
#include <QWidget>

class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vl {

// A small borderless pop-up, always on top, showing a page's title, keywords and description under the
// header "Meta Tag For : " and the page's address. It is dragged by its header or background, opens
// its help with the help picture and closes (and deletes itself) with the close picture. It stores
// nothing; several can be open at once, each independent of the window that opened it.
//
// Making one places and shows it at once: at the lower left corner of `mainWindow`, or of the
// top-level widget named "frmMain" when none is given; with neither, where the system puts it. The
// opener then sets lblHeader, txtSiteTitle, txtKeywords and txtDescription.
class frmShowMetaTag : public QWidget {
public:
    explicit frmShowMetaTag(QWidget* mainWindow = nullptr);

    QFrame* Frame1;
    QLabel* lblHeader;
    QLabel* imgStpes7; // the help picture, element 7 of the picture array "imgStpes"
    QLabel* Image1;    // the close picture
    QLabel* lblTitle;
    QLineEdit* txtSiteTitle;
    QLabel* lblKeywords;
    QPlainTextEdit* txtKeywords;
    QLabel* lblDescription;
    QPlainTextEdit* txtDescription;
    QPushButton* cmdHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load(QWidget* mainWindow);
    void cmdHelp_Click();

    QPointF m_pressPosition;
    bool m_bDragging = false;
};

} // namespace vl
