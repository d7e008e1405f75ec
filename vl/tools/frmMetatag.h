#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"
#include "vl/tools/MetaTagDrafts.h"
#include "vl/tools/PageFile.h"
#include "vl/tools/clsMetaTag.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class frmHTTP;

namespace platform::ui {
class ImageList;
class ListItem;
class ListView;
class TabbedDialog;
} // namespace platform::ui

namespace vl {

class MetaTagKeptWork;
class ProfileEditorHost;

// "Meta Tag Editor": a child window of the main window bound to the current web-site profile. The user
// lists a local folder, selects a page to see its title and META tags in the fields (a file that is no
// web page is read on a double-click, after a question), sees the head they make on the second tab,
// writes that head into the selected page ("Update") and imports title, keywords and description from
// a web address or a local page. The records and the page editing are modMetaTag's; the window holds the
// record set of the page shown. The fields take values only while a page is shown. What the user typed
// for a page is kept for it (MetaTagDrafts) while other pages, tools or profiles are shown, and shown
// again with it, until it is written; the main window keeps it beyond the window while the program runs
// and asks about it at exit, and a window opened again shows the page typed for last as it was left.
class frmMetatag : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    explicit frmMetatag(QWidget* parent = nullptr);
    ~frmMetatag() override;

    // ProfileForm
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_oProfile; }
    // The folder listed now is kept as the meta-tag folder of the profile held so far.
    void setProfile(std::shared_ptr<clsProfile> profile) override;
    // Lists the profile's meta-tag folder and captions the title line; nothing without a profile.
    void Prepare() override;
    // Captions the window with the profile's name of now.
    void ProfileRenamed() override;
    void MoveSpliter(int x) override;
    // Takes the typing and the options kept by an earlier window of the editor, and gives the window's.
    std::shared_ptr<KeptWork> ShareKeptWork(std::shared_ptr<KeptWork> earlier) override;
    void Resize();

    // ---- The window's operations; its controls call them ----
    void PopulateListView();
    void RetrieveFileMetaTag();
    void EditFileMetaTag();
    // Starts the import of `entered` (as the user typed it): fetched over HTTP, or read when it names
    // a local file.
    void GetMetaTagFromWeb(const QString& entered);
    QString CreateHTMLText();
    // The record set of the page opened last (none before the first opening or update).
    const std::optional<MetaTagCollection>& metaTags() const { return m_colMetaTag; }
    bool changed() const { return m_bChanged; }
    // The page whose values the fields hold: its full path, or "" when no page is selected.
    const QString& shownPage() const { return m_sShownPage; }

    // ---- Controls ----
    QLabel* Image1;
    QLabel* imgTitleBar;
    QLabel* lblFormTitle;
    QLabel* imgHelp;
    QPushButton* cmdHelp;
    QFrame* picSpliterViewer;
    QFrame* picSpliter;
    QLineEdit* txtFolder;
    QPushButton* cmdOpenFolder;
    platform::ui::ListView* lvwDirs;
    platform::ui::ImageList* ImageList1;
    platform::ui::TabbedDialog* sstMetaTag;
    QFrame* fraMetaTag;
    QLabel* lblTitle;
    QLineEdit* txtTitle;
    QLabel* lblNumCharTitle;
    QLabel* lblKeywords;
    QPlainTextEdit* txtKeyword;
    QLabel* lblNumCharKeyword;
    QLabel* lblDescription;
    QPlainTextEdit* txtDescription;
    QLabel* lblNumCharDescription;
    QCheckBox* chkReorder;
    QPushButton* cmdGetMetaTag;
    QFrame* fraOption;
    QLabel* lblRobots;
    QComboBox* cboRobots;
    QLabel* lblAuthor;
    QLineEdit* txtAuthor;
    QLabel* lblCharset;
    QComboBox* cboCharset;
    QCheckBox* chkddFTP;
    QPushButton* cmdUpdate;
    QLabel* lblMetaTagSource;
    QPlainTextEdit* txtMetaTagSource;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void Form_Load();
    void Form_Unload();
    // Keeps the folder shown in the profile; a failure is said in a box.
    void saveFolder();
    void fitListColumns();
    void layoutMetaTagPage();
    void layoutSourcePage();

    void cmdOpenFolder_Click();
    void lvwDirs_DblClick();
    void cmdGetMetaTag_Click();
    void cmdHelp_Click();
    void fieldChanged(QLabel* counter, int length);
    // A field changed: the changed flag is set and Update offered again; what the user changed is kept
    // for the page shown.
    void fieldEdited();
    void sstMetaTag_Click();
    void DownOneLevel();
    void UpOneLevel();

    // The list's selection changed: the page selected shows its own values.
    void lvwDirs_SelectionChanged();
    platform::ui::ListItem* selectedEntry() const;
    QString entryPath(const platform::ui::ListItem* item) const;
    // Shows no page (what was typed for the page shown is kept for it already).
    void leavePage();
    // The page whose values the fields hold ("" for none): the fields take values only for a page, and
    // the page is the one the profile shows again when the editor comes back.
    void setShownPage(const QString& path);
    // What the fields hold as typed for the page shown: a field that shows what it showed of the page is
    // not typed.
    MetaTagDraft typedFields() const;
    // Takes what the fields show now as the page's own values.
    void takePageValues();
    // Keeps what the fields hold as typed for the page shown.
    void keepDraft();
    // After listing: the page the profile showed last, when what was typed for it waits, is selected.
    void showLastPage();
    // Reads the page `item` names into the records and the fields, then what was typed for it before.
    // `asked`: opened by the user's double-click, which asks about a file that is no web page and says in
    // a box why a page cannot be read; a selection says it in the status line.
    void openPage(platform::ui::ListItem* item, bool asked);
    void restoreDraft();
    void sayStatus(const QString& text);

    // The page's records into the fields.
    void showPageTags(MetaTagCollection tags);
    // Names in the status line each field the page holds more than one tag of: the first one is edited.
    void sayRepeatedTags();
    void ShowMetaTags();
    void ClearControls();
    void UpdateMetaTagCol();
    bool ConfirmWebPageFile(platform::ui::ListItem* item);
    void m_frmHttp_Completed(qint16 index, qint32 status, const QString& data);
    // The page and profile shown now, as an import remembers them: its reply fills only the page it was
    // started for.
    QString importTarget() const;
    // An imported page's title, keywords and description into the boxes; a field the page lacks empties its
    // box only when the user says so, and a page that is no text fills nothing and says so.
    void fillImported(const QString& page);
    void endImport();
    void releaseHttp();

    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    int showMessage(const QString& prompt, int style) const;
    // Why a page could not be read (Msg111).
    void showOpenFailure(const QString& path, PageReadError error) const;
    ProfileEditorHost* host() const;
    QString currentFolder() const;

    std::shared_ptr<clsProfile> m_oProfile;
    std::optional<MetaTagCollection> m_colMetaTag;
    MetaTagCollection m_pageTags; // the records of the page shown, as read
    // What the text fields showed of the page shown, before any typing.
    struct PageValues {
        QString title, keywords, description, author;
    } m_pageValues;
    bool m_bChanged = false;
    QString m_sShownPage;
    bool m_bFilling = false; // the window itself is filling the fields
    bool m_bStatusSaid = false;
    // What was typed for pages, and the window's options: this window's own until the main window hands
    // it the one kept by the editor's earlier windows.
    std::shared_ptr<MetaTagKeptWork> m_kept;
    bool m_bMoving = false;
    bool m_bUnloaded = false;
    QString m_sLoadedFolder; // the folder the profile held when it was shown: only a change is written
    int m_pressX = 0;
    int m_splitLeft = 0; // where the splitter bar stands, in twips
    QString m_sURL;
    QString m_sImportPage;    // the page the import running was started for
    QString m_sImportProfile; // the web site of its profile
    QString m_sImportTarget;  // that page with its profile (importTarget)
    QString m_sCaption;
    QString m_sCharacters;
    QPointer<frmHTTP> m_frmHttp;
};

} // namespace vl
