#include "vl/submission/ScheduledSubmission.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/ProjectList.h"
#include "vl/projects/clsProfile.h"

#include <algorithm>

namespace vl {

namespace {

// The tree control's failure for a key it does not hold, logged as it would be.
constexpr int kElementNotFound = 35601;

QString projectKey(const QString& project) {
    return QStringLiteral("Project/") + project;
}
QString siteKey(const QString& project, const QString& webSite) {
    return QStringLiteral("WebSite/") + project + u'/' + webSite;
}
QString urlKey(const QString& webSite, const QString& url) {
    return QStringLiteral("URL/") + webSite + u'/' + url;
}

} // namespace

ScheduledSubmission::ScheduledSubmission(const QString& commandLine, QObject* parent)
    : QObject(parent), m_sCommandLine(commandLine) {
    const SubmitPacing& pacing = m_run.pacing();
    for (auto [timer, ms, handler] :
         {std::tuple{&m_tmrScheduler, pacing.scheduledStart, &ScheduledSubmission::tmrScheduler_Timer},
          std::tuple{&m_tmrResume, pacing.start, &ScheduledSubmission::tmrResume_Timer},
          std::tuple{&m_tmrClose, pacing.close, &ScheduledSubmission::tmrClose_Timer}}) {
        timer->setSingleShot(true);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, handler);
    }
    m_run.setScheduler(true);
    m_run.setSites([this]() -> std::optional<SubmitSite> {
        if (m_nextSite >= m_sites.size())
            return std::nullopt;
        const Site& site = m_sites[m_nextSite++];
        SubmitSite next{site.project, site.webSite, {}};
        for (int i = 0; i < site.urls.size(); ++i)
            if (site.ticked[i])
                next.urls << site.urls[i];
        return next;
    });
    connect(&m_run, &SubmitRun::ended, this, [this] { m_tmrClose.start(); });
}

ScheduledSubmission::~ScheduledSubmission() = default;

bool ScheduledSubmission::ShowsWindow(const QString& commandLine) {
    return commandLine.contains(QLatin1String("show=1"), Qt::CaseInsensitive);
}

void ScheduledSubmission::start() {
    Loadwebsites();
    m_tmrScheduler.start();
}

// The sites and URLs in the order and with the keys of the submission window's tree: a key taken already
// adds nothing (a second site of that name in its project with its URLs, or a URL shown under another
// site of the same name).
void ScheduledSubmission::Loadwebsites() {
    QString error;
    const std::optional<ProjectList> list = ProjectList::load(ProgramFolder() + QStringLiteral("project.ovj"), &error);
    if (!list) {
        if (!error.isEmpty())
            WriteErrorLog(QStringLiteral("frmSubmit_Loadwebsites_Error: ") + error);
        return;
    }
    for (const ProjectListEntry& project : list->projects) {
        if (!m_keys.contains(projectKey(project.name)))
            m_keys.insert(projectKey(project.name), {});
        for (const QString& profile : project.profiles) {
            const QString key = siteKey(project.name, profile);
            if (m_keys.contains(key))
                continue;
            m_keys.insert(key, {int(m_sites.size()), -1});
            m_sites.append({project.name, profile, {}, {}});
            try {
                AddURLs(m_sites.last());
            } catch (const std::exception& e) {
                error = platform::describe(e);
            }
        }
    }
    if (!error.isEmpty())
        WriteErrorLog(QStringLiteral("frmSubmit_Loadwebsites_Error: ") + error);
}

void ScheduledSubmission::AddURLs(Site& site) {
    clsProfile profile;
    profile.Project = site.project;
    profile.WebSite = site.webSite;
    const std::optional<URLCollection> urls = profile.loadURLs();
    if (!urls)
        return;
    for (const clsURL& url : *urls) {
        const QString key = urlKey(site.webSite, url.URL());
        if (m_keys.contains(key))
            continue;
        m_keys.insert(key, {int(m_sites.size()) - 1, int(site.urls.size())});
        site.urls << url.URL();
        site.ticked << false;
    }
}

QStringList ScheduledSubmission::urlKeys(bool tickedOnly) const {
    QStringList keys;
    for (const Site& site : m_sites)
        for (int i = 0; i < site.urls.size(); ++i)
            if (!tickedOnly || site.ticked[i])
                keys << urlKey(site.webSite, site.urls[i]);
    return keys;
}

// Ticking a project or a site ticks everything below it, as in the window's tree.
void ScheduledSubmission::tick(const QString& key) {
    const auto found = m_keys.constFind(key);
    if (found == m_keys.constEnd())
        throw platform::RuntimeError(kElementNotFound, QStringLiteral("Element not found"), QStringLiteral("tick"));
    const Node node = *found;
    if (node.url >= 0) {
        m_sites[node.site].ticked[node.url] = true;
        return;
    }
    for (int i = 0; i < m_sites.size(); ++i)
        if (node.site == i || (node.site < 0 && key == projectKey(m_sites[i].project)))
            m_sites[i].ticked.fill(true);
}

void ScheduledSubmission::tmrScheduler_Timer() {
    try {
        GetSchedulerEventSetting(m_sCommandLine, [this](const QString& key) { tick(key); });
    } catch (const std::exception&) {
    }
    m_tmrResume.start();
}

void ScheduledSubmission::tmrResume_Timer() {
    qint32 totalURLs = 0;
    double remainSeconds = 0;
    if (!CalculateTimeURL(totalURLs, remainSeconds)) {
        m_tmrClose.start();
        return;
    }
    m_nextSite = 0;
    m_run.start(totalURLs, remainSeconds);
}

// The window's start check without its questions: profiles without engines are passed over.
bool ScheduledSubmission::CalculateTimeURL(qint32& totalURLs, double& remainSeconds) const {
    SubmitEstimate estimate;
    try {
        for (const Site& site : m_sites)
            estimate.addSite(site.project, site.webSite, std::count(site.ticked.begin(), site.ticked.end(), true));
        totalURLs = estimate.totalURLs;
        remainSeconds = estimate.seconds;
        return totalURLs > 0;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_CalculateTimeURL error: ") + platform::describe(e) +
                      QStringLiteral(" - iConnection: ") + QString::number(estimate.connections));
        return false;
    }
}

// Mails still being sent are cancelled, as closing the window did; the end comes a pause later.
void ScheduledSubmission::tmrClose_Timer() {
    if (!m_run.Mail().IsIdle()) {
        m_run.Mail().Cancel();
        m_tmrClose.start();
        return;
    }
    emit finished();
}

} // namespace vl
