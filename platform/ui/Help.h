#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The programs' help: HTML pages keyed by context number, "<context>.html", with the contents page
// "index.html", in a help folder (by default "help" in the program folder). Pages open with the
// desktop's handler for HTML files; tests replace the opener to see what would open.
namespace platform::ui {

class Help {
public:
    using Opener = std::function<bool(const QUrl&)>;

    // The help folder is "<programFolder>/help".
    static void setProgramFolder(const QString& programFolder);
    static void setFolder(const QString& folder);
    static QString folder(); // "" until set

    // True when the help folder holds its contents page.
    static bool exists();

    // The page of `context`; context 0 (no topic) is the contents page.
    static QString topicPath(int context);

    // Opens the page of `context`; context 0 opens the contents page. False, opening nothing, when the
    // help does not exist (the caller has said so), and with a box naming the page when the topic has
    // no page or no program can show it.
    static bool showTopic(int context);
    static bool showContents() { return showTopic(0); }

    // Replaces the opener (an empty function restores the desktop's handler).
    static void setOpener(Opener opener);
};

} // namespace platform::ui
