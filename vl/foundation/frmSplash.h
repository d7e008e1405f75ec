#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace vl {

// The window shown while the program starts: the splash picture alone, without frame or title bar and
// not in the task bar. It deletes itself when closed; Main and the main window close it when start-up
// ends (hold it in a QPointer: its timer may have closed it first).
class frmSplash : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTimerInterval = 50000; // ms

    explicit frmSplash(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

private:
    void Timer1_Timer();

    QLabel* m_imgSplash;
    QTimer* m_timer1;
    bool m_drawn = false;
};

} // namespace vl
