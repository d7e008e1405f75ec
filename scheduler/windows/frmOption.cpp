#include "scheduler/windows/frmOption.h"

#include "platform/DateTime.h"
#include "platform/ui/Build.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace scheduler {

using platform::ui::make;

frmOption::frmOption(QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("Option"));

    chkShowSubmit = make<QCheckBox>(this, QStringLiteral("chkShowSubmit"),
                                    QStringLiteral("Show Submit screen when submission starts"));
    chkStartTime = make<QCheckBox>(this, QStringLiteral("chkStartTime"), QStringLiteral("Start Scheduler at"));
    DTPickerScheduler = make<QTimeEdit>(this, QStringLiteral("DTPickerScheduler"));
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
    m_object->ScreenShow = chkShowSubmit->isChecked() ? 1 : 0;
    m_object->SpecifySchedulerTime = chkStartTime->isChecked() ? 1 : 0;
    m_object->SchedulerTime = FormatSchedulerTime(DTPickerScheduler->time());
    SaveOption(*m_object);
    hideWithOk();
}

} // namespace scheduler
