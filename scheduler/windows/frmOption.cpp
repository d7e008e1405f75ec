#include "scheduler/windows/frmOption.h"

#include "platform/DateTime.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <optional>

namespace scheduler {

using platform::ui::make;

namespace {

// The time field as people type a time: "2:30 pm", "02:30:00 PM", "0230p", "9.15 pm". What is typed
// since the last click (or since the field took the focus) is read as one time, whatever part of the
// field the click landed on, and shown at once; digits alone typed after a click on the minutes or the
// seconds go into that part. A character that would make no time is refused. A modifier pressed alone
// (the Shift a keyboard sends before ":" or a capital) neither types nor ends the typing; other keys
// (arrows, Tab, Return, Ctrl+A) work as in any time field and end the typing.
class OptionTimeEdit : public QTimeEdit {
public:
    explicit OptionTimeEdit(QWidget* parent) : QTimeEdit(parent) { lineEdit()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != lineEdit())
            return QTimeEdit::eventFilter(watched, event);
        if (event->type() == QEvent::MouseButtonPress)
            m_typed.clear();
        if (event->type() != QEvent::MouseButtonRelease)
            return QTimeEdit::eventFilter(watched, event);
        // The click has placed the cursor by now; a drag that selected text keeps its selection.
        const bool handled = QTimeEdit::eventFilter(watched, event);
        if (!lineEdit()->hasSelectedText() && currentSection() != NoSection)
            setSelectedSection(currentSection());
        return handled;
    }

    void mousePressEvent(QMouseEvent* event) override {
        m_typed.clear();
        QTimeEdit::mousePressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override {
        m_typed.clear();
        QTimeEdit::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        const bool printable =
            text.size() == 1 && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (event->key() == Qt::Key_Backspace && !m_typed.isEmpty()) {
            m_typed.chop(1);
            if (const std::optional<QTime> shown = readTyped(m_typed))
                setTime(*shown);
            event->accept();
            return;
        }
        if (!printable) {
            if (!isModifierKey(event->key()))
                m_typed.clear();
            QTimeEdit::keyPressEvent(event);
            return;
        }
        if (m_typed.isEmpty())
            m_part = currentSection();
        if (const std::optional<QTime> shown = readTyped(m_typed + text)) {
            m_typed += text;
            setTime(*shown);
        }
        event->accept();
    }

private:
    static bool isModifierKey(int key) {
        switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
        }
    }

    std::optional<QTime> readTyped(const QString& typed) const {
        static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
        if ((m_part == MinuteSection || m_part == SecondSection) && digits.match(typed).hasMatch()) {
            const int value = typed.toInt();
            if (value > 59)
                return std::nullopt;
            const QTime shown = time();
            return m_part == MinuteSection ? QTime(shown.hour(), value, shown.second())
                                           : QTime(shown.hour(), shown.minute(), value);
        }
        static const QRegularExpression whole(
            QStringLiteral("^\\s*(\\d{1,2})(?:[:. ]*(\\d{1,2}))?(?:[:. ]*(\\d{1,2}))?[:. ]*(?:([ap])m?)?$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = whole.match(typed);
        if (!match.hasMatch())
            return std::nullopt;
        int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        const int second = match.captured(3).toInt();
        const QString half = match.captured(4).toLower();
        if (!half.isEmpty()) {
            if (hour > 12)
                return std::nullopt;
            hour = hour % 12 + (half == u'p' ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        return QTime(hour, minute, second);
    }

    QString m_typed;            // typed since the last click or focus
    Section m_part = NoSection; // the part the typing began in
};

} // namespace

frmOption::frmOption(QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("Option"));

    chkShowSubmit = make<QCheckBox>(this, QStringLiteral("chkShowSubmit"),
                                    QStringLiteral("Show Submit screen when submission starts"));
    chkStartTime = make<QCheckBox>(this, QStringLiteral("chkStartTime"), QStringLiteral("Start Scheduler at"));
    DTPickerScheduler = make<OptionTimeEdit>(this, QStringLiteral("DTPickerScheduler"));
    DTPickerScheduler->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    DTPickerScheduler->setTime(QTime(0, 0));
    DTPickerScheduler->setEnabled(false);
    auto* lblEachDay = make<QLabel>(this, QStringLiteral("lblEachDay"), QStringLiteral("each day"));
    cmdOK = platform::ui::button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = platform::ui::button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cacel"));
    cmdOK->setDefault(true);
    setCancelButton(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmOption::cmdOK_Click);
    connect(chkStartTime, &QCheckBox::toggled, DTPickerScheduler, &QWidget::setEnabled);

    auto* time = new QHBoxLayout;
    time->addWidget(chkStartTime);
    time->addWidget(DTPickerScheduler);
    time->addWidget(lblEachDay);
    time->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkShowSubmit);
    layout->addLayout(time);
    layout->addSpacing(6);
    layout->addWidget(platform::ui::rule(this, QStringLiteral("Line1")));
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

void frmOption::setObject(clsOption* option) {
    m_object = option;
    if (!option)
        return;
    chkShowSubmit->setChecked(option->ScreenShow != 0);
    chkStartTime->setChecked(option->SpecifySchedulerTime != 0);
    if (chkStartTime->isChecked())
        if (const std::optional<QDateTime> time = platform::CDate(option->SchedulerTime))
            DTPickerScheduler->setTime(time->time());
    DTPickerScheduler->setEnabled(chkStartTime->isChecked());
}

// The picker's time is stored whatever the box says: confirmed unticked it is midnight, from which
// checks may run at any hour.
void frmOption::cmdOK_Click() {
    if (!m_object)
        return;
    // A part still being typed ("1" of an hour that could become 10) counts as typed.
    DTPickerScheduler->interpretText();
    m_object->ScreenShow = chkShowSubmit->isChecked() ? 1 : 0;
    m_object->SpecifySchedulerTime = chkStartTime->isChecked() ? 1 : 0;
    m_object->SchedulerTime = FormatSchedulerTime(DTPickerScheduler->time());
    // Options that could not be stored would be lost at the next start: the dialog stays open with them.
    QString error;
    if (!SaveOption(*m_object, &error)) {
        platform::ui::msgBox(QStringLiteral("The options could not be saved: ") + error, platform::vbExclamation,
                             windowTitle(), 0, this);
        return;
    }
    hideWithOk();
}

} // namespace scheduler
