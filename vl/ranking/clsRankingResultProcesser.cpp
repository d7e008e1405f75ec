#include "vl/ranking/clsRankingResultProcesser.h"

#include "platform/Conversion.h"
#include "platform/Folders.h"
#include "platform/RuntimeError.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "vl/foundation/clsConnect.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/RankingReport.h"
#include "vl/ranking/modRanking.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace vl {

namespace {

constexpr auto CI = Qt::CaseInsensitive;
const QString kCrLf = QStringLiteral("\r\n");

// The next occurrence of one marker at or after a position, remembered between calls: a loop that
// moves forward through a page asks again and again, and each part of the page is searched once.
class MarkerFinder {
public:
    MarkerFinder(QStringView text, const QString& marker) : m_text(text), m_marker(marker) {}

    // Position of the first occurrence at or after `from`; -1 when there is none.
    qsizetype at(qsizetype from) {
        if (m_marker.isEmpty()) // an empty marker is found where the search starts
            return from <= m_text.size() ? from : -1;
        if (m_found >= from && m_searchedFrom <= from)
            return m_found;
        if (m_found < 0 && m_searchedFrom >= 0 && m_searchedFrom <= from)
            return -1; // nothing from an earlier position on: nothing from this one either
        m_searchedFrom = from;
        m_found = m_text.indexOf(m_marker, from, CI);
        return m_found;
    }

private:
    QStringView m_text;
    const QString& m_marker;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// The section clsConnect::FindSection gives, as a view of the page: a result page may be megabytes
// long, and its section is read twice without being copied.
QStringView sectionOf(QStringView page, const QString& startMarker, const QString& endMarker) {
    const auto trimmed = [](QStringView text) {
        while (!text.isEmpty() && text.front() == u' ')
            text = text.mid(1);
        while (!text.isEmpty() && text.back() == u' ')
            text.chop(1);
        return text;
    };
    const qsizetype start = page.indexOf(startMarker, 0, CI);
    if (start >= 0) {
        const qsizetype end = page.indexOf(endMarker, start + startMarker.size(), CI);
        return trimmed(end >= 0 ? page.mid(start, end - start) : page.mid(start));
    }
    const qsizetype end = page.indexOf(endMarker, 0, CI);
    return end >= 0 ? page.left(end + 1) : page;
}

// Text as element text or as a quoted attribute value of the summary.
QString escapeText(const QString& text) {
    return text.toHtmlEscaped();
}

// Writes a copy of a received page. The old copy is removed before the new one takes its name: a
// rename or a truncation over an existing file makes the file system flush it at once, and that,
// for every page of every check, would cost more than the request. A crash may lose the copy.
void replaceFile(const QString& path, const QByteArray& bytes) {
    const auto fail = [&](const QString& why) {
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + why, {});
    };
    const QFileInfo target(path);
    QFile file(target.absolutePath() + u'/' + platform::makeSaveCopyName(target.fileName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.remove();
        fail(why);
    }
    file.close();
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        file.remove();
        fail(QStringLiteral("the old file cannot be removed"));
    }
    if (!file.rename(path)) {
        const QString why = file.errorString();
        file.remove();
        fail(why);
    }
}

void appendToFile(const QString& path, const QString& text) {
    if (text.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString(),
                                     {});
    const QByteArray bytes = platform::text::encode(text);
    if (file.write(bytes) != bytes.size())
        throw platform::RuntimeError(platform::errors::DeviceIoError,
                                     QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString(),
                                     {});
}

} // namespace

void clsRankingResultProcesser::setRankingEngine(RankingEnginePtr engine) {
    m_RankingEngine = std::move(engine);
    if (m_RankingEngine) {
        m_RankingEngine->LastPosition = m_RankingEngine->CurPos;
        m_RankingEngine->MatchURLs = MatchURLCollection();
    }
    m_sPositions.clear();
}

bool clsRankingResultProcesser::RemoveLastSummary(QString* error) const {
    if (!m_RankingEngine || !m_Profile)
        return true;
    // Found as the report finds it.
    const QString path =
        platform::resolveCaseInsensitive(RankingReportFolder(*m_Profile).chopped(1),
                                         RankingReport::SummaryFileName(m_RankingEngine->EngineName, Keyword));
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = QStringLiteral("Cannot delete ") + path + QStringLiteral(": ") + file.errorString();
    return false;
}

void clsRankingResultProcesser::setProfile(std::shared_ptr<const clsProfile> profile) {
    m_Profile = std::move(profile);
    m_colHosts.clear();
    if (!m_Profile || !m_Profile->URL)
        return;
    for (const clsURL& url : *m_Profile->URL) {
        const QString host = GetHostName(url.URL());
        bool present = false;
        for (const QString& known : m_colHosts)
            present = present || known.compare(host, CI) == 0;
        if (!present)
            m_colHosts.append(host);
    }
}

void clsRankingResultProcesser::setConnectPara(const QString& query) {
    if (!m_RankingEngine)
        throw platform::RuntimeError(platform::errors::ObjectNotSet, QStringLiteral("Object variable not set"), {});
    const clsRankingEngine& e = *m_RankingEngine;
    if (e.SubmitMethod.compare(QLatin1String("POST"), CI) == 0) {
        URL = e.URL + e.QueryKeyword1;
    } else {
        QString words = query;
        words.replace(u' ', u'+');
        URL = e.URL + e.QueryKeyword1 + words + e.QueryKeyword2;
    }
    QString body = e.PostData;
    body.replace(QLatin1String("[KEYWORD]"), query, CI);
    body.replace(u' ', QLatin1String("%20"));
    PostData = body;
    SubmitMethod = e.SubmitMethod;
}

void clsRankingResultProcesser::InitializeConnectPara() {
    try {
        setConnectPara(Keyword);
    } catch (const std::exception& ex) {
        WriteErrorLog(QStringLiteral("clsRankingResultProcesser_InitializeConnectPara error: ") +
                      platform::describe(ex));
    }
}

void clsRankingResultProcesser::GetLinkPopularityConnectPara() {
    try {
        if (!m_RankingEngine || !m_LinkPopularity)
            throw platform::RuntimeError(platform::errors::ObjectNotSet, QStringLiteral("Object variable not set"), {});
        QString domain = m_LinkPopularity->Domain;
        if (domain.startsWith(QLatin1String("www."), CI))
            domain.remove(0, 4);
        setConnectPara(m_RankingEngine->LinkPopularity + domain);
    } catch (const std::exception& ex) {
        WriteErrorLog(QStringLiteral("clsRankingResultProcesser_GetLinkPopularityConnectPara error: ") +
                      platform::describe(ex));
    }
}

void clsRankingResultProcesser::GetLinkPopularity(const QString& sResult) {
    try {
        if (!m_RankingEngine || !m_LinkPopularity)
            throw platform::RuntimeError(platform::errors::ObjectNotSet, QStringLiteral("Object variable not set"), {});
        const clsRankingEngine& e = *m_RankingEngine;
        QString count = clsConnect().GetMatchesCounts(sResult, e.beginMatches, e.endMatches);
        if (!platform::IsNumeric(count))
            count.clear();
        m_LinkPopularity->UpdateLinkPopularity(e.EngineName, count);
    } catch (const std::exception& ex) {
        WriteErrorLog(QStringLiteral("GetLinkPopularity error: ") + platform::describe(ex));
    }
}

void clsRankingResultProcesser::GetResult(const QString& sResult) {
    QString summaryPath;
    QString summary; // written to the summary file when the parse ends, however it ends
    try {
        if (!m_RankingEngine || !m_Profile)
            throw platform::RuntimeError(platform::errors::ObjectNotSet, QStringLiteral("Object variable not set"), {});
        clsRankingEngine& e = *m_RankingEngine;
        const clsConnect cut;

        const QString folder = MakeRankingReportFolder(*m_Profile);
        QString engineName = e.EngineName;
        engineName.replace(u' ', u'_');
        QString keyword = KeywordFilePart(Keyword);
        keyword.replace(u' ', u'_');
        const QString stem = SafePathComponent(engineName) + u'_' + keyword;
        const QString pageName = stem + QStringLiteral("_p") + QString::number(Pages + 1) + QStringLiteral(".html");
        summaryPath = folder + stem + QStringLiteral(".html");

        replaceFile(folder + pageName, platform::text::encode(sResult + kCrLf));
        if (Pages == 0 && QFileInfo::exists(summaryPath) && !QFile::remove(summaryPath))
            throw platform::RuntimeError(platform::errors::PermissionDenied,
                                         QStringLiteral("Cannot delete ") + summaryPath, {});

        if (Pages == std::numeric_limits<qint16>::max())
            throw platform::RuntimeError::overflow();
        ++Pages;
        if (Pages == 1) {
            const QString count = cut.GetMatchesCounts(sResult, e.beginMatches, e.endMatches);
            e.Count = platform::IsNumeric(count) ? count : QString();
        }
        summary += QStringLiteral("<br><b>Page ") + QString::number(Pages) + QStringLiteral(": </b><a href=\"") +
                   escapeText(pageName) + QStringLiteral("\">View full search results for this page</a><br><br>") +
                   kCrLf + kCrLf;

        const QStringView area = sectionOf(sResult, e.ResultStartString, e.ResultEndString);
        if (e.SectionStart.isEmpty() && e.SectionEnd.isEmpty()) {
            appendToFile(summaryPath, summary);
            return;
        }

        const bool sprinks = e.EngineName.contains(QLatin1String("Sprinks"), CI);
        const bool espotting = e.EngineName.compare(QLatin1String("Espotting"), CI) == 0;
        const bool lookSmart = e.EngineName.contains(QLatin1String("LookSmart"), CI);
        MarkerFinder starts(area, e.SectionStart);
        MarkerFinder ends(area, e.SectionEnd);
        qsizetype rest = 0; // the area still to read begins here
        bool last = false;
        while (!last && rest < area.size() && ends.at(rest) >= 0 && starts.at(rest) >= 0) {
            const qsizetype start = starts.at(rest);
            const qsizetype end = ends.at(start + e.SectionStart.size());
            QString entry;
            if (end >= 0) {
                entry = platform::Trim(area.mid(start, end - start));
                // The next entry may start right where this one's end marker ends (`</div><div class=r>`).
                rest = end + e.SectionEnd.size();
            } else {
                // No end behind this start: the entry runs to the end of the area and is the last.
                entry = platform::Trim(area.mid(start));
                last = true;
            }
            if (sprinks)
                entry += e.SectionEnd;
            if (entry.isEmpty())
                break;

            // Entry text is page HTML: its references are read here once, and escaped once when written.
            QString title = DecodeHtmlEntities(cut.GetRankingElement(entry, e.beginTitle, e.endTitle));
            if (title.isEmpty())
                continue;
            QString link = DecodeHtmlEntities(cut.GetRankingElement(entry, e.beginURL, e.endURL));
            // An engine without a key of its own has no pages of its own to skip.
            if (!e.EngineKey.isEmpty() && link.contains(e.EngineKey, CI))
                continue;
            if (espotting) {
                qsizetype drop = 0;
                while (drop < title.size() &&
                       (title[drop] == u'.' || title[drop] == u' ' || (title[drop] >= u'0' && title[drop] <= u'9')))
                    ++drop;
                title.remove(0, drop);
            }
            if (!link.isEmpty() && !link.contains(QLatin1String("http"), CI))
                link.prepend(QLatin1String("http://"));
            link = DecodeHTMLString(link);
            if (lookSmart && link.contains(QLatin1String("&url="), CI))
                link = cut.GetRankingElement(link, QStringLiteral("&url="), QStringLiteral("&"));

            bool matched = false;
            qint16 n = 0;
            if (!link.isEmpty()) {
                if (LinksCount == std::numeric_limits<qint16>::max())
                    throw platform::RuntimeError::overflow();
                n = ++LinksCount;
                for (const QString& host : m_colHosts) {
                    if (host.isEmpty())
                        continue;
                    if (link.contains(host, CI) || host.contains(link, CI)) {
                        matched = true;
                        break;
                    }
                }
                if (matched) {
                    if (!m_sPositions.isEmpty())
                        m_sPositions += u',';
                    m_sPositions += QString::number(n);
                    AddMatchURL(link + QStringLiteral(" (Pos: ") + QString::number(n) + u')', link);
                }
                e.CurPos = m_sPositions;
            }
            if (matched) {
                summary += QLatin1String("<font color=#c12457><b>Position: ");
                summary += QString::number(n);
                summary += QLatin1String("</b></font><br>\r\n");
            }
            // Only a web address becomes a link: an empty one would link the report to itself, and a relative
            // one (an engine's own redirect) to a file beside it that does not exist.
            summary += QLatin1String("<li>");
            const bool webLink =
                link.startsWith(QLatin1String("http://"), CI) || link.startsWith(QLatin1String("https://"), CI);
            if (webLink) {
                // Quoted: a query's "=" may not stand in an unquoted value.
                summary += QLatin1String("<a href=\"");
                summary += escapeText(link);
                summary += QLatin1String("\">");
            }
            summary += escapeText(title);
            if (webLink)
                summary += QLatin1String("</a>");
            summary += QLatin1String(" <font color=#999999>(");
            summary += escapeText(link);
            summary += QLatin1String(")</font><br></li>\r\n\r\n");
        }
        appendToFile(summaryPath, summary);
    } catch (const std::exception& ex) {
        WriteErrorLog(QStringLiteral("clsRankinfResultProcesser_GetResult: Engine Name = ") +
                      (m_RankingEngine ? m_RankingEngine->EngineName : QString()) + QStringLiteral("Error= ") +
                      platform::describe(ex));
        if (!summaryPath.isEmpty()) {
            try {
                appendToFile(summaryPath, summary);
            } catch (const std::exception&) {
                // Already logged the first failure; the summary stays as far as it was written.
            }
        }
    }
}

QString clsRankingResultProcesser::getNextURL(const QString& sResult) {
    try {
        if (!m_RankingEngine)
            throw platform::RuntimeError(platform::errors::ObjectNotSet, QStringLiteral("Object variable not set"), {});
        clsRankingEngine& e = *m_RankingEngine;
        if (e.LinkType.compare(QLatin1String("Button"), CI) == 0)
            return QString();
        const QStringView area = sectionOf(sResult, e.ResultStartString, QStringLiteral("EndOfSetting"));

        // The first marker is searched from the position of its own length: a start position of 0
        // (an empty marker) is invalid, as it was for the old search function.
        if (e.NextPage1.isEmpty())
            throw platform::RuntimeError::invalidProcedureCall();
        qsizetype p = area.indexOf(e.NextPage1, e.NextPage1.size() - 1, CI);
        if (p < 0 && !e.NextPage2.isEmpty())
            p = area.indexOf(e.NextPage2, 0, CI);
        if (p < 0 && !e.NextPage3.isEmpty())
            p = area.indexOf(e.NextPage3, 0, CI);
        if (e.NextPage4.isEmpty())
            e.NextPage4 = QStringLiteral("href=");
        if (p < 0)
            return QString();
        const QStringView before = QStringView(area).left(p);
        const qsizetype hrefAt = before.lastIndexOf(e.NextPage4, CI);
        if (hrefAt < 0)
            return QString();

        QString link = platform::Trim(before.mid(hrefAt + e.NextPage4.size()));
        const qsizetype blank = link.indexOf(u' ');
        if (blank >= 0)
            link.truncate(blank);
        const qsizetype close = link.indexOf(u'>');
        if (close >= 0)
            link.truncate(close);
        if (link.startsWith(u'"') || link.startsWith(u'\''))
            link.remove(0, 1);
        if (link.endsWith(u'"') || link.endsWith(u'\''))
            link.chop(1);

        if (!link.contains(QLatin1String("http://"), CI)) {
            if (link.startsWith(u'/'))
                link = GetHostName(URL) + link;
            else
                link = GetBaseURL(URL) + u'/' + link;
            if (!link.startsWith(QLatin1String("http"), CI))
                link.prepend(QLatin1String("http://"));
        }
        link.remove(QLatin1String(":80"), CI);
        link.replace(QLatin1String("&amp;"), QLatin1String("&"), CI);
        for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(8), QChar(u'\t'), QChar(u'"'), QChar(u'\'')})
            link.remove(c);
        if (e.EngineName.contains(QLatin1String("Yahoo"), CI)) {
            const qsizetype star = link.indexOf(u'*');
            if (star >= 0)
                link = link.mid(star + 1);
        }
        return link;
    } catch (const std::exception& ex) {
        WriteErrorLog(QStringLiteral("getNextURL_Error:") + platform::describe(ex));
        return QString();
    }
}

QString clsRankingResultProcesser::DecodeHTMLString(const QString& text) {
    return clsConnect().DecodedHTMLString(text);
}

void clsRankingResultProcesser::AddMatchURL(const QString& item, const QString& key) {
    if (!m_RankingEngine->MatchURLs)
        m_RankingEngine->MatchURLs = MatchURLCollection();
    if (!m_RankingEngine->MatchURLs->contains(key))
        m_RankingEngine->MatchURLs->add(item, key);
}

} // namespace vl
