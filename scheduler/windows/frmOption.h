#pragma once

#include "platform/ui/Forms.h"
#include "scheduler/core/clsOption.h"

class QCheckBox;
class QPushButton;
class QTimeEdit;

namespace scheduler {

// "Option": whether the main program shows its submission window during a scheduled run, and the time
// of day from which due checks run. OK stores both in the options it was given and in the registry.
class frmOption : public platform::ui::ResultDialog {
    Q_OBJECT

public:
    explicit frmOption(QWidget* parent = nullptr);

    // The options shown and saved; without them OK does nothing.
    clsOption* Object() const { return m_object; }
    void setObject(clsOption* option);

    QCheckBox* chkShowSubmit;
    QCheckBox* chkStartTime;
    QTimeEdit* DTPickerScheduler;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    clsOption* m_object = nullptr;
};

} // namespace scheduler
