#pragma once

#include "platform/web/WebBrowser.h"

#include <QString>

#include <functional>

// The windows' browsers on the web engine, made when first needed. The engine and what it brings
// (Chromium, Qt Quick, OpenGL) is a module of its own, "orvel_webengine.so", loaded the first time a
// browser or a local page is made, not at the program's start: a program that shows no page never
// loads it. Programs that link the engine library (platform/webengine) make its classes directly.
namespace platform::web {

// A new browser on the web engine. When the module cannot be loaded, a box says why (once) and the
// browser shows nothing.
WebBrowser* makeWebBrowser(QWidget* parent = nullptr);

// Opens `path`, a local HTML file the program wrote from outside text, in a window of its own that
// shows it without scripts, plug-ins or local-file access (or hands it to the opener a test set).
void showLocalPage(const QString& path, QWidget* parent = nullptr);
// Tests: `opener` receives the paths instead; an empty function puts the window back.
void setLocalPageOpener(std::function<void(const QString& path)> opener);

// What the engine module gives: its entry point, "orvel_web_engine_entry", returns this table.
struct WebEngineEntry {
    int version;
    WebBrowser* (*makeBrowser)(QWidget* parent);
    QWidget* (*makeLocalPageViewer)(const QString& path, QWidget* parent);
};
inline constexpr int kWebEngineEntryVersion = 1;

} // namespace platform::web
