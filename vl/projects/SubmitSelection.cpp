/*
 * Builds the list of projects, profiles and URLs that can be submitted, and keeps which URLs are
 * ticked. load reads the project list and lets addURLs read the URLs of each site it adds. m_keys
 * maps a key to positions in m_sites, which tick uses to find its target, and urlKeys turns the
 * ticked positions back into keys. Positions stay valid because sites and URLs are appended and
 * not removed.
 */
#include "vl/projects/SubmitSelection.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/ProjectList.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <optional>

namespace vl {

namespace {

// The tree control's failure for a key it does not hold.
constexpr int kSelectionElementNotFound = 35601;

} // namespace

QString SubmitSelection::projectKey(const QString& project) {
    return QStringLiteral("Project/") + project;
}

QString SubmitSelection::siteKey(const QString& project, const QString& webSite) {
    return QStringLiteral("WebSite/") + project + u'/' + webSite;
}

QString SubmitSelection::urlKey(const QString& webSite, const QString& url) {
    return QStringLiteral("URL/") + webSite + u'/' + url;
}

std::optional<SubmitSelection::Kind> SubmitSelection::kindOf(const QString& key) {
    // The first segment is taken with its slash: "URL/site/x" gives "URL/". A key without a slash
    // gives indexOf -1, hence an empty segment, and matches no kind.
    const QStringView first = QStringView(key).left(key.indexOf(u'/') + 1);
    if (first.compare(QLatin1String("Project/"), Qt::CaseInsensitive) == 0)
        return Kind::Project;
    if (first.compare(QLatin1String("WebSite/"), Qt::CaseInsensitive) == 0)
        return Kind::Site;
    if (first.compare(QLatin1String("URL/"), Qt::CaseInsensitive) == 0)
        return Kind::URL;
    return std::nullopt;
}

QList<SubmitSelection::Item> SubmitSelection::load(QString* listError) {
    QList<Item> added;
    QString error;
    const std::optional<ProjectList> list = ProjectList::load(ProgramFolder() + QStringLiteral("project.ovj"), &error);
    // Without listError the same failure goes on to the log call at the end, over an empty project
    // list.
    if (!list && listError) {
        *listError = error.isEmpty() ? QStringLiteral("File not found") : error;
        return added;
    }
    for (const ProjectListEntry& project : list ? list->projects : QList<ProjectListEntry>()) {
        const QString key = projectKey(project.name);
        if (!m_keys.contains(key)) {
            m_keys.insert(key, {});
            added.append({Kind::Project, key, QString(), project.name});
        }
        for (const QString& profile : project.profiles) {
            const QString site = siteKey(project.name, profile);
            if (m_keys.contains(site))
                continue;
            // The position is read before the append, so it is the index the new site is about to
            // get.
            m_keys.insert(site, {int(m_sites.size()), -1});
            m_sites.append({project.name, profile, {}, {}});
            added.append({Kind::Site, site, key, profile});
            // The site is already listed at this point: a profile whose URLs cannot be read stays
            // in the tree without them, and the loop goes on.
            try {
                addURLs(added);
            } catch (const std::exception& e) {
                error = platform::describe(e);
            }
        }
    }
    if (!error.isEmpty())
        WriteErrorLog(QStringLiteral("frmSubmit_Loadwebsites_Error: ") + error);
    return added;
}

// The URLs of the site added last.
void SubmitSelection::addURLs(QList<Item>& added) {
    Site& site = m_sites.last();
    clsProfile profile;
    profile.Project = site.project;
    profile.WebSite = site.webSite;
    const std::optional<URLCollection> urls = profile.loadURLs();
    if (!urls)
        return;
    const QString parent = siteKey(site.project, site.webSite);
    for (const clsURL& url : *urls) {
        const QString key = urlKey(site.webSite, url.URL());
        if (m_keys.contains(key))
            continue;
        // urls and ticked grow together, so the size of urls before the append is the index of
        // this URL in both.
        m_keys.insert(key, {int(m_sites.size()) - 1, int(site.urls.size())});
        site.urls << url.URL();
        site.ticked << false;
        added.append({Kind::URL, key, parent, url.URL(), url.ReadCut()});
    }
}

void SubmitSelection::tick(const QString& key) {
    const auto found = m_keys.constFind(key);
    if (found == m_keys.constEnd())
        throw platform::RuntimeError(kSelectionElementNotFound, QStringLiteral("Element not found"),
                                     QStringLiteral("tick"));
    const Node node = *found;
    if (node.url >= 0) {
        m_sites[node.site].ticked[node.url] = true;
        return;
    }
    // A site key ticks its own site. A project's node has site -1, so its sites are found by
    // rebuilding the project key from each site's project name.
    for (int i = 0; i < m_sites.size(); ++i)
        if (node.site == i || (node.site < 0 && key == projectKey(m_sites[i].project)))
            m_sites[i].ticked.fill(true);
}

QStringList SubmitSelection::urlKeys(bool tickedOnly) const {
    QStringList keys;
    for (const Site& site : m_sites)
        for (int i = 0; i < site.urls.size(); ++i)
            if (!tickedOnly || site.ticked[i])
                keys << urlKey(site.webSite, site.urls[i]);
    return keys;
}

} // namespace vl
