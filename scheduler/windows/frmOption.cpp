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
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace scheduler {

using platform::ui::make;

namespace {

// The time field as people type a time: "2:30 pm", "02:30:00 PM", "0230p". The field moves to the next
// part by itself once a part is full, so the separator typed after it is already behind it and is
// skipped rather than taken as one more step; "a" or "p" sets the half of the day from any part.
// A digit goes into a whole part, never beside the digits a part holds already (the field would refuse
// "2" before "12" and keep the old hour): a click chooses the part under it, and a digit typed over
// several parts (after Ctrl+A) or over AM/PM starts at the hour.
class OptionTimeEdit : public QTimeEdit {
public:
    explicit OptionTimeEdit(QWidget* parent) : QTimeEdit(parent) { lineEdit()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != lineEdit() || event->type() != QEvent::MouseButtonRelease)
            return QTimeEdit::eventFilter(watched, event);
        // The click has placed the cursor by now; a drag that selected text keeps its selection.
        const bool handled = QTimeEdit::eventFilter(watched, event);
        if (!lineEdit()->hasSelectedText() && currentSection() != NoSection)
            setSelectedSection(currentSection());
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override {
        const QString typed = event->text();
        if (typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QChar c = typed.at(0);
            const QString text = lineEdit()->text();
            const int at = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
            if ((c == u':' || c == u' ' || c == u'.') && at > 0 && at <= text.size() && text.at(at - 1) == c) {
                event->accept();
                return;
            }
            if (c.isDigit()) {
                const QString selected = lineEdit()->selectedText();
                const bool severalParts =
                    std::any_of(selected.begin(), selected.end(), [](QChar s) { return !s.isDigit(); });
                if (severalParts || currentSection() == AmPmSection)
                    setSelectedSection(HourSection);
            }
            const QChar letter = c.toLower();
            if (currentSection() != AmPmSection && (letter == u'a' || letter == u'p' || letter == u'm')) {
                if (letter != u'm') {
                    const QTime shown = time();
                    setTime(QTime(shown.hour() % 12 + (letter == u'p' ? 12 : 0), shown.minute(), shown.second()));
                }
                event->accept();
                return;
            }
        }
        QTimeEdit::keyPressEvent(event);
    }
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
