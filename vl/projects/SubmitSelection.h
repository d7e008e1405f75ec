#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vl {

// What a submission chooses from: the projects of the project list, their web-site profiles and each
// profile's URLs, in list order, and which URLs are ticked. The submission window shows it as its tree;
// the unattended run (ScheduledSubmission) holds it without one, and the scheduler's event window shows
// it too, so that the URLs an event names are those a manual run of the same profile would submit.
//
// Each item has the key the tree gives its node, the form the scheduler stores in "Event.dat":
// "Project/<project>", "WebSite/<project>/<profile>", "URL/<profile>/<URL>". A key that is taken adds
// nothing, without a word: a second load adds only what is new, a second profile of one name in its
// project brings no URLs, and a URL shown under another profile of the same name is not added again.
class SubmitSelection {
public:
    enum class Kind { Project, Site, URL };
    // One item added by load, in the order the tree adds its nodes.
    struct Item {
        Kind kind;
        QString key;
        QString parentKey;    // "" for a project
        QString text;         // the project, the profile or the URL
        bool readCut = false; // a URL its profile's file holds longer than it reads back
    };
    struct Site {
        QString project;
        QString webSite;
        QStringList urls;
        QList<bool> ticked;
    };

    static QString projectKey(const QString& project);
    static QString siteKey(const QString& project, const QString& webSite);
    static QString urlKey(const QString& webSite, const QString& url);
    // The kind of a key, read from its first segment alone: the names after it (project, profile, URL)
    // may hold "Project/", "WebSite/" or "URL/" themselves. nullopt for a key of no kind.
    static std::optional<Kind> kindOf(const QString& key);

    // Reads the project list "project.ovj" in the program folder and each new profile's URLs (the
    // profile's own reader, clsProfile::loadURLs); returns what was added. A missing list adds nothing; a
    // list or profile that cannot be read is logged as "frmSubmit_Loadwebsites_Error: " and the others
    // are still read. With `listError` the caller is told instead why the list gave nothing ("File not
    // found" for a missing one) and logs it in its own words.
    QList<Item> load(QString* listError = nullptr);

    const QList<Site>& sites() const { return m_sites; }
    // Ticks the URL of `key`, or every URL below the project or site of `key`. A key that is not held
    // throws the tree's "Element not found" (platform::RuntimeError 35601).
    void tick(const QString& key);
    // The URLs in list order, as their keys; `tickedOnly` only the ticked ones.
    QStringList urlKeys(bool tickedOnly) const;

private:
    struct Node {
        int site = -1; // -1: a project
        int url = -1;  // -1: a project or a site
    };
    void addURLs(QList<Item>& added);

    QList<Site> m_sites;
    QHash<QString, Node> m_keys;
};

} // namespace vl
