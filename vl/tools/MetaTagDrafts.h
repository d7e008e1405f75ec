#pragma once

#include "vl/projects/clsProfile.h"
#include "vl/tools/clsMetaTag.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// What the meta tag editor keeps of the user's typing for pages it has not written yet, and the one way
// it writes a page: Update and the exit's Yes both go through WritePage.
namespace vl {

// What was typed for one page. A text field the user left as the page showed it is absent: the page's
// own element stays byte for byte. A list without a choice is "" and keeps the page's value the same way
// (a value the list does not offer was never shown, so it cannot have been changed).
struct MetaTagDraft {
    std::optional<QString> title;
    std::optional<QString> keywords;
    std::optional<QString> description;
    std::optional<QString> author;
    QString robots;
    QString charset;
    std::shared_ptr<clsProfile> profile; // the profile shown then: its FTP upload list takes the page
};

// The typing kept by page path, the page each profile showed last and the window's two options: kept
// while the program runs, beyond each window of the editor (the main window holds it and asks about it at
// exit), or as long as the window when no main window holds it. The window layer asks about it and says
// what could not be written.
class MetaTagDrafts {
public:
    QMap<QString, MetaTagDraft> drafts; // by page path
    QHash<QString, QString> lastPages;  // the page shown last, by profile
    bool reorder = false;               // "Make sure above Meta Tags stay on the top of the page"
    bool addToFTP = false;              // "Add to FTP Upload Manager"

    // The exit question, or "" when nothing waits.
    QString exitQuestion() const;

    // Writes every page kept (WritePage) and drops those written, calling `written` for each; gives
    // "path: why" for each page that was not changed, which stays kept.
    QStringList writeKept(const std::function<void(const QString& path, const MetaTagDraft& draft)>& written);

    // The typed fields into a page's records; a field not typed keeps the record's content.
    static void apply(MetaTagCollection& tags, const MetaTagDraft& draft);
    // Reads the page at `path` again and writes into it the fields the user changed, each in place of its
    // first element (EditPageHead; title, keywords and description on top when `reorder`): "" when the page
    // holds them now (or held them already), otherwise why it was not changed (a page that is missing,
    // cannot be read or has no place for a new tag is left as it is).
    static QString WritePage(const QString& path, const MetaTagDraft& draft, bool reorder);
};

} // namespace vl
