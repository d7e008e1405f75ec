/*
 * Downloads a fixed list of engine data files one after another and replaces the installed ones
 * only when all have arrived. StartDownloadFile resets the state and calls GetFile, which requests
 * the file numbered m_iState; when the control falls idle, Http1_StateChanged has the answer
 * staged by saveEngineData, which raises m_iState, and calls GetFile again. Past the last file
 * GetFile commits the staged saves. A failure or a cancel drops them, so the installed files stay
 * as they were. m_bAutoUpdate decides whether the outcome is shown in the dialog or the dialog
 * closes by itself.
 */
#include "vl/submission/frmUpdateEngines.h"

#include "platform/DateTime.h"
#include "platform/Folders.h"
#include "platform/HttpControl.h"
#include "platform/RuntimeError.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "platform/ui/Build.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/Forms.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/foundation/modTextFile.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <vector>

#include <unistd.h>

namespace vl {

using platform::describe;

namespace {

const QString kSection = QStringLiteral("frmUpdateEngines");
const QString kCrLf = QStringLiteral("\r\n");
// Holds a button's role in a fixed wording. The caption may come from the language resources, so
// cmdUpdateEngine_Click compares this property and not the text.
const char* const kTagProperty = "Tag";
const QString kStart = QStringLiteral("&Start");
const QString kCancel = QStringLiteral("&Cancel");
const QString kClose = QStringLiteral("&Close");
// Looked for in the text of the progress label: where it occurs, the label behaves as a link, and
// the name also ends the address that is opened.
const QString kInstaller = QStringLiteral("vl2eng.exe");

void setButton(QPushButton* button, const QString& caption, const QString& tag, bool enabled) {
    button->setText(caption);
    button->setProperty(kTagProperty, tag);
    button->setEnabled(enabled);
}

} // namespace

// The position in this table is the value of m_iState during the download and the slot in
// m_staged. GetFile also reads the version from entry 4, so reordering the table means changing
// that index. The flag chooses the program folder over the Windows folder.
const std::array<frmUpdateEngines::EngineFile, frmUpdateEngines::kFileCount> frmUpdateEngines::kEngineFiles = {{
    {"vl2eng5.dat", false},
    {"catovs.dat", false},
    {"top.ovs", true},
    {"cat.ovs", true},
    {"ovreng4.dat", false},
    {"vl2engm.dat", false},
}};

// An index outside the table makes at() throw. The trailing slashes go before the name is looked
// up in the folder.
QString frmUpdateEngines::EngineFilePath(int index) {
    const EngineFile& file = kEngineFiles.at(static_cast<size_t>(index));
    QString folder = file.inProgramFolder ? ProgramFolder() : WindowsFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The readers look the names up without case; an old file of another spelling is the one replaced.
    return platform::resolveCaseInsensitive(folder, QString::fromLatin1(file.name));
}

// The default server applies both when the value is missing and when it holds nothing but blanks.
// Trailing slashes are cut because the callers append paths that begin with one.
QString frmUpdateEngines::ServerAddress() {
    QString address =
        RegistryAPI::GetRegistryString(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                       QString::fromLatin1(kServerValueName), QString::fromLatin1(kDefaultServer))
            .trimmed();
    if (address.isEmpty())
        address = QString::fromLatin1(kDefaultServer);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

frmUpdateEngines::frmUpdateEngines(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_Http1(new platform::HttpControl(this)), m_tmrAutoUnload(new QTimer(this)) {
    setObjectName(QStringLiteral("frmUpdateEngines"));
    setWindowTitle(QStringLiteral("Update Engine Data"));

    m_lblTitle = platform::ui::wrappedLabel(
        this, "lblTitle",
        QStringLiteral("This will update your current engine data from our web site. Please ensure you are connected "
                       "to the Internet and then press the 'Start' button. This will take a few minutes depending on "
                       "Internet connection."));
    m_lblTitle->setTextFormat(Qt::PlainText);
    m_lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblProgress = platform::ui::make<QLabel>(this, "lblProgress");
    m_lblProgress->setTextFormat(Qt::PlainText);
    // A QLabel has no click or hover signals for plain text, so eventFilter watches it for both.
    m_lblProgress->installEventFilter(this);
    m_ProgressBar1 = platform::ui::make<QProgressBar>(this, "ProgressBar1");
    m_ProgressBar1->setTextVisible(false);
    m_ProgressBar1->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Created in the order 1, 0 so that Start stands to the left of Close. The index is the role
    // throughout: 1 starts or cancels, 0 closes.
    for (int i : {1, 0}) {
        auto* button = platform::ui::button(this, "cmdUpdateEngine", {}, {}, i);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdUpdateEngine_Click(i); });
        m_cmdUpdateEngine[static_cast<size_t>(i)] = button;
        buttons->addWidget(button);
    }
    setButton(m_cmdUpdateEngine[1], kStart, kStart, true);
    setButton(m_cmdUpdateEngine[0], kClose, kClose, true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblTitle, 1);
    layout->addWidget(m_lblProgress);
    layout->addWidget(m_ProgressBar1);
    layout->addLayout(buttons);
    resize(platform::ui::twipsToPixels(QSize(6600, 3600)));

    m_tmrAutoUnload->setObjectName(QStringLiteral("tmrAutoUnload"));
    m_tmrAutoUnload->setSingleShot(true);
    m_tmrAutoUnload->setInterval(1000);
    connect(m_tmrAutoUnload, &QTimer::timeout, this, &frmUpdateEngines::tmrAutoUnload_Timer);

    try {
        const clsPreference& pref = g_oPreference();
        m_Http1->setUserAgent(pref.HTTPAgent());
        // The proxy is used only with access type 2 and a proxy name set. Name and port are
        // trimmed and joined, so " proxy " and " 8080 " become "proxy:8080". A login is passed on
        // only when both of its parts are there.
        if (!pref.Proxy().isEmpty() && pref.AccessType() == 2) {
            m_Http1->setProxy(pref.Proxy().trimmed() + ':' + pref.Port().trimmed());
            if (!pref.HTTPUserName().isEmpty() && !pref.HTTPPassword().isEmpty()) {
                m_Http1->setProxyPassword(pref.HTTPPassword());
                m_Http1->setProxyUserName(pref.HTTPUserName());
            }
        }
        connect(m_Http1, &platform::HttpControl::stateChanged, this, &frmUpdateEngines::Http1_StateChanged);
        connect(m_Http1, &platform::HttpControl::progress, this, &frmUpdateEngines::Http1_Progress);
        connect(m_Http1, &platform::HttpControl::error, this, &frmUpdateEngines::Http1_Error);
        g_oLanguage().LoadRes(this);
    } catch (const std::exception& e) {
        WriteErrorLog("frmUpdateEngines_Load_Error: " + describe(e));
    }
}

frmUpdateEngines::~frmUpdateEngines() {
    // The control goes with the dialog; its end must not reach a half-destroyed dialog.
    disconnect(m_Http1, nullptr, this, nullptr);
    m_Http1->abort();
}

void frmUpdateEngines::AutoUpdate() {
    try {
        // Set before the download starts, because failed and GetFile read it to choose between
        // showing a result and closing the dialog.
        m_bAutoUpdate = true;
        StartDownloadFile();
    } catch (const std::exception& e) {
        WriteErrorLog("frmUpdateEngines_AutoUpdate error: " + describe(e));
    }
}

void frmUpdateEngines::cmdUpdateEngine_Click(int index) {
    if (index == 0) {
        m_lblProgress->clear();
        // Closing a visible QDialog goes through reject to done, where a running request is
        // stopped.
        close();
        return;
    }
    try {
        m_lblProgress->clear();
        m_lblProgress->show();
        // The same button starts and cancels; the tag set by the last setButton call tells which
        // it is now.
        if (m_cmdUpdateEngine[1]->property(kTagProperty).toString() == kCancel) {
            if (m_Http1->state() != platform::HttpControl::Idle)
                retireHttp();
            // Files that had already arrived are dropped as well, so a later Start begins again
            // with the first one.
            discardEngineData();
            m_sFailure.clear();
            setCancelled();
        } else {
            StartDownloadFile();
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmUpdateEngines_cmdUpdateEngine_Clcik: " + describe(e));
    }
}

// Puts everything back to the first file, so it serves a first start and a retry after a failure
// or a cancel alike. Close stays disabled until an end state enables it again.
void frmUpdateEngines::StartDownloadFile() {
    try {
        platform::ui::setColour(m_lblTitle, QPalette::WindowText, Qt::black);
        m_lblTitle->setText(res("Cap108", QStringLiteral("Please wait while your engine data file is updating. It "
                                                         "will take a few minutes depending on your Internet "
                                                         "connection .......")));
        m_sData.clear();
        m_ProgressBar1->setValue(0);
        discardEngineData();
        m_iState = 0;
        m_lblProgress->setText(res("Cap109", QStringLiteral("Connecting to the web server .....")));
        setButton(m_cmdUpdateEngine[1], res("Cap113", kCancel), kCancel, true);
        m_cmdUpdateEngine[0]->setEnabled(false);
        m_ProgressBar1->show();
        WriteErrorLog(QStringLiteral("Update Engine Data file ..."));
        GetFile();
    } catch (const std::exception& e) {
        WriteErrorLog("frmUpdateEngines_StarDownloadFile Error: " + describe(e));
    }
}

// One step of the chain: with m_iState from 0 to 5 it requests that file and returns, with 6 it
// commits. It is called once at the start and then after each file that was staged.
void frmUpdateEngines::GetFile() {
    try {
        m_lblProgress->setText(res("Cap110", QStringLiteral("Retrieving engine data from the server...")));
        if (m_iState < kFileCount) {
            // The exception lands in the catch below, which drops the staged files and reports the
            // failure.
            if (m_Http1->state() != platform::HttpControl::Idle)
                throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                             QStringLiteral("A request is still running"), kSection);
            m_Http1->setUrl(ServerAddress() + "/enginedata/" +
                            QString::fromLatin1(kEngineFiles[static_cast<size_t>(m_iState)].name));
            m_sData.clear();
            // Cleared for each request, so that an error of an earlier one is not given as the
            // cause of this one's failure.
            m_sHttpError.clear();
            m_Http1->get();
            return;
        }
        // All six are in: only now do they replace the old files.
        if (!commitEngineData()) {
            failed(m_sFailure);
            return;
        }
        // Reached only after the commit, so a failed update leaves the stored date of the last
        // update untouched.
        if (m_bAutoUpdate) {
            g_oPreference().setLastUpdate(platform::formatShortDate(QDate::currentDate()));
            QString error;
            if (!g_oPreference().SaveSettings(&error))
                // Said once the network control's event is over, not from inside it; the window goes anyway.
                QTimer::singleShot(0, qApp, [error] { ShowSaveFailure(clsPreference::StoreFile(), error); });
            m_tmrAutoUnload->start();
        } else {
            // The running program keeps the engine data it read as it started.
            m_lblTitle->setText(res("Cap104", "Engine files have been successfully updated. Restart the program to "
                                              "load them." +
                                                  kCrLf + kCrLf +
                                                  "We recommend that you update your Engine Data at least once per "
                                                  "month to keep the Engine Data fresh."));
            QApplication::beep();
            m_lblProgress->clear();
            m_lblProgress->hide();
            setButton(m_cmdUpdateEngine[0], res("Cap111", kClose), kClose, true);
            // Start stays disabled after a success, unlike after a failure or a cancel, where it
            // can be pressed again.
            setButton(m_cmdUpdateEngine[1], res("Cap112", kStart), kStart, false);
            m_ProgressBar1->hide();
        }
        WriteErrorLog(GetEngineDataVersion(EngineFilePath(4)));
    } catch (const std::exception& e) {
        WriteErrorLog("GetFile_Error: " + describe(e));
        discardEngineData();
        failed(describe(e));
    }
}

// Acts only when the control falls idle, which is the end of a request, good or bad. The other
// states are just remembered for Http1_Progress.
void frmUpdateEngines::Http1_StateChanged(int state) {
    try {
        m_iHttpState = state;
        if (state != platform::HttpControl::Idle)
            return;
        m_sData = m_Http1->result();
        // Any status but 200 is a failure, so an error page is never stored as engine data. The
        // cause is the control's own error text if there is one, then the status, and "no answer"
        // when the status is 0.
        if (m_Http1->statusCode() != 200) {
            const QUrl address(m_Http1->url());
            const QString cause = !m_sHttpError.isEmpty()      ? m_sHttpError
                                  : m_Http1->statusCode() != 0 ? "HTTP status " + QString::number(m_Http1->statusCode())
                                                               : QStringLiteral("no answer");
            // The query and any login in the address are left out of the log; the message for the
            // user carries just the file name.
            WriteErrorLog("frmUpdateEngines: " + address.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo) + ": " +
                          cause);
            discardEngineData();
            failed(address.fileName() + ": " + cause);
            return;
        }
        if (saveEngineData(m_sData)) {
            WriteErrorLog("EngineFileSaved: " + QString::number(m_iState));
            GetFile();
        } else {
            WriteErrorLog(QStringLiteral("SaveEngineFileError:"));
            discardEngineData();
            failed(m_sFailure);
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmUpdateEngine_Http1_State error: " + describe(e));
    }
}

// Writes one answer into a SaveFile that stays uncommitted in m_staged, so the installed file is
// not touched yet. On failure m_iState keeps its value and m_sFailure holds the reason for the
// caller.
bool frmUpdateEngines::saveEngineData(const QString& sData) {
    try {
        // Tested before the line end is appended below, since after that the text is never empty.
        if (sData.isEmpty()) {
            m_sFailure = QUrl(m_Http1->url()).fileName() + QStringLiteral(": the server sent an empty file");
            WriteErrorLog(QStringLiteral("saveEngineData: data empty"));
            return false;
        }
        const int index = m_iState;
        auto file = std::make_unique<platform::SaveFile>(EngineFilePath(index));
        const QByteArray bytes = platform::text::encode(QString(sData + kCrLf));
        // Unbuffered, so that a write that fails (a full disk) fails here, with this file's download.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file->write(bytes) != bytes.size()) {
            m_sFailure = EngineFilePath(index) + ": " + file->errorString();
            WriteErrorLog("saveEngineData_Error:" + file->errorString());
            return false;
        }
        m_staged[static_cast<size_t>(index)] = std::move(file);
        // Raised only once the file is in its slot; the next GetFile call takes it as the file to
        // request, or as the sign to commit.
        ++m_iState;
        m_ProgressBar1->setValue(0);
        return true;
    } catch (const std::exception& e) {
        m_sFailure = describe(e);
        WriteErrorLog("saveEngineData_Error:" + describe(e));
        return false;
    }
}

namespace {

// What an old engine data file is kept as while the new ones go in.
QString backupPath(const QString& target) {
    return target + QStringLiteral(".update-backup");
}

// Keeps the old file under its backup name, as a second link to the same data (a copy where the file
// system has no links). True when there was no old file to keep.
bool keepOldFile(const QString& target, QString& backup) {
    // An empty backup name tells commitEngineData that there was no old file, so undoing means
    // removing the new one.
    backup.clear();
    if (!QFileInfo(target).isFile())
        return true;
    backup = backupPath(target);
    // Both link and QFile::copy refuse a name that exists, so a leftover has to go first.
    QFile::remove(backup); // left by an update that was killed
    // Link and target share the same data. The link keeps the old content because the commit puts
    // a new file under the target name; writing into the old file would change both.
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(backup).constData()) == 0)
        return true;
    return QFile::copy(target, backup);
}

} // namespace

// The six files go in together or not at all: each old file is kept until all are in, and when one
// cannot be put in place the ones already replaced get their old data back.
bool frmUpdateEngines::commitEngineData() {
    struct Replaced {
        QString target;
        QString backup; // empty: there was no old file
    };
    std::vector<Replaced> replaced;
    // Undoes the finished replacements, the last one first, then drops the saves still waiting. If
    // the third file fails, the second and then the first are put back. One that cannot be put
    // back is logged and the loop goes on. It returns false so that callers can return its result
    // directly.
    const auto giveUp = [&](const QString& why) {
        m_sFailure = why;
        WriteErrorLog("saveEngineData_Error:" + why);
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            // rename replaces an existing target in one step, so the new file need not be removed
            // beforehand.
            const bool restored = it->backup.isEmpty() ? QFile::remove(it->target)
                                                       : ::rename(QFile::encodeName(it->backup).constData(),
                                                                  QFile::encodeName(it->target).constData()) == 0;
            if (!restored)
                WriteErrorLog("saveEngineData_Error: cannot put back " + it->target);
        }
        discardEngineData();
        return false;
    };
    for (auto& file : m_staged) {
        if (!file)
            continue;
        // A link is replaced where it points, so that is what is kept and put back.
        const QFileInfo info(file->fileName());
        const QString target = info.isSymLink() ? info.symLinkTarget() : file->fileName();
        QString backup;
        if (!keepOldFile(target, backup))
            return giveUp(QStringLiteral("cannot keep the old ") + target);
        if (!file->commit()) {
            // Copied out first, because giveUp destroys the save that the text comes from.
            const QString why = file->errorString();
            // This file is not in the replaced list yet, so giveUp would not deal with its backup.
            if (!backup.isEmpty())
                QFile::remove(backup);
            return giveUp(why);
        }
        // The slot is emptied after the commit, and from here on the entry in replaced is what
        // allows the file to be undone.
        file.reset();
        replaced.push_back({target, backup});
    }
    // The backups go only after the last commit; until then any of them may be needed to go back.
    for (const Replaced& r : replaced) {
        if (!r.backup.isEmpty())
            QFile::remove(r.backup);
    }
    return true;
}

void frmUpdateEngines::discardEngineData() {
    // An uncommitted save removes its new copy when it goes.
    for (auto& file : m_staged)
        file.reset();
}

// The end of every failed download. An automatic update shows nothing and closes through the
// timer, while one started by hand gets the error text. GetFile passes m_sFailure itself as the
// reason, which is harmless, as assigning a QString to itself changes nothing.
void frmUpdateEngines::failed(const QString& reason) {
    m_sFailure = reason;
    if (m_bAutoUpdate)
        m_tmrAutoUnload->start();
    else
        setErrorMsg();
}

void frmUpdateEngines::setErrorMsg() {
    try {
        const QString email = RegistryAPI::GetRegistryString(
            RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(), QString::fromLatin1(kSupportEmailValueName),
            QString::fromLatin1(kDefaultSupportEmail));
        // The step and the bar of a download that stopped would only say that it still runs.
        m_lblProgress->clear();
        m_lblProgress->hide();
        m_ProgressBar1->hide();
        platform::ui::setColour(m_lblTitle, QPalette::WindowText, Qt::red);
        // The reason is added as a paragraph of its own only when there is one; it is passed both
        // inside the default text and as an argument for the text from the resources.
        m_lblTitle->setText(
            res("Cap103", "An Error occur while updating the engine data. If you are connected to the "
                          "internet through a proxy server, please enter your correct 'Proxy Server' "
                          "address in the 'File/Configuration' window then try again. " +
                              kCrLf + kCrLf +
                              "If you are still having problem to update the engine data, please "
                              "contact '" +
                              email + "' for help.") +
            (m_sFailure.isEmpty()
                 ? QString()
                 : kCrLf + kCrLf + res("Cap114", QStringLiteral("What went wrong: %1").arg(m_sFailure), {m_sFailure})));
        setButton(m_cmdUpdateEngine[0], res("Cap111", kClose), kClose, true);
        setButton(m_cmdUpdateEngine[1], res("Cap112", kStart), kStart, true);
    } catch (const std::exception& e) {
        WriteErrorLog("frmUpdateEngines_setErrorMsg error: " + describe(e));
    }
}

// Leaves the dialog as after a failure but without the red text. The promise that nothing has
// changed holds because files are replaced only in GetFile, after the last download, when no
// request is left to cancel.
void frmUpdateEngines::setCancelled() {
    m_lblProgress->clear();
    m_lblProgress->hide();
    m_ProgressBar1->hide();
    platform::ui::setColour(m_lblTitle, QPalette::WindowText, Qt::black);
    m_lblTitle->setText(res("Cap115", QStringLiteral("The update was cancelled. Your engine data has not been "
                                                     "changed; press 'Start' to update it.")));
    setButton(m_cmdUpdateEngine[0], res("Cap111", kClose), kClose, true);
    setButton(m_cmdUpdateEngine[1], res("Cap112", kStart), kStart, true);
}

void frmUpdateEngines::Http1_Progress(qint64 done, qint64 total) {
    try {
        // Without a known total there is nothing to measure against, and a report with done at or
        // above total is passed over too. At 500 of 2000 the bar stands at a quarter.
        if (m_iHttpState != platform::HttpControl::Receiving || total <= 0 || done >= total)
            return;
        // QProgressBar counts in int, so a larger total cannot be shown. The exception is caught
        // and logged right here, and the download itself goes on.
        if (total > INT_MAX)
            throw platform::RuntimeError::overflow(kSection);
        m_ProgressBar1->setMaximum(static_cast<int>(total));
        m_ProgressBar1->setValue(static_cast<int>(done));
    } catch (const std::exception& e) {
        WriteErrorLog("Http1_Progress_Error: " + describe(e));
    }
}

// Closes the dialog from the event loop, about a second after the result, and not from inside the
// network control's signal. deleteLater requires that an automatically updating dialog was created
// with new.
void frmUpdateEngines::tmrAutoUnload_Timer() {
    m_tmrAutoUnload->stop();
    if (m_bAutoUpdate) {
        close();
        deleteLater();
    }
}

void frmUpdateEngines::retireHttp() {
    // The aborted request's end must not be taken for an answer, and a new Start must not wait for it:
    // the old control goes, a fresh one with the same settings takes its place.
    platform::HttpControl* old = m_Http1;
    disconnect(old, nullptr, this, nullptr);
    old->abort();
    // Deletion waits for the event loop, so the settings can still be read from the old control
    // below, even though it has been given up.
    old->deleteLater();
    m_Http1 = new platform::HttpControl(this);
    m_Http1->setUserAgent(old->userAgent());
    m_Http1->setProxy(old->proxy());
    m_Http1->setProxyUserName(old->proxyUserName());
    m_Http1->setProxyPassword(old->proxyPassword());
    m_iHttpState = platform::HttpControl::Idle;
    // The connections belong to the control and not to the dialog, so the new one needs the same
    // three as in the constructor.
    connect(m_Http1, &platform::HttpControl::stateChanged, this, &frmUpdateEngines::Http1_StateChanged);
    connect(m_Http1, &platform::HttpControl::progress, this, &frmUpdateEngines::Http1_Progress);
    connect(m_Http1, &platform::HttpControl::error, this, &frmUpdateEngines::Http1_Error);
}

void frmUpdateEngines::Http1_Error(qint32 number, const QString& text) {
    Q_UNUSED(number);
    // Only kept here; Http1_StateChanged uses it as the cause when the request ends without status
    // 200.
    m_sHttpError = text;
}

// QDialog ends here whether it is closed, rejected or accepted, so the clean-up covers each of
// these ways.
void frmUpdateEngines::done(int result) {
    // Unloading stops a running download; what it staged is dropped.
    if (m_Http1->state() != platform::HttpControl::Idle)
        retireHttp();
    discardEngineData();
    QDialog::done(result);
}

void frmUpdateEngines::setProgressLink(bool hover) {
    // The label looks like a link only while the mouse is over it and its text names the
    // installer. On leaving, hover is false and both colour and underline go back.
    const bool link = hover && m_lblProgress->text().contains(kInstaller, Qt::CaseInsensitive);
    platform::ui::setColour(m_lblProgress, QPalette::WindowText, link ? Qt::blue : Qt::black);
    QFont font = m_lblProgress->font();
    font.setUnderline(link);
    m_lblProgress->setFont(font);
}

// A dialog of fixed size, as its frame says: a resizable one gets the window manager's grip strip along
// its bottom. Its height is settled here, when the title text that the caller sets is known.
void frmUpdateEngines::showEvent(QShowEvent* event) {
    // Grows the dialog when the wrapped text needs more room: at a height of 240 with 300 needed
    // for this width it becomes 300, while a smaller need leaves 240.
    setFixedSize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
    QDialog::showEvent(event);
}

bool frmUpdateEngines::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lblProgress) {
        switch (event->type()) {
        case QEvent::Enter:
            setProgressLink(true);
            break;
        case QEvent::Leave:
            setProgressLink(false);
            break;
        case QEvent::MouseButtonRelease:
            // Takes the left button only, and repeats the text test because the label shows other
            // messages too, which must not open anything.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                m_lblProgress->text().contains(kInstaller, Qt::CaseInsensitive))
                ShellOpen(ServerAddress() + "/update/" + kInstaller, 1);
            break;
        default:
            break;
        }
    }
    // The event is passed on to the base class in every case, so the label still gets its own
    // enter, leave and mouse handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace vl
