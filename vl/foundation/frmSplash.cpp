#include "vl/foundation/frmSplash.h"

#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"

#include "platform/EventLoop.h"
#include "platform/ui/Build.h"
#include "platform/ui/Forms.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace vl {

using platform::ui::make;

namespace {

// The splash picture, drawn here so that the program needs no picture file of its own.
QPixmap splashPicture() {
    QPixmap picture(420, 240);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, picture.height());
    gradient.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
    gradient.setColorAt(1, QColor(0x4A, 0x7D, 0xB8));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromLatin1(kAppTitle));
    painter.setPen(QColor(255, 255, 255, 160));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

} // namespace

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_imgSplash = make<QLabel>(this, "imgSplash");
    m_imgSplash->setPixmap(splashPicture());
    m_imgSplash->adjustSize();
    setFixedSize(m_imgSplash->size());

    m_timer1 = make<QTimer>(this, "Timer1");
    m_timer1->setInterval(kTimerInterval);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    g_oLanguage().LoadRes(this);
    CenterForm(this);
    m_timer1->start();
}

void frmSplash::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Let the first showing be drawn at once: start-up keeps the event loop busy for a while after it.
    if (visible && !m_drawn) {
        m_drawn = true;
        platform::doEvents();
    }
}

void frmSplash::Timer1_Timer() {
    // A start-up that outlasts the timer loses its splash window early.
    platform::setMousePointer(platform::vbDefault);
    close();
}

} // namespace vl
