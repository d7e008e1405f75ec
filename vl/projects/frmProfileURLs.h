#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QFrame;
class QPushButton;

namespace platform::ui {
class ListItem;
class ListView;
} // namespace platform::ui

class frmHTTP; // the HTTP pool (vl/net) is declared outside namespace vl

namespace vl {

class clsProfile;
class clsURL;
class frmProfile;

// The profile editor's URL list on its first tab, with its five buttons and the online tools: verify
// the selected URLs, show a page's meta tags, load the site fields from a page. It works on the
// editor's current profile and marks the editor changed.
class ProfileUrlPage : public QObject {
    Q_OBJECT
public:
    // Makes lvwURL and the five URL buttons inside `fraURL` and connects them and the editor's
    // cmdFillMetaTag.
    ProfileUrlPage(frmProfile& editor, QFrame* fraURL);

    void PopulateURLList();
    void UpdateURLButtonsUI();
    // Replaces the profile's URLs by the list's rows.
    void CollectURLs();
    void ClearURLs();
    // Reads the profile's URLs from its file again and lists them.
    void RefreachURL();
    // Drops the running online command's pool (closing the window).
    void UnloadHttp();
    // Sizes the list to `widthTwips` inside its frame and puts the buttons under it.
    void ResizeList(int widthTwips);
    // The height in twips the URL frame needs to show the list's header, four rows and the buttons,
    // with the list `widthTwips` wide.
    int MinimumFrameHeight(int widthTwips) const;
    // True while an online command runs.
    bool Busy() const { return m_bBusy; }

    // One row per URL (a URL the list holds already, compared without case, is not added again);
    // marks the editor changed in every case.
    void AddURLItem(const clsURL& record);
    // The text of the first selected row, "" when none.
    QString SelectedURL() const;

    // The URL commands, as their buttons (and the Delete key, and the in-place edit) run them.
    void cmdAddURL_Click();
    void cmdVerify_Click();
    void cmdDeleteURL_Click();
    void cmdMetaTag_Click();
    void cmdViewReport_Click();
    void cmdFillMetaTag_Click();
    void lvwURL_AfterLabelEdit(platform::ui::ListItem* item, const QString& newString, bool& cancel);

    platform::ui::ListView* lvwURL = nullptr;
    QPushButton *cmdAddURL = nullptr, *cmdVerify = nullptr, *cmdDeleteURL = nullptr, *cmdMetaTag = nullptr,
                *cmdViewReport = nullptr;

private:
    // The five buttons under the list, in their row's order.
    QList<QPushButton*> urlButtons() const;
    // What the pool of the running online command serves.
    enum HttpAction { VerifyAction = 0, MetaTagAction = 1, LoadSiteInfoAction = 2 };

    // Runs the Add URL dialog and lists the URLs ticked there.
    void AddURLFromLocalFolder();
    // Opens the first selected URL's submission report, or warns that there is none.
    void ViewReport();
    // The completions of the three online commands; `url`: the page asked for.
    void NextVerify(qint32 status, const QString& data);
    void getMetaTag(const QString& url, qint32 status, const QString& data);
    void FillMetaTag(const QString& url, qint32 status, const QString& data);
    // A page that is no text (UTF-16 without its byte-order mark, a binary file), or (`charset` given) one
    // declaring a character set the text table does not read, is said in a box.
    void sayUnreadable(const QString& url, const QString& charset = {});
    // The editor still shows the profile the running command was started on.
    bool requestedProfileShown() const;
    // Ends the running command without filling anything and says so on the status line: `what` `url` (the
    // reply's subject, "The site info from ") was for a profile no longer shown; `outcome` ends the text.
    void endForProfileLeft(const QString& id, const QString& what, const QString& url, const QString& outcome);
    // Lets go of the pool; a busy one goes once its request has stopped.
    void releaseHttp();
    // A new loaded pool of `connections` slots whose completions reach this page's handler of `action`;
    // the command belongs to the profile the editor shows now.
    void newHttp(int connections, HttpAction action, const QString& url = {});
    // Host status, progress bar, pointer and busy flag for a request starting on `url`.
    void beginRequest(const QString& url, int progressMax);
    // Back to idle: status emptied, progress hidden, pointer normal, busy cleared, buttons updated.
    void endRequest();
    // One page for the meta-tag pop-up or the site fields.
    void requestPage(HttpAction action, const QString& url);
    // Moves the progress on; true when the page came (status 200 and a body), with the wait text shown.
    bool pageArrived(qint32 status, const QString& data);

    frmProfile& m_editor;
    QFrame* m_fraURL;
    bool m_bBusy = false;
    HttpAction m_iHttpAction = VerifyAction;
    // The URL being verified and its row (from 1).
    QString m_sVerifyURL;
    int m_iVerifyIndex = 0;
    QPointer<frmHTTP> m_frmHttp;
    // The profile the running command was started on, and its web site's name then.
    QString m_sRequestProject;
    QString m_sRequestSite;
    // The host's progress value, which the verification advances.
    int m_iProgressValue = 0;
};

} // namespace vl
