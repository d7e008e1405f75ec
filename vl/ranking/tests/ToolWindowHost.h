#pragma once

#include "vl/projects/frmProfile.h"

#include <QStringList>
#include <QWidget>

namespace vl::test {

// The main window's part for the browser tool windows: the status text and the progress bar, recorded.
class ToolWindowHost : public QWidget, public ProfileEditorHost {
public:
    void setStatusText(const QString& text) override { statusTexts << text; }
    void showProgress(int, int max, int value) override {
        maximum = max;
        progress = value;
    }
    void setProgressValue(int value) override { progress = value; }
    void hideProgress() override {}
    void popupEngineMenu(const QPoint&) override {}
    void openSubmission() override {}
    QWidget* hostWindow() override { return this; }

    QStringList statusTexts;
    int maximum = 0;
    int progress = 0;
};

} // namespace vl::test
