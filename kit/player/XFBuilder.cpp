/*
 * Plays a design in a frameless window around a browser view. Loading the design lines creates the
 * objects and keeps the states as text; applying a state later reads that text into the existing
 * objects, places them and restacks them. The first show sets sounds, start pages, size and normal
 * state in that order, and moves and resizes afterwards place the following panels again. Events
 * of the view run the main web object's hooks before they reach labels and address bars. The
 * player count, command line, program file and browser factory are shared by the whole process and
 * belong set before a window is made.
 */
#include "kit/player/XFBuilder.h"

#include "kit/core/DesignText.h"
#include "kit/core/KitDir.h"
#include "kit/core/KitUtils.h"
#include "kit/player/QzEvents.h"
#include "kit/player/QzObjects.h"
#include "platform/Folders.h"
#include "platform/web/WebBrowser.h"
#include "platform/webengine/WebEngineBrowser.h"

#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QWindow>

#include <optional>

namespace kit {

Q_LOGGING_CATEGORY(lcPlayer, "orvel.kit.player")

namespace {

// Counts constructions, not open windows. The values 0 and 1 carry meaning: at 0 the constructor
// takes the design's user agent, and at 1 FormShow navigates the main view.
int g_playerCount = 0;
QStringList g_commandLine;
QString g_programFile;
TXFBuilder::BrowserFactory g_browserFactory;

// The favourites list shows at most this many entries of the favourites folder.
constexpr int kMaxFavorites = 1000;

// The design text of a file: unobfuscated when its first line is the obfuscated header.
QStringList ReadPlayerDesign(const QString& path) {
    QStringList lines = ReadDesignLines(path);
    if (!lines.isEmpty() && lines.first() == TXFBuilder::kScrambledHeader)
        UnscrambleLines(lines);
    return lines;
}

// Goes through the registration list in order and lists an object once, even when it is registered
// under several names. The result is a copy, so callers can register further objects while they
// walk it.
template <class T> QList<T*> objectsOf(const QList<QPair<QString, TQzFel*>>& objects) {
    QList<T*> found;
    for (const auto& [name, object] : objects)
        if (auto* typed = qobject_cast<T*>(object); typed && !found.contains(typed))
            found << typed;
    return found;
}

} // namespace

int TXFBuilder::PlayerCount() {
    return g_playerCount;
}

void TXFBuilder::ResetPlayerCount() {
    g_playerCount = 0;
}

void TXFBuilder::SetCommandLine(const QStringList& arguments) {
    g_commandLine = arguments;
}

void TXFBuilder::SetProgramFile(const QString& path) {
    // Made absolute at once, so a later change of the process's current folder does not move the
    // design folder. An empty path has to stay empty, because emptiness is what selects the
    // current folder and the default title.
    g_programFile = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString TXFBuilder::ProgramFile() {
    return g_programFile;
}

QString TXFBuilder::StandAloneDesignFolder() {
    return g_programFile.isEmpty() ? QDir::currentPath() : QFileInfo(g_programFile).absolutePath();
}

// With an area of 1920 by 1080 at (0,0), an 800 by 600 opener at (100,100) gives (132,132). An
// opener at (1200,100) would put the new window at (1232,132) with its right edge past 1920, so
// the result is (0,0). An invalid area, as when no screen is known, skips the check.
QPoint TXFBuilder::NewWindowPosition(const QRect& opener, const QRect& area) {
    const QPoint offset = opener.topLeft() + QPoint(kNewWindowOffset, kNewWindowOffset);
    if (!area.isValid() || area.contains(QRect(offset, opener.size())))
        return offset;
    return area.topLeft();
}

void TXFBuilder::SetBrowserFactory(BrowserFactory factory) {
    g_browserFactory = std::move(factory);
}

// Local files are switched on for a factory's browser as well as for the engine's, so an installed
// factory must return an object, not null.
platform::web::WebBrowser* TXFBuilder::CreateBrowser(QWidget* parent) {
    platform::web::WebBrowser* browser =
        g_browserFactory ? g_browserFactory(parent) : new platform::web::WebEngineBrowser(parent);
    // A design ships its own pages ("Navigate Local", start pages beside the program): local files open.
    browser->SetLocalFiles(true);
    return browser;
}

// An owned window needs Qt::Window, or Qt would embed it in its owner as a child. m_currentFolder
// is copied from m_designFolder, which works because the class declares m_designFolder first. Both
// are fixed from the program file here, so SetProgramFile has to be called earlier.
TXFBuilder::TXFBuilder(bool inProcess, QWidget* owner)
    : TFelForm(owner, owner ? Qt::Window | Qt::FramelessWindowHint : Qt::FramelessWindowHint), m_inProcess(inProcess),
      m_designFolder(inProcess ? QDir::currentPath() : StandAloneDesignFolder()), m_currentFolder(m_designFolder) {
    setObjectName(QStringLiteral("XFBuilder"));
    // A built browser is known by the name its build gave it, in the task bar as on its desktop entry.
    setWindowTitle(inProcess || g_programFile.isEmpty() ? QStringLiteral("XFBuilder")
                                                        : QFileInfo(g_programFile).fileName());
    QFont font(QStringLiteral("MS Sans Serif"));
    // The size is in pixels, not points, so text keeps its proportion to a design laid out in
    // pixels whatever the screen's resolution.
    font.setPixelSize(11);
    setFont(font);
    resize(758, 494);

    m_startSound = new TPlayerWave(this);
    m_startSound->SetAsync(true);
    m_endSound = new TPlayerWave(this);

    m_webPanel = new QWidget(this);
    m_webPanel->setObjectName(QStringLiteral("WebPanel"));
    m_webPanel->setGeometry(0, 0, 758, 494);
    auto* layout = new QHBoxLayout(m_webPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webSplitter = new QSplitter(Qt::Horizontal, m_webPanel);
    m_webSplitter->setObjectName(QStringLiteral("FavoritesSplitter"));
    m_webSplitter->setHandleWidth(3);
    m_webSplitter->setChildrenCollapsible(true);
    layout->addWidget(m_webSplitter);
    m_favorites = new QListWidget(m_webSplitter);
    m_favorites->setObjectName(QStringLiteral("FavoritesListView"));
    m_web = CreateBrowser(m_webSplitter);
    m_web->setObjectName(QStringLiteral("Web"));
    // The order of adding fixes the indexes: 0 is the favourites list and 1 the browser view. The
    // stretch factor below and FavoritesWidth rely on it; the view takes the extra width when the
    // window grows.
    m_webSplitter->addWidget(m_favorites);
    m_webSplitter->addWidget(m_web);
    m_webSplitter->setStretchFactor(1, 1);
    // Width 0 hides the list and returns before the favourites folder is read, so construction
    // costs no disk scan.
    SetFavoritesWidth(0);
    connect(m_favorites, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { m_web->Navigate(item->data(Qt::UserRole).toString()); });

    // The design is read once; the first player window of a process sends its user agent from its
    // first page on. An error leaves the constructor where the design is loaded, below.
    const QString designPath = platform::resolveCaseInsensitive(m_designFolder, kDesignFile);
    QStringList designLines;
    std::optional<KitError> designError;
    if (!inProcess && !QFileInfo(designPath).isFile()) {
        designError = KitError(QStringLiteral("This browser cannot start: its design file \"%1\" is missing.\n"
                                              "A build writes it beside the program; build the browser again.")
                                   .arg(QDir::toNativeSeparators(designPath)));
    } else if (!inProcess) {
        try {
            designLines = ReadPlayerDesign(designPath);
        } catch (const KitError& error) {
            designError = error;
        }
    }
    // Tested before the count is raised below, so it holds for the first window of the process.
    // When several lines carry the key, the last one wins, and an empty value leaves the browser's
    // own user agent.
    if (!inProcess && g_playerCount == 0) {
        QString userAgent;
        for (const QString& line : std::as_const(designLines))
            if (GetKey(line) == QLatin1String("UserAgent"))
                userAgent = GetValue(line);
        if (!userAgent.isEmpty())
            m_web->SetUserAgent(userAgent);
    }

    ++g_playerCount;
    // Both fixed objects are registered before the design is read, so a design object with one of
    // these names cannot take their place: lookup by name returns the first entry.
    m_mainWeb = new TQzMainWeb(this, this);
    m_mainWeb->SetName(QStringLiteral("Main Web"));
    RegisterObject(m_mainWeb->Name(), m_mainWeb);
    m_mainDialog = new TQzMainDialog(this, this);
    m_mainDialog->SetName(QStringLiteral("Main Dialog"));
    RegisterObject(m_mainDialog->Name(), m_mainDialog);

    // The window has no title bar to drag, so pressing the left button on its own surface starts
    // the move.
    connect(this, &TZLayered::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { StartMoveItemLayer(button); });

    using platform::web::WebBrowser;
    connect(m_web, &WebBrowser::TitleChange, this, &TXFBuilder::WebTitleChange);
    connect(m_web, &WebBrowser::StatusTextChange, this, &TXFBuilder::WebStatusTextChange);
    connect(m_web, &WebBrowser::BeforeNavigate2, this, &TXFBuilder::WebBeforeNavigate2);
    connect(m_web, &WebBrowser::CommandStateChange, this, &TXFBuilder::WebCommandStateChange);
    connect(m_web, &WebBrowser::NewWindow2, this, &TXFBuilder::WebNewWindow2);
    connect(m_web, &WebBrowser::WindowClosing, this, &TXFBuilder::WebCloseQuery);
    connect(m_web, &WebBrowser::FullScreen, this, &TXFBuilder::WebFullScreen);
    connect(m_web, &WebBrowser::WindowSetGeometry, this, &TXFBuilder::WebWindowSetGeometry);

    if (!inProcess) {
        if (designError)
            throw *designError;
        loadDesignLines(designPath, designLines);
        // Set while the window is still hidden, because Qt hides a visible window when its flags
        // change.
        if (m_mainDialog->AlwaysOnTop)
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
}

TXFBuilder::~TXFBuilder() {
    // The objects' controls live in this window or are windows of their own; the objects go first.
    const QList<TQzFel*> owned = findChildren<TQzFel*>(Qt::FindDirectChildrenOnly);
    // The lists hold plain pointers, so they are emptied before the deletion. A lookup made while
    // the objects are being destroyed then finds nothing instead of a deleted object.
    m_objects.clear();
    m_objectIndex.clear();
    m_states.clear();
    qDeleteAll(owned);
}

// The empty text and the no-sound mark come back unchanged, so callers can still compare the
// result with them. The cache exists just while ApplyState runs; at other times each call looks at
// the disk again.
QString TXFBuilder::ResolveDesignPath(const QString& stored) const {
    if (stored.isEmpty() || stored == kNoSound)
        return stored;
    if (m_resolvedPaths) {
        const auto found = m_resolvedPaths->constFind(stored);
        if (found != m_resolvedPaths->constEnd())
            return *found;
    }
    QString resolved = resolveDesignPath(stored);
    if (m_resolvedPaths)
        m_resolvedPaths->insert(stored, resolved);
    return resolved;
}

// With the design folder "/apps/demo", "img\a.bmp" becomes "/apps/demo/img/a.bmp". One leading
// backslash marks a kit path and goes through KitPath. Two mark a network path, which turns into
// "//..." and therefore gets no design folder in front. The letter case of the result is then
// matched against the disk.
QString TXFBuilder::resolveDesignPath(const QString& stored) const {
    if (stored.startsWith(QLatin1Char('\\')) && !stored.startsWith(QLatin1String("\\\\")))
        return platform::resolvePathCaseInsensitive(KitPath(stored));
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive-letter path of the designer's machine stays as it is: nothing on disk matches it.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(path).hasMatch())
        return path;
    if (!path.startsWith(QLatin1Char('/')))
        path = m_designFolder + QLatin1Char('/') + path;
    return platform::resolvePathCaseInsensitive(path);
}

// Expects a path that has been through ResolveDesignPath. A relative one would be checked against
// the process's current folder instead of the design's.
void TXFBuilder::CheckDesignFile(const QString& file, const QString& what) const {
    if (!file.isEmpty() && file != kNoSound && !QFileInfo(file).isFile())
        qCWarning(lcPlayer).noquote() << "The design's" << what << "\"" + file + "\" is missing";
}

// A relative name is taken from the design folder, not from CurrentFolder(). Objects and states of
// an earlier load are not removed; where names repeat, the earlier entry is still the one found.
void TXFBuilder::LoadDesign(const QString& fileName) {
    const QString path = QFileInfo(fileName).isRelative() ? platform::resolveCaseInsensitive(m_designFolder, fileName)
                                                          : platform::resolvePathCaseInsensitive(fileName);
    loadDesignLines(path, ReadPlayerDesign(path));
}

void TXFBuilder::loadDesignLines(const QString& path, const QStringList& lines) {
    if (lines.isEmpty())
        QzIndexError(0);
    // The objects are counted before any is made: a huge design is refused without costing memory.
    CheckDesignObjectCount(path, lines, QStringLiteral("played"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (GetKey(lines.at(i)) != QLatin1String("Object"))
            continue;
        const QString kind = GetValue(lines.at(i));
        if (kind == QLatin1String("Bitmaps")) {
            for (;;) {
                ++i;
                // A block without its "end" line runs into the end of the text and raises the
                // index error, rather than reading past the list.
                if (i >= lines.size())
                    QzIndexError(i);
                if (lines.at(i) == QLatin1String("end"))
                    break;
                const QString file = ResolveDesignPath(GetValue(lines.at(i)));
                // The cache shows a picture it cannot read as its placeholder; the design plays on.
                CheckDesignFile(file, QStringLiteral("picture"));
                // The returned picture is dropped: the call is there to bring the file into the
                // shared cache before a state asks for it.
                MediaCache().GetBitmap(file);
            }
        } else if (kind == QLatin1String("MainDialog")) {
            m_mainDialog->ReadObject(lines, i, kQzStructure);
        } else if (kind == QLatin1String("Web")) {
            m_mainWeb->ReadObject(lines, i, kQzStructure);
        } else if (kind == QLatin1String("Toolweb") || kind == QLatin1String("Panel") ||
                   kind == QLatin1String("Label") || kind == QLatin1String("Button") || kind == QLatin1String("Edit")) {
            TQzFel* object = nullptr;
            if (kind == QLatin1String("Toolweb"))
                object = new TQzToolWeb(this, this);
            else if (kind == QLatin1String("Panel"))
                object = new TQzPanel(this, this);
            else if (kind == QLatin1String("Label"))
                object = new TQzLabel(this, this);
            else if (kind == QLatin1String("Button"))
                object = new TQzButton(this, this);
            else
                object = new TQzEdit(this, this);
            object->ReadObject(lines, i, kQzStructure);
        } else if (kind == QLatin1String("State")) {
            // The state's name stands on the line after its "Object" line. If that line is the
            // last one, say index 9 of 10 lines, the error is raised for index 10 before a state
            // is created.
            if (i + 1 >= lines.size())
                QzIndexError(i + 1);
            auto* state = new TQzState(this, this);
            ++i;
            state->SetName(GetValue(lines.at(i)));
            // Entered in the list before its body is read, in reading order. FindState goes
            // through the list from the front, so the first of two states with the same name is
            // the one applied.
            m_states << qMakePair(state->Name(), state);
            state->ReadObject(lines, i, kQzStructure);
        } else if (kind != QLatin1String("Sounds") && kind != QLatin1String("Additional") &&
                   kind != QLatin1String("Setup")) {
            // Lines of blocks the player does not know are passed over one by one.
            qCWarning(lcPlayer).noquote()
                << "The design holds an object of the unknown kind \"" + kind + "\" at line" << i + 1;
        }
    }
}

// The list keeps duplicates and reading order for Objects() and the lists by kind, while the index
// serves lookups by name. Both must be filled together, since FindObject tries the index first.
void TXFBuilder::RegisterObject(const QString& name, TQzFel* object) {
    m_objects << qMakePair(name, object);
    const QString key = name.toCaseFolded();
    if (!m_objectIndex.contains(key)) // a later object of the same name is never found
        m_objectIndex.insert(key, object);
}

TQzFel* TXFBuilder::FindObject(const QString& name) const {
    if (TQzFel* found = m_objectIndex.value(name.toCaseFolded()))
        return found;
    // The names that folding and comparing without case treat differently, if any.
    for (const auto& [key, object] : m_objects)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return object;
    return nullptr;
}

TQzState* TXFBuilder::FindState(const QString& name) const {
    for (const auto& [key, state] : m_states)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return state;
    return nullptr;
}

// The two fixed objects are compared by pointer and answered first: children of the main web sit
// in the browser view, children of the main dialog in the window itself. The const_cast is needed
// because a widget's parent cannot be const.
QWidget* TXFBuilder::FindParentControl(const QString& name) const {
    TQzFel* object = FindObject(name);
    if (!object)
        return nullptr;
    if (object == m_mainWeb)
        return m_web;
    if (object == m_mainDialog)
        return const_cast<TXFBuilder*>(this);
    if (auto* control = qobject_cast<TQzControlFel*>(object))
        return control->Control();
    return nullptr;
}

QList<TQzToolWeb*> TXFBuilder::ToolWebs() const {
    return objectsOf<TQzToolWeb>(m_objects);
}

QList<TQzPanel*> TXFBuilder::Panels() const {
    return objectsOf<TQzPanel>(m_objects);
}

QList<TQzLabel*> TXFBuilder::Labels() const {
    return objectsOf<TQzLabel>(m_objects);
}

QList<TQzEdit*> TXFBuilder::Edits() const {
    return objectsOf<TQzEdit>(m_objects);
}

QList<TQzButton*> TXFBuilder::Buttons() const {
    return objectsOf<TQzButton>(m_objects);
}

QzSizes TXFBuilder::PlacementSizes() const {
    QzSizes sizes;
    sizes.W = width();
    sizes.H = height();
    // The picture comes from the cache under its resolved path. If the file cannot be read, SW and
    // SH are the size of the cache's placeholder.
    const QImage skin = MediaCache().GetBitmap(ResolveDesignPath(m_mainDialog->Bitmap));
    sizes.SW = skin.width();
    sizes.SH = skin.height();
    sizes.DW = m_mainDialog->Width;
    sizes.DH = m_mainDialog->Height;
    return sizes;
}

// ---- states --------------------------------------------------------------------------------------

void TXFBuilder::SetState(const QString& text) {
    // Set before the state is applied, because panels ask ApplyFreePanelTop() while they are being
    // placed. The flag keeps its value until the next SetState or ChangeState.
    m_applyFreePanelTop = true;
    applyStateRequest(text);
}

void TXFBuilder::ChangeState(const QString& text) {
    m_applyFreePanelTop = false;
    applyStateRequest(text);
}

// The name and the size work independently: "Small,300,200" with no state "Small" still resizes
// the window to 300 by 200 and leaves the current state as it was. The resize comes last, so
// Resized() moves controls that already stand where the new state put them.
void TXFBuilder::applyStateRequest(const QString& text) {
    const QzStateRequest request = ParseStateRequest(text);
    if (TQzState* state = FindState(request.Name)) {
        ApplyState(state);
        m_currentState = request.Name;
    }
    if (request.ShouldResize())
        setGeometry(x(), y(), request.Width, request.Height);
}

// Walks the state's stored lines much as the loader walks the design, but looks objects up by name
// instead of creating them. The stacking order is cleared first and applied once at the end, when
// the blocks have been read.
void TXFBuilder::ApplyState(TQzState* state) {
    // Paths are resolved once for the whole state (and anew for the next one, as files may come and go).
    const bool ownsPaths = !m_resolvedPaths;
    if (ownsPaths)
        m_resolvedPaths.emplace();
    // A guard, because reading an object can raise an error and the cache must not outlive the
    // state. A nested call finds the cache already there, does not own it and leaves it to the
    // outer call.
    const auto forgetPaths = qScopeGuard([this, ownsPaths] {
        if (ownsPaths)
            m_resolvedPaths.reset();
    });
    m_zOrderer.Clear();
    const QStringList& lines = state->Lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (GetKey(lines.at(i)) != QLatin1String("Object"))
            continue;
        const QString kind = GetValue(lines.at(i));
        if (kind == QLatin1String("MainDialog")) {
            m_mainDialog->ReadObject(lines, i, kQzState);
            const TQzMainDialog& d = *m_mainDialog;
            Skin()->SetKind(4);
            SetAlphaThreshold(100);
            SetShape(fsAlpha);
            Skin()->SetInsets({d.ILeft, d.ITop, d.IRight, d.IBottom});
            const QString bitmap = ResolveDesignPath(d.Bitmap);
            CheckDesignFile(bitmap, QStringLiteral("window picture"));
            Skin()->SetFileName(bitmap);
            const QImage picture = MediaCache().GetBitmap(bitmap);
            // IRight and IBottom count from the picture's left and top edge. A picture 200 wide
            // with ILeft 20 and IRight 180 has fixed borders of 20 and 20, so the minimum width is
            // 200 + 20 - 180 + 2 = 42. Insets that would give a negative size are raised to 0.
            setMinimumSize(std::max(0, picture.width() + d.ILeft - d.IRight + 2),
                           std::max(0, picture.height() + d.ITop - d.IBottom + 2));
        } else if (kind == QLatin1String("Web")) {
            m_mainWeb->ReadObject(lines, i, kQzState);
            m_mainWeb->Place();
        } else if (kind == QLatin1String("Panel") || kind == QLatin1String("Toolweb") ||
                   kind == QLatin1String("Button") || kind == QLatin1String("Label") || kind == QLatin1String("Edit")) {
            // The name is expected on the line after the "Object" line. When there is none, the
            // null pointer passes through the cast and the block is skipped.
            TQzFel* object = i + 1 < lines.size() ? FindObject(GetValue(lines.at(i + 1))) : nullptr;
            // A block for an object of another kind, or of none, is passed over line by line.
            auto* control = qobject_cast<TQzControlFel*>(object);
            if (!control)
                continue;
            control->ReadObject(lines, i, kQzState);
            // The class of the object found decides the last step, not the kind word of the block.
            // Placing comes after ReadObject because it works from the values just read.
            if (auto* panel = qobject_cast<TQzPanel*>(control))
                panel->Finish();
            else if (auto* toolWeb = qobject_cast<TQzToolWeb*>(control))
                toolWeb->Place();
            else if (auto* button = qobject_cast<TQzButton*>(control))
                button->Finish();
            else if (auto* label = qobject_cast<TQzLabel*>(control))
                label->Place();
            else if (auto* edit = qobject_cast<TQzEdit*>(control))
                edit->Place();
        }
    }
    m_zOrderer.Restack();
}

// ---- showing, closing, moving ---------------------------------------------------------------------

void TXFBuilder::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. They must not start the sounds and pages again; a show() after a hide() does.
    if (!event->spontaneous())
        FormShow();
}

void TXFBuilder::FormShow() {
    Skin()->SetUseInsets(true);
    m_zOrderer.Restack();

    m_startSound->SetWaveName(ResolveDesignPath(m_mainDialog->StartSound));
    m_endSound->SetWaveName(ResolveDesignPath(m_mainDialog->ExitSound));
    CheckDesignFile(m_startSound->WaveName(), QStringLiteral("start sound"));
    CheckDesignFile(m_endSound->WaveName(), QStringLiteral("exit sound"));
    if (m_mainDialog->StartSound != kNoSound)
        m_startSound->Play();

    // A later stand-alone window is opened by a page, and the engine loads the requested page into
    // its view. Navigating here would replace that page.
    if (g_playerCount == 1 || m_inProcess) {
        if (g_commandLine.size() >= 2) {
            m_web->Navigate(g_commandLine.first());
        } else {
            const QString start = ExpandDesignMacros(m_mainWeb, m_mainWeb->Startpage);
            // Without a start page the view shows the empty page: the desktop has no home page to ask.
            m_web->Navigate(start.trimmed().isEmpty() ? QStringLiteral("about:blank") : start);
        }
    }
    // Tool webs are not tied to the player count: each window loads their start pages, and an
    // empty one leaves the view alone.
    for (TQzToolWeb* toolWeb : ToolWebs()) {
        const QString start = ExpandDesignMacros(toolWeb, toolWeb->Startpage);
        if (!start.trimmed().isEmpty())
            toolWeb->NavigateStartpage(start);
    }

    // The designed size comes before the state, since placement works from the window's present
    // size. The state may bring a size of its own, which then wins. Panels become visible after
    // the state has placed them, and maximising comes last so that no setGeometry undoes it.
    if (m_mainDialog->Width > 0 && m_mainDialog->Height > 0)
        setGeometry(x(), y(), m_mainDialog->Width, m_mainDialog->Height);
    SetState(m_mainDialog->NormalState);
    for (TQzPanel* panel : Panels())
        panel->ApplyVisible();
    if (m_mainDialog->Position == QLatin1String("Maximized"))
        showMaximized();
}

void TXFBuilder::closeEvent(QCloseEvent* event) {
    // The designer's preview closes without the exit sound and without writing edit texts to the
    // registry.
    if (!m_inProcess)
        FormClose();
    // Panels can have windows of their own, which would stay on the screen after this one has
    // closed.
    for (TQzPanel* panel : Panels())
        if (panel->PanelWindow())
            panel->PanelWindow()->hide();
    TFelForm::closeEvent(event);
}

void TXFBuilder::FormClose() {
    for (TQzEdit* edit : Edits())
        if (edit->Style == QLatin1String("Registry Buffered"))
            edit->SaveToRegistry();
    if (m_mainDialog->ExitSound != kNoSound)
        m_endSound->Play();
}

void TXFBuilder::moveEvent(QMoveEvent* event) {
    TFelForm::moveEvent(event);
    PlaceFollowingPanels();
}

void TXFBuilder::Resized() {
    // The first call has no earlier size to compare with and just records one. After that, a web
    // panel filling a window of 758 fills it again at 858.
    const QSize now = size();
    // Controls of the window keep their anchored distances (the web panel is anchored on every side).
    if (m_lastSize.isValid() && m_lastSize != now) {
        m_webPanel->setGeometry(FollowAnchors(m_webPanel->geometry(), {true, true, true, true}, m_lastSize, now));
        for (const auto& [name, object] : m_objects) {
            auto* control = qobject_cast<TQzControlFel*>(object);
            // Panels are left out here because PlaceFollowingPanels handles those that follow the
            // window. Controls inside a panel are left out by the parent test below, as their
            // distances are to the panel.
            if (!control || qobject_cast<TQzPanel*>(control))
                continue;
            QWidget* widget = control->Control();
            if (widget && widget->parentWidget() == this)
                widget->setGeometry(FollowAnchors(widget->geometry(), control->Anchors(), m_lastSize, now));
        }
    }
    // Stored after the loop, which still needs the old size, and before the base class and the
    // panels run, so a further resize from there is measured from the new size.
    m_lastSize = now;
    TFelForm::Resized();
    PlaceFollowingPanels();
}

void TXFBuilder::PlaceFollowingPanels() {
    for (TQzPanel* panel : Panels())
        if (panel->FollowsWindow())
            panel->Place();
}

void TXFBuilder::StartMoveItemLayer(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        StartWindowMove();
}

void TXFBuilder::StartWindowMove() {
    // There is no handle until the window has been created in the window system; a request before
    // that does nothing.
    if (QWindow* handle = windowHandle())
        handle->startSystemMove();
}

void TXFBuilder::StartWindowResize() {
    if (QWindow* handle = windowHandle())
        handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
}

// ---- favourites ------------------------------------------------------------------------------------

QString TXFBuilder::FavoritesFolder() {
    return KitDir() + QStringLiteral("/Favorites");
}

int TXFBuilder::FavoritesWidth() const {
    // isHidden() tells whether the list itself was hidden, so the answer also holds while the
    // whole window is not yet shown.
    return m_favorites->isHidden() ? 0 : m_webSplitter->sizes().value(0);
}

void TXFBuilder::SetFavoritesWidth(int width) {
    if (width <= 0) {
        m_favorites->hide();
        return;
    }
    ReloadFavorites();
    m_favorites->show();
    // The view keeps at least one pixel. In a splitter 758 wide, a width of 200 gives 200 and 558;
    // in one only 150 wide the total becomes 201, giving 200 and 1.
    const int total = std::max(m_webSplitter->width(), width + 1);
    m_webSplitter->setSizes({width, total - width});
}

void TXFBuilder::ReloadFavorites() {
    m_favorites->clear();
    // Each favourite is an Internet shortcut: "URL=" in its "[InternetShortcut]" section.
    QDirIterator it(FavoritesFolder(), {QStringLiteral("*.url")}, QDir::Files, QDirIterator::Subdirectories);
    // The limit counts entries made, not files looked at. Above it, the folder's reading order
    // decides which favourites appear, since sorting comes afterwards.
    while (it.hasNext() && m_favorites->count() < kMaxFavorites) {
        const QString file = it.next();
        QFile in(file);
        // The size is checked before opening, so a huge file with the right ending is never read
        // into memory. Files that cannot be opened are skipped without a message.
        if (in.size() > 64 * 1024 || !in.open(QIODevice::ReadOnly))
            continue;
        QString url;
        for (const QByteArray& line : in.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.startsWith(QLatin1String("URL="), Qt::CaseInsensitive))
                url = text.mid(4);
        }
        if (url.isEmpty())
            continue;
        // Creating the item with the list as its parent also adds it. The address goes under
        // Qt::UserRole, where the activation handler set up in the constructor reads it.
        auto* item = new QListWidgetItem(QFileInfo(file).completeBaseName(), m_favorites);
        item->setData(Qt::UserRole, url);
    }
    m_favorites->sortItems();
}

// ---- the main view's events ------------------------------------------------------------------------

void TXFBuilder::ShowTitle(const QString& text) {
    for (TQzLabel* label : Labels())
        if (label->Style == QLatin1String("Page Title") && label->Label())
            label->Label()->setText(text);
}

void TXFBuilder::ShowStatus(const QString& text) {
    for (TQzLabel* label : Labels())
        if (label->Style == QLatin1String("Status") && label->Label())
            label->Label()->setText(text);
}

void TXFBuilder::WebTitleChange(const QString& text) {
    if (text == m_mainWeb->LastTitle)
        return;
    // Stored before the hooks run, so a hook that leads back here with the same title ends at the
    // comparison above. Titles reach the labels whatever the hooks do.
    m_mainWeb->LastTitle = text;
    RunTitleHooks(m_mainWeb->Hooks(), text);
    ShowTitle(text);
}

void TXFBuilder::WebStatusTextChange(const QString& text) {
    if (text == m_mainWeb->LastStatus)
        return;
    m_mainWeb->LastStatus = text;
    // Unlike a title, a status text can be taken over by a hook; the labels then keep what they
    // show.
    if (!RunStatusHooks(m_mainWeb->Hooks(), text))
        ShowStatus(text);
}

void TXFBuilder::WebBeforeNavigate2(const QString& url, bool* cancel) {
    // The hooks decide first. A cancelled navigation leaves the address bars unchanged, and so
    // does one in another view, since the bars must target the main view.
    RunUrlHooks(m_mainWeb->Hooks(), url, cancel);
    if (*cancel)
        return;
    for (TQzEdit* edit : Edits())
        if (edit->IsAddressBar() && edit->TargetView() == m_web)
            edit->ShowAddress(url);
}

void TXFBuilder::WebCommandStateChange(int command, bool enable) {
    // The name has to match the one the constructor gives the main web object, as the buttons are
    // matched to their view by it.
    EnableHistoryButtons(this, QStringLiteral("Main Web"), command, enable);
}

void TXFBuilder::WebNewWindow2(bool* cancel, platform::web::WebBrowser** browser) {
    if (m_inProcess) {
        *cancel = true;
        return;
    }
    const QString choice = m_mainWeb->NewWindow;
    if (choice == QLatin1String("Cancel")) {
        *cancel = true;
    } else if (choice == QLatin1String("Allow")) {
        TXFBuilder* window = nullptr;
        try {
            // The constructor reads the design file anew, so it can fail even though this window
            // loaded it earlier. The page's request is then cancelled and this window plays on.
            window = new TXFBuilder(false, parentWidget());
        } catch (const KitError& error) {
            qCWarning(lcPlayer) << "No new player window:" << error.message();
            *cancel = true;
            return;
        }
        // Nothing here keeps the new window, so it deletes itself when closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Not on top of this window, where it would hide that a second one opened.
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        window->move(NewWindowPosition(frameGeometry(), shown ? shown->availableGeometry() : QRect()));
        window->show();
        *browser = window->Web();
        emit NewPlayerWindow(window);
    }
    // Any other choice leaves the request alone: the desktop's browser opens the page.
}

void TXFBuilder::WebCloseQuery() {
    close();
}

void TXFBuilder::WebFullScreen(bool on) {
    if (on)
        showMaximized();
    else
        showNormal();
}

void TXFBuilder::WebWindowSetGeometry(const QRect& geometry) {
    move(geometry.topLeft());
    // The page asks for a size of its view, so the difference is added to the window. With a
    // window of 758 by 494, a view of 700 by 450 and a request for 400 by 300, the window becomes
    // 458 by 344.
    resize(width() + geometry.width() - m_web->width(), height() + geometry.height() - m_web->height());
}

void TXFBuilder::WebToolBar(bool visible) {
    // Goes through ChangeState rather than SetState, so "Free" panels stay at the height where the
    // user left them.
    ChangeState(visible ? m_mainDialog->NormalState : m_mainDialog->PoppedState);
}

} // namespace kit
