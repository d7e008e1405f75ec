/*
 * Stands in for the main window so that a tool window can be tested alone: each status text and
 * progress call is kept in call order for a test to compare, and the menu and submission requests
 * do nothing.
 */
#pragma once

#include "vl/projects/frmProfile.h"

#include <QStringList>
#include <QWidget>

namespace vl::test {

// The main window's part for the tool windows: status text and progress bar, recorded.
class ToolsTestHost : public QWidget, public ProfileEditorHost {
public:
    void setStatusText(const QString& text) override { statusTexts << text; }
    void showProgress(int minimum, int maximum, int value) override {
        // All calls become plain text in one list, so showProgress(0, 10, 3) reads "show 0 10 3".
        progress << QStringLiteral("show %1 %2 %3").arg(minimum).arg(maximum).arg(value);
    }
    void setProgressValue(int value) override { progress << QStringLiteral("value %1").arg(value); }
    void hideProgress() override { progress << QStringLiteral("hide"); }
    void popupEngineMenu(const QPoint&) override {}
    void openSubmission() override {}
    QWidget* hostWindow() override { return this; }
    QStringList statusTexts;
    QStringList progress;
};

} // namespace vl::test
