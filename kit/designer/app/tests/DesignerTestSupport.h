#pragma once

#include "kit/core/KitDir.h"
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/FileMenuForm.h"
#include "kit/designer/app/MainForm.h"
#include "kit/player/XFBuilder.h"
#include "kit/skin/KGraphic.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/OrvelTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

// The designer started as a user starts it, in the test's own per-user world, with browser views
// that load nothing.
namespace designertest {

class DesignerTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        kit::MediaCache().Clear();
        kit::TXFBuilder::SetBrowserFactory([](QWidget* parent) { return new platform::web::FakeWebBrowser(parent); });
    }
    void TearDown() override {
        m_main.reset();
        kit::TXFBuilder::SetBrowserFactory({});
        kit::MediaCache().Clear();
        OrvelTest::TearDown();
    }

    // Starts the designer: the main window is made and shown (which reads the options).
    kit::TMainForm* start() {
        m_main = std::make_unique<kit::TMainForm>();
        m_main->show();
        QCoreApplication::processEvents();
        return m_main.get();
    }
    // Ends the designer as Exit does, then lets the window go (which writes the options).
    void quit() {
        if (m_main)
            m_main->close();
        m_main.reset();
    }
    kit::TMainForm* main() const { return m_main.get(); }

    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

    std::unique_ptr<kit::TMainForm> m_main;
};

} // namespace designertest
