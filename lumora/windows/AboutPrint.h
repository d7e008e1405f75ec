#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QPrintDialog;
class QPrinter;
class QPushButton;
class QTimer;

namespace lumora {

class MainWindow;

// The About box: the picture, three centred lines (the last a link to the web site) and a strip of
// credits that pauses for about four seconds, then moves up one pixel every 100 ms and repeats.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 411;
    static constexpr int kClientHeight = 360;
    static constexpr int kPictureHeight = 142;
    static constexpr int kStripTop = 148;
    static constexpr int kStripHeight = 75;
    static constexpr int kLineHeight = 15;
    static constexpr int kCycle = 885; // ticks until the credits repeat
    static constexpr int kPauseTicks = 40;

    explicit AboutDialog(MainWindow& window);

    static const QStringList& credits();
    static QString noticeLine();
    static QString contactLine();
    static QString webSite();

    // Test seams.
    QPushButton* cmdOK() const { return m_cmdOK; }
    QTimer* timer() const { return m_timer; }
    int counter() const { return m_counter; }
    bool paused() const { return m_paused; }
    bool linkHovered() const { return m_linkHovered; }
    // The credits lines the strip shows now, top first, with the y of the first one.
    QStringList visibleCredits(int* firstY = nullptr) const;
    // Whether a client point lies on the web-site line.
    bool inLink(const QPoint& point) const;
    // One timer tick: the credits advance.
    void tick();
    void cmdOK_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    QPushButton* m_cmdOK = nullptr;
    QTimer* m_timer = nullptr;
    int m_counter = 0;
    bool m_paused = true;
    bool m_linkHovered = false;
};

// The picture at the top of the About box.
QImage About_Picture();

// The printer settings chosen in the print set-up; they stay for the run.
QPrinter& PrintSetup_Printer();
// Tests answer the print set-up dialog: the function gets the dialog and returns its result.
void PrintSetup_SetTestAnswer(std::function<int(QPrintDialog&)> answer);
// The text printShownEmail prints for the shown email: its header lines, a blank line and the body.
QString Print_EmailText(MainWindow& window);

} // namespace lumora
