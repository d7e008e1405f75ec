/*
 * Declares three adapters through which the engine reaches the main window without knowing its
 * class. Each implements one engine interface and keeps nothing but a reference to the window, so
 * the window must outlive them.
 */
#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/MailboxView.h"

// The engine's window interfaces, each handed on to the main window.
namespace lumora {

// A forward declaration is enough for the references below; the .cpp file includes the full class
// to make the calls.
class MainWindow;

class WindowAccountHost : public AccountSwitchWindow {
public:
    explicit WindowAccountHost(MainWindow& window) : m_window(window) {}
    void setWaitCursor(bool wait) override;
    void setMenuItemChecked(int submenuPosition, bool checked) override;
    void openInFolder() override;
    void setWindowIcon(int resource) override;
    void setTrayIcon(bool unread) override;
    void setCaption(const QString& caption) override;
    void redraw() override;

private:
    // Not owned, and as a reference it can't be null or pointed at another window later.
    MainWindow& m_window;
};

class WindowFilingHost : public FilingWindow {
public:
    explicit WindowFilingHost(MainWindow& window) : m_window(window) {}
    void setClassIcon(int resource) override;
    void postTrayNewMail() override;
    void queueSound(const QString& path) override;

private:
    MainWindow& m_window;
};

class WindowMailboxHooks : public MailboxHooks {
public:
    explicit WindowMailboxHooks(MainWindow& window) : m_window(window) {}
    void repaint(int pane, int kind) override;
    void pushUndo(const IconUndo& record) override;
    void learnJunk(const Email& email, bool junk) override;
    void emailShown(Email& email, bool inSearchFolder) override;
    void newMailSeen() override;

private:
    MainWindow& m_window;
};

} // namespace lumora
