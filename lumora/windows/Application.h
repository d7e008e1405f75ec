#pragma once

#include "platform/SingleInstance.h"

#include <QString>

#include <memory>

// The program's entry: one running copy, the hand-over of a "mailto:" from a second start, the start-up
// of the main window and the message loop.
namespace lumora {

class MainWindow;

// Show commands of the start (the platform's numbers).
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWDEFAULT = 10;

// The single-instance name: the main window's class.
inline constexpr char kInstanceName[] = "LUMORAEMAIL";
// What a second copy hands over: "9060 <length>" after writing the hand-over file, or only "activate".
inline constexpr char kHandoverPrefix[] = "9060 ";
inline constexpr char kHandoverFile[] = "EmailAddress.txt";
// The longest hand-over text read (a command line's address and query).
inline constexpr qsizetype kMaxHandoverBytes = 4096;
// How long a second copy waits for the running one to take the hand-over file.
inline constexpr int kHandoverWaitMs = 10000;

// The engine's boxes shown as the program's message boxes (done by the start; dialogs used alone call it).
void installWindowMessageSink();

// SIGTERM ends the program through `window`'s endWithoutQuestion; the bridge goes with the window.
void EndOnTermination(MainWindow& window);

// The whole program: returns the exit code. Needs the application object.
int WinMain(const QString& commandLine, int showCommand);

// A second start: when a copy runs, brings it forward and hands it the "mailto:" text; true when this
// copy is the second one and must end. `error` tells why a hand-over failed.
bool HandOverToRunningCopy(const QString& commandLine, const QString& programFolder, QString* error = nullptr);

// The first copy: makes the main window and runs everything before the message loop. nullptr when the
// program ends before its loop.
// `instance` is the acquired single-instance channel (made and acquired here when null).
std::unique_ptr<MainWindow> StartFirstCopy(const QString& commandLine, int showCommand,
                                           std::unique_ptr<platform::SingleInstance> instance = {});

} // namespace lumora
