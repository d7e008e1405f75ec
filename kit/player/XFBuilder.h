#pragma once

#include "kit/player/QzPlacement.h"
#include "kit/skin/FelForm.h"
#include "kit/skin/PlayerWave.h"
#include "kit/skin/ZOrderer.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QListWidget;
class QSplitter;

namespace platform::web {
class WebBrowser;
}

namespace kit {

class TQzFel;
class TQzState;
class TQzMainWeb;
class TQzMainDialog;
class TQzToolWeb;
class TQzPanel;
class TQzLabel;
class TQzEdit;
class TQzButton;

// The player window: plays a design. Stand-alone (the program Builder, every built browser) it reads
// "Config.FEL" beside its program (or, with no program set, from the current folder) while it is
// constructed; in-process (the designer's preview) it stays empty until LoadDesign.
class TXFBuilder : public TFelForm {
    Q_OBJECT
public:
    // The design file of a stand-alone player, looked for beside its program.
    static inline const QString kDesignFile = QStringLiteral("Config.FEL");
    // How far a window that a page opens stands off the window it came from, right and down.
    static constexpr int kNewWindowOffset = 32;
    // The header line of an obfuscated design file.
    static inline const QString kScrambledHeader = QStringLiteral("Ostrafel=V2.0E");

    // `inProcess` false: the stand-alone player, which loads "Config.FEL" now; a design error
    // (KitError) leaves the constructor. `owner` is the window's parent window in-process.
    explicit TXFBuilder(bool inProcess, QWidget* owner = nullptr);
    ~TXFBuilder() override;

    // Player windows constructed in this process so far (never lowered).
    static int PlayerCount();
    bool IsInProcess() const { return m_inProcess; }

    // Reads a design text (raises KitError: file cannot be opened, list index out of bounds, not a
    // valid integer value, more objects than kMaxDesignObjects). Nothing is placed until the window is
    // shown.
    void LoadDesign(const QString& fileName);

    // "Name" or "Name,width,height": make the state current (SetState also lets panels take their
    // designed top, ChangeState keeps "Free" panels' tops) and, with a size, resize the window.
    void SetState(const QString& text);
    void ChangeState(const QString& text);
    void ApplyState(TQzState* state);

    // The object registered under `name` (letter case ignored, the first entry of a name), or null.
    TQzFel* FindObject(const QString& name) const;
    // The control that holds children of the named object, or null.
    QWidget* FindParentControl(const QString& name) const;
    void RegisterObject(const QString& name, TQzFel* object);
    const QList<QPair<QString, TQzFel*>>& Objects() const { return m_objects; }
    TQzState* FindState(const QString& name) const;
    const QList<QPair<QString, TQzState*>>& States() const { return m_states; }
    // The name of the last state made current by name; "" until then.
    QString CurrentState() const { return m_currentState; }
    bool ApplyFreePanelTop() const { return m_applyFreePanelTop; }

    TQzMainWeb* MainWeb() const { return m_mainWeb; }
    TQzMainDialog* MainDialog() const { return m_mainDialog; }
    // The main browser view and the panel that holds it (with the favourites list).
    platform::web::WebBrowser* Web() const { return m_web; }
    QWidget* WebPanel() const { return m_webPanel; }
    // Every object of a kind, in reading order.
    QList<TQzToolWeb*> ToolWebs() const;
    QList<TQzPanel*> Panels() const;
    QList<TQzLabel*> Labels() const;
    QList<TQzEdit*> Edits() const;
    QList<TQzButton*> Buttons() const;
    TZOrderer& ZOrderer() { return m_zOrderer; }

    // The sizes placement works with (window now, skin picture, design).
    QzSizes PlacementSizes() const;

    // The player's logical current folder: at construction the folder of the design (the process's current
    // folder when no program file is set); actions may change it without touching the process's own. The
    // design and its files are always taken from the design's folder, whatever this folder becomes.
    QString CurrentFolder() const { return m_currentFolder; }
    void SetCurrentFolder(const QString& folder) { m_currentFolder = folder; }

    // The favourites: a list left of the main view, hidden (width 0) until shown, filled from the
    // favourites folder under the kit's per-user folder.
    QListWidget* FavoritesListView() const { return m_favorites; }
    int FavoritesWidth() const;
    void SetFavoritesWidth(int width);
    void ReloadFavorites();
    static QString FavoritesFolder();

    // The user drags the window / sizes it from its bottom-right corner (the window system's own loop).
    void StartWindowMove();
    void StartWindowResize();

    // Labels of style "Page Title" and "Status" show `text`.
    void ShowTitle(const QString& text);
    void ShowStatus(const QString& text);

    // Makes the browser views: the engine's browser unless a test installed another maker.
    using BrowserFactory = std::function<platform::web::WebBrowser*(QWidget* parent)>;
    static void SetBrowserFactory(BrowserFactory factory);
    static platform::web::WebBrowser* CreateBrowser(QWidget* parent);

    // The player program's command-line arguments (without the program): with two or more the first is
    // navigated instead of the start page. Empty unless the program sets them.
    static void SetCommandLine(const QStringList& arguments);
    // The stand-alone player's own program file: its windows read the design beside it, whatever folder the
    // program was started in, and bear its name as their title. Empty (the designer, tests that set none):
    // the current folder's design and the title "XFBuilder".
    static void SetProgramFile(const QString& path);
    static QString ProgramFile();
    // Where a stand-alone window looks for its design.
    static QString StandAloneDesignFolder();
    // Where a window that a page opens goes: offset from `opener`'s top-left, or back at the area's
    // top-left when the offset window would leave `area`.
    static QPoint NewWindowPosition(const QRect& opener, const QRect& area);
    // Tests only: as if no player window had been made in this process.
    static void ResetPlayerCount();

    // A path of the design as a file on disk: a path relative to the folder the window started in (the
    // folder of "Config.FEL"), a stored kit path ("\" first), or a full path; backslashes are separators.
    QString ResolveDesignPath(const QString& stored) const;
    // Logs a file the design names that is not there (the player plays on without it); `what` says
    // what the file is for. "" and "<NoSound>" name no file.
    void CheckDesignFile(const QString& file, const QString& what) const;

    // Events of the main view.
    void WebTitleChange(const QString& text);
    void WebStatusTextChange(const QString& text);
    void WebBeforeNavigate2(const QString& url, bool* cancel);
    void WebCommandStateChange(int command, bool enable);
    void WebNewWindow2(bool* cancel, platform::web::WebBrowser** browser);
    void WebCloseQuery();
    void WebFullScreen(bool on);
    void WebToolBar(bool visible);
    // The window goes where the page asked and changes its size by what the view lacks of the asked size.
    void WebWindowSetGeometry(const QRect& geometry);

    // Every "Relative" and "Menu" panel is placed again relative to the window.
    void PlaceFollowingPanels();

signals:
    // A page asked for another player window and got this one ("NewWindow" is "Allow").
    void NewPlayerWindow(kit::TXFBuilder* window);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void Resized() override;

private:
    void FormShow();
    void FormClose();
    void StartMoveItemLayer(Qt::MouseButton button);
    void applyStateRequest(const QString& text);
    QString resolveDesignPath(const QString& stored) const;
    // LoadDesign on the lines read from `path`.
    void loadDesignLines(const QString& path, const QStringList& lines);

    const bool m_inProcess;
    TPlayerWave* m_startSound;
    TPlayerWave* m_endSound;
    QWidget* m_webPanel;
    QSplitter* m_webSplitter;
    QListWidget* m_favorites;
    platform::web::WebBrowser* m_web;
    TZOrderer m_zOrderer;
    TQzMainWeb* m_mainWeb = nullptr;
    TQzMainDialog* m_mainDialog = nullptr;
    QString m_currentState;
    bool m_applyFreePanelTop = false;
    QList<QPair<QString, TQzFel*>> m_objects;
    // The first object of each case-folded name: a state of many objects finds each at once.
    QHash<QString, TQzFel*> m_objectIndex;
    QList<QPair<QString, TQzState*>> m_states;
    const QString m_designFolder;
    QString m_currentFolder;
    QSize m_lastSize;
    // While a state is applied, the design paths already resolved: its controls name the same few files
    // again and again, and each resolution looks at every folder of the path on disk.
    mutable std::optional<QHash<QString, QString>> m_resolvedPaths;
};

} // namespace kit
