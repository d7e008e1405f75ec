#pragma once

#include "platform/ui/Forms.h"

#include <QString>
#include <QStringList>

#include <array>

class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class frmHTTP;

namespace platform::ui {
class ListItem;
class ListView;
class TabbedDialog;
} // namespace platform::ui

namespace vl {

// "Add URL": collects URLs for a web-site profile in one sorted, ticked list, from a typed address, a
// text file of addresses, the links of one web page, or the web-page files of a local folder mapped
// onto a domain. A URL already listed (compared without case) is not listed twice.
//
// The caller creates it, sets DefultWebsite, calls showModal(), reads Cancelled and, when it is false,
// the texts of the ticked rows of lvwURLs in list order, and then deletes it. OK, Cancel, Esc and the
// close box only hide it.
class frmAddURL : public platform::ui::ResultDialog {
public:
    explicit frmAddURL(QWidget* parent = nullptr);
    ~frmAddURL() override;

    // The address the caller proposes; it goes into the page box of "Import From Web".
    QString DefultWebsite() const { return m_DefultWebsite; }
    void setDefultWebsite(const QString& url);

    // True after Cancel, Esc or the close box; false after OK.
    bool Cancelled() const { return m_bCancelled; }

    // The address a link of the page at `pageURL` stands for; "" is never returned for a link that
    // holds text. `link` is the raw text after "href=" up to the tag's ">".
    static QString MakeAbsoluteURL(const QString& link, const QString& pageURL);

    platform::ui::TabbedDialog* sstAddURL;
    platform::ui::ListView* lvwURLs;
    QPushButton* cmdHelp;
    QPushButton* cmdDomainManager;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Tab 0, "Add URL".
    QLabel* lblAddURLText;
    QLabel* lblEnterURL;
    QLineEdit* txtEnterURL;
    QPushButton* cmdAddEnterURL;

    // Tab 1, "Import From File".
    QLabel* lblImportText;
    QLabel* lblFileLocation;
    QLineEdit* txtFileLocation;
    QPushButton* cmdOpenFile;
    QPushButton* cmdImport;

    // Tab 2, "Import From Web".
    QLabel* lblWebText;
    QLabel* lblWebURL;
    QLineEdit* txtWebURL;
    QLabel* lblFilterKeyword;
    QLineEdit* txtFilterKeyword;
    QCheckBox* chkSomeDomain;
    QPushButton* cmdGetFromWeb;
    QProgressBar* prgProgress;

    // Tab 3, "Create From Folder".
    QLabel* lblFolderText;
    QLabel* lblDomain;
    QLineEdit* txtDomain;
    QLabel* lblFolder;
    QLineEdit* txtFolder;
    QPushButton* cmdOpenFolder;
    QLabel* lblExtention;
    std::array<QCheckBox*, 3> chkExtention; // ".HTML", ".ASP", ".CGI"
    QCheckBox* chkSubDirectory;
    QPushButton* cmdGetFromFolder;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void InitURLList();
    // Lists the URL; false when it is longer than a profile holds (it is then kept in m_longURLs).
    bool AddListURL(const QString& url);
    // Says which URLs of an import were too long to be added, and forgets them.
    void reportLongURLs();
    void RefreshControls();
    void sstAddURL_Click();
    void cmdAddEnterURL_Click();
    void cmdOpenFile_Click();
    void cmdImport_Click();
    void cmdGetFromWeb_Click();
    void m_frmHttp_Completed(qint16 index, qint32 status, const QString& data);
    void getURL(const QString& page);
    void cmdOpenFolder_Click();
    void cmdGetFromFolder_Click();
    void AddFolderFiles(const QString& folder, const QString& domain, const QString& segment,
                        const QStringList& patterns);
    void lvwURLs_Click(platform::ui::ListItem* item);
    void cmdHelp_Click();
    void cmdDomainManager_Click();
    void showMessage(const QString& key, const QString& text);
    void releasePool();

    QString m_DefultWebsite;
    bool m_bCancelled = false;
    // The page of the last retrieval: relative links resolve against it and its host is "the same domain".
    QString m_sPageURL;
    QString m_sPageFilter;         // the filter words and
    bool m_bPageSameDomain = true; // the same-domain tick at the request
    bool m_bBusy = false;
    frmHTTP* m_frmHttp = nullptr;
    // The URLs refused since the last report.
    QStringList m_longURLs;
};

} // namespace vl
