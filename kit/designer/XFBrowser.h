#pragma once

#include "kit/designer/DesignSurface.h"
#include "kit/designer/XFObjects.h"
#include "kit/designer/XFSetup.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

// The open design of the designer: its objects, states, file lists and build settings, the project
// text (".XF"), the design file "Config.FEL", "Setup.ini", and object texts for copy and paste.
namespace kit {

class TXFBrowser {
public:
    // Largest design text read (a project text, a design file or an object file).
    static constexpr qint64 kMaxDesignFileBytes = kit::kMaxDesignFileBytes;
    // The size of a tool web placed on a window: that of the picture that follows the mouse meanwhile.
    static constexpr int kNewToolWebWidth = 120;
    static constexpr int kNewToolWebHeight = 90;

    // The project reads its pictures through `pictures`, which outlives it.
    explicit TXFBrowser(TXFPictureSource& pictures);
    ~TXFBrowser();
    TXFBrowser(const TXFBrowser&) = delete;
    TXFBrowser& operator=(const TXFBrowser&) = delete;

    // The kit's folder without a trailing separator; stock pictures are found under it.
    QString KitDir;
    // The design's own file, "" while it was never saved: a build folder's marker names it.
    QString DesignFile;
    // What a build folder's marker names this design by.
    QString DesignName() const;
    // 0 button, 1 label, 2 image, 3 edit, 4 none, 5 panel, 6 tool web.
    int NewObjectKind = 4;
    QString CurrentState;
    QStringList CollectedNames, CollectedPaths;
    QStringList CopyBuffer;

    TXFBitmaps Bitmaps;
    TXFSounds Sounds;
    TXFPictureSource& Pictures() const { return *m_pictures; }
    TXFMainDialog* MainDialog() const { return m_mainDialog; }
    TXFMainWeb* MainWeb() const { return m_mainWeb; }
    TXFSetup& Setup() { return *m_setup; }
    const TXFSetup& Setup() const { return *m_setup; }

    TXFFel* Selected() const { return m_selected; }
    // Selects the object; with a surface, the surface selects its control (and frames it).
    void SelectObject(TXFFel* object);
    std::function<void(TXFFel*)> OnSelect;
    std::function<void()> OnObjectsChanged;

    // The view of the design (the designer's surface window), owned here once set: the model alone needs
    // none. Set it once; the view is gone before the objects it shows.
    TDesignSurface* Surface() const { return m_surface.get(); }
    void SetSurface(std::unique_ptr<TDesignSurface> surface);
    bool HasSurface() const { return m_surface != nullptr; }
    void HidePanels();
    void ShowPanels();
    // The surface frames its selected control again.
    void RefreshSelection();
    // The surface selected the control that stands for `object` (nullptr: for no object).
    void ControlSelected(TXFFel* object);
    // While set, the next left press on a control or on the surface picks that pixel's colour.
    bool ColorPicking = false;

    // The object list: "Main Web", "Main Dialog", then every object in registration order.
    const QList<std::pair<QString, TXFFel*>>& Objects() const { return m_objects; }
    TXFFel* FindObject(const QString& name) const;
    void RegisterObject(const QString& name, TXFFel* object);
    TXFFel* FindParentControl(const QString& name) const;
    QString ParentName(const TXFFel* object) const;
    // The topmost panel window holding the screen point, else the main window when it holds it.
    TXFFel* FormAt(int x, int y) const;

    int ButtonCount() const { return countOf(XFKind::Button); }
    int LabelCount() const { return countOf(XFKind::Label); }
    int EditCount() const { return countOf(XFKind::Edit); }
    int PanelCount() const { return countOf(XFKind::Panel); }
    int ToolWebCount() const { return countOf(XFKind::ToolWeb); }
    TXFButton* GetButton(int n) const { return static_cast<TXFButton*>(nthOf(XFKind::Button, n)); }
    TXFLabel* GetLabel(int n) const { return static_cast<TXFLabel*>(nthOf(XFKind::Label, n)); }
    TXFEdit* GetEdit(int n) const { return static_cast<TXFEdit*>(nthOf(XFKind::Edit, n)); }
    TXFPanel* GetPanel(int n) const { return static_cast<TXFPanel*>(nthOf(XFKind::Panel, n)); }
    TXFToolWeb* GetToolWeb(int n) const { return static_cast<TXFToolWeb*>(nthOf(XFKind::ToolWeb, n)); }
    QList<TXFFel*> ComponentsOf(XFKind kind) const;

    QString UniqueObjectName(const QString& base) const;
    QString UniqueStateName(const QString& base) const;

    // Objects.
    TXFFel* CreateObjectAt(int x, int y);
    TXFButton* CreateButton(int left, int top);
    TXFLabel* CreateLabel(int left, int top);
    TXFEdit* CreateEdit(int left, int top);
    TXFToolWeb* CreateToolWeb(int left, int top);
    TXFPanel* CreatePanel(int left, int top);
    TXFImage* CreateImage(int left, int top);
    void DeleteObject(TXFFel* object);
    void DeleteSelectedObject();
    void RenameObject(const QString& oldName, const QString& newName);
    void GetActionNames(const QString& target, QStringList& list) const;
    void PurgeBitmaps();
    void PurgeSounds();

    // States.
    const std::vector<std::unique_ptr<TXFState>>& States() const { return m_states; }
    TXFState* FindState(const QString& name) const;
    TXFState* AddState();
    void StoreState(TXFState* state);
    void ApplyState(TXFState* state);
    // Stores the current state and applies the one named. A state whose text is damaged (a block without
    // its "end", a bad number) raises KitError and is not entered: the objects keep the current look.
    void SetCurrentState(const QString& name);
    // False, changing nothing, for a name that is "" or that another state bears.
    bool RenameState(const QString& oldName, const QString& newName);
    void DeleteState(qsizetype n);
    bool IsMainState() const { return CurrentState == QLatin1String("Main State"); }
    int StateColor() const { return IsMainState() ? 0x804000 : 0xE3E3E3; }
    // Collects a control with its "ZOrder=" number while a state is applied.
    void AddZOrder(TXFFel* object, int number);

    // The project text. Loading raises KitError and keeps what was read ("Not a design: " and the file
    // for a text without the "Ostrafel=" header line); a project whose load failed refuses to be saved,
    // so that it never replaces the file it came from. A design of more objects than kMaxDesignObjects is
    // refused before anything is read into the project.
    void SaveToFile(const QString& path) const;
    void LoadFromFile(const QString& path);
    bool LoadFailed() const { return m_loadFailed; }
    QStringList ProjectText() const;

    // The design file and the builds. `target` is the path of the built program; mode "Raw", "Setup"
    // or "Export".
    void Build(const QString& target, const QString& mode);
    // The lines of "Config.FEL" as Build writes them (the files are collected, not copied).
    QStringList DesignFileText(const QString& mode);
    void CollectFiles(const QStringList& lines);
    QString UniqueFileName(const QString& name) const;
    void RewritePaths(QStringList& lines) const;
    void RemoveIgnoredPanels(QStringList& lines) const;
    void CopyFiles(const QString& folder) const;
    // The lines of "Setup.ini" from the collection of the preceding "Setup" build, and their file.
    QStringList SetupIniText() const;
    // Refuses (KitError naming them) a control panel that lacks any of the setup's "Back", "Forward" and
    // "Cancel" buttons: buttons on the panel whose action targets the panel's first Web. Without them the
    // setup's users could neither go on nor leave it.
    void CheckSetupButtons() const;
    void WriteSetupIni(const QString& folder) const;
    // The kit's work folder of setup builds and exports: KitDir + "/temp".
    QString WorkDir() const;
    // The setup set, after a "Setup" build into WorkDir() + "/" + the bare name of TargetFile: the setup
    // program named SetupName and "Data.Fel" beside TargetFile, the uninstaller, "Setup.ini" and the
    // archives in the work folder.
    void BuildSetup();
    // The archives "gfx.x", "snd.x", "add.x" and "Data.Fel" of a setup set in `folder`.
    void PackSetup(const QString& folder);
    // The export file at `path`, after an "Export" build into WorkDir().
    void Export(const QString& path);
    // The archives "gfx.x", "snd.x", "add.x" and "Data.Fel" of an export in `folder`.
    void PackExport(const QString& folder);

    // Object texts.
    void CopyObject(QStringList& lines) const;
    void PasteObject(QStringList& lines);
    void Paste(); // offsets the copy buffer and pastes it
    static void OffsetObjectText(QStringList& lines);
    static void RenameInObjectText(const QString& oldName, const QString& newName, QStringList& lines);
    QString UniquePasteName(const QString& name, const QStringList& taken) const;
    void SaveObjectToFile(const QString& path) const;
    void LoadObjectFromFile(const QString& path);

private:
    template <class T> T* create();
    template <class T> T* createAt(int left, int top);
    int countOf(XFKind kind) const;
    TXFFel* nthOf(XFKind kind, int n) const;
    void unregister(TXFFel* object);
    void destroy(TXFFel* object);
    TXFFel* createOfType(const QString& type);
    QStringList designText() const;
    // Hooks are the same in every state: a hooks block standing in a state's web block (a design may hold
    // its only hook there) is read into the view's hooks, one equal to a hook the view holds passed over,
    // and taken out of the state, so that the hook is kept and saved once, with the view.
    void takeStateHooks(TXFState* state);
    // Puts the objects read from a text in the order a save writes them (the main web and window, then the
    // kinds in the order of their blocks, each in creation order), the order reading the saved text gives:
    // a state stored after a load then lists its objects as it does after the next load.
    void orderObjectsAsSaved();
    // What "Setup.ini" tells of the control panel: the panel named ControlPanel, the first Web on it, in
    // creation order, and the buttons on it whose action targets exactly that Web.
    struct SetupPanelParts {
        TXFPanel* panel = nullptr;
        TXFToolWeb* pages = nullptr;
        QList<TXFButton*> buttons;
    };
    SetupPanelParts setupPanelParts() const;

    void syncSurface();
    // Claims the folder of a build of `program` for this design (ClaimTargetFolder).
    void claimBuildFolder(const QString& folder, const QString& program) const;

    TXFPictureSource* m_pictures;
    std::unique_ptr<TDesignSurface> m_surface;
    std::vector<std::unique_ptr<TXFFel>> m_components; // creation order
    QList<std::pair<QString, TXFFel*>> m_objects;
    QHash<QString, TXFFel*> m_byName; // case-folded name
    QSet<const TXFFel*> m_registered; // the objects of m_objects
    std::vector<std::unique_ptr<TXFState>> m_states;
    // The state the objects show, the one SetCurrentState applied last (none before): the objects' look is
    // stored into it alone, whatever its name. A damaged text may name a state "", which CurrentState holds
    // before any state is current, too.
    TXFState* m_current = nullptr;
    QList<std::pair<TXFFel*, int>> m_zorder;
    TXFMainDialog* m_mainDialog = nullptr;
    TXFMainWeb* m_mainWeb = nullptr;
    std::unique_ptr<TXFSetup> m_setup;
    TXFFel* m_selected = nullptr;
    bool m_loadFailed = false;
    // Tells this design's builds from those of other unsaved designs.
    QString m_session;
};

// Refuses (KitError) a folder that a build or an import must never fill: the home folder, "/" and the
// kit folder itself.
void RefuseTargetFolder(const QString& folder, const QString& kitDir);

// The file a build or an import leaves in the folder it fills, one line a design: "Program=" and the
// name of the program built there, a tab, "Design=" and the design file (for a design never saved, the
// unsaved mark and a name of its own); or "Import=" and the name of the imported export. Only a plain
// file of that name is a marker.
inline constexpr char kBuildMarkerName[] = ".ostrafel-build";
inline constexpr qint64 kMaxBuildMarkerBytes = 64 * 1024;
inline constexpr char kUnsavedDesign[] = "unsaved:";
// The line of the marker that a build of `program` from `design` writes.
QString BuildMark(const QString& program, const QString& design);
// Refuses (KitError naming the folder) what RefuseTargetFolder refuses, and a folder that holds anything
// while its marker has none of `marks`: those files are someone else's, or another design's (the error
// names that design). A missing or empty folder is fine.
void CheckTargetFolder(const QString& folder, const QString& kitDir, const QStringList& marks);
// Makes the folder when missing and adds `mark` to its marker (written without following a link), in
// place of the lines `replacing`.
void MarkTargetFolder(const QString& folder, const QString& mark, const QStringList& replacing = {});
// CheckTargetFolder for `mark` or any of `alsoOurs`, then MarkTargetFolder: what a build does before it
// writes anything.
void ClaimTargetFolder(const QString& folder, const QString& kitDir, const QString& mark,
                       const QStringList& alsoOurs = {});

} // namespace kit
