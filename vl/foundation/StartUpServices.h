#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vl {

// What start-up and the import of the previous version call in windows and subsystems that sit above
// the foundation: the engine data and its download window, the main window, the scheduled submission
// and the profile conversion. Start-up reaches them only through this interface, so that each can be
// replaced when it is built and tests can watch the order of the calls.
class StartUpServices {
public:
    virtual ~StartUpServices();

    // Shows the engine data download window modally, with `titleText` in its title label.
    virtual void showUpdateEngines(const QString& titleText) = 0;

    // Loads the engine data into the program-wide engine collection. Handles and reports its own
    // failures (opening the download window when a file is missing); never throws.
    virtual void createEngineCol() = 0;

    // Shows the main window without waiting; gives it (for activation by a later copy), or null.
    virtual QWidget* showMainWindow() = 0;

    // Starts the unattended submission of the scheduler's events named by `arguments`; in the
    // scheduled mode the run ends the program when it is done. Also called, from the event loop, with
    // the command line of a later start while the program runs (Main): then the main window may be
    // open, which the run leaves open, or an earlier scheduled run may still be going, which the new
    // one waits for.
    virtual void startScheduledSubmission(const QStringList& arguments) = 0;

    // Converts the previous version's profile file `previousFile` (a path of this file system, as
    // PreviousProjectList gives it) into the profile `webSite` of `project` and saves it. Throws
    // platform::RuntimeError when it cannot be saved.
    virtual void convertPreviousProfile(const QString& project, const QString& webSite,
                                        const QString& previousFile) = 0;

    // Sets right the profile saves that a stop left between their files, in the profile folders under
    // `programFolder`; gives what was found and done, one text each. None by default.
    virtual QStringList settleProfileSaves(const QString& programFolder);

    // showUpdateEngines, once per start: the user who has just closed the download window (after a
    // failed or skipped download) is not shown the same window again.
    void showUpdateEnginesOnce(const QString& titleText);
    // A new start: the download window may be shown again.
    void beginStart() { m_updateEnginesShown = false; }

private:
    bool m_updateEnginesShown = false;
};

// The stand-ins used until the windows above the foundation exist: the main window is an empty window
// titled "Orvel Submission"; the engine data is loaded by CreateEngineCol; everything else does nothing.
class DefaultStartUpServices : public StartUpServices {
public:
    void showUpdateEngines(const QString&) override {}
    void createEngineCol() override;
    QWidget* showMainWindow() override;
    void startScheduledSubmission(const QStringList&) override {}
    void convertPreviousProfile(const QString&, const QString&, const QString&) override {}
};

} // namespace vl
