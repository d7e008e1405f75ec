/*
 * Acts as a browser without loading a page: it keeps a history in memory and records what it was
 * asked to do. Calls are recorded as they come, while an address reaches m_navigations only after
 * beforeNavigate has let it through, so a refused navigation shows in m_calls alone.
 */
#include "platform/web/FakeWebBrowser.h"

#include <QUrl>

namespace platform::web {

FakeWebBrowser::FakeWebBrowser(QWidget* parent) : WebBrowser(parent) {}

void FakeWebBrowser::navigateTo(const QUrl& url) {
    const QString address = url.toString();
    m_calls << QStringLiteral("Navigate ") + address;
    if (!beforeNavigate(address))
        return;
    // A new address drops what lay ahead: with A, B, C and m_current 0, going to D leaves A, D and
    // m_current 1.
    m_history.erase(m_history.begin() + (m_current + 1), m_history.end());
    m_history << address;
    m_current = int(m_history.size()) - 1;
    open(address);
}

void FakeWebBrowser::GoBack() {
    m_calls << QStringLiteral("GoBack");
    moveInHistory(-1);
}

void FakeWebBrowser::GoForward() {
    m_calls << QStringLiteral("GoForward");
    moveInHistory(1);
}

void FakeWebBrowser::moveInHistory(int step) {
    const int target = m_current + step;
    if (target < 0 || target >= m_history.size())
        return;
    if (!beforeNavigate(m_history.at(target)))
        return;
    m_current = target;
    open(m_history.at(target));
}

void FakeWebBrowser::open(const QString& url) {
    m_navigations << url;
    // Both flags are worked out from m_current, so callers move it before they call open.
    updateCommandState(m_current > 0, m_current + 1 < m_history.size());
}

void FakeWebBrowser::Stop() {
    m_calls << QStringLiteral("Stop");
}

void FakeWebBrowser::Refresh() {
    m_calls << QStringLiteral("Refresh");
}

QString FakeWebBrowser::LocationURL() const {
    return m_current >= 0 ? m_history.at(m_current) : QString();
}

void FakeWebBrowser::DocumentHTML(std::function<void(const QString&)> done) {
    // The callback runs within this call, so it has finished when DocumentHTML returns.
    if (done)
        done(m_html);
}

void FakeWebBrowser::setPageDocuments(const QList<PageDocument>& documents) {
    m_documents = documents;
    m_passwordValues.clear();
    for (const PageDocument& document : documents)
        m_passwordValues << QStringList(document.passwordMaxLengths.size(), QString());
}

int FakeWebBrowser::setPasswordFields(int document, const QString& text) {
    // Recorded before the range check, so a call for an unknown document is seen too.
    m_passwordCalls << QString::number(document) + QLatin1Char(':') + text;
    if (document < 0 || document >= m_passwordValues.size())
        return 0;
    QStringList& values = m_passwordValues[document];
    for (QString& value : values)
        value = text;
    return int(values.size());
}

// The history and m_current stay, so LocationURL gives the same address as before.
void FakeWebBrowser::clearRecords() {
    m_navigations.clear();
    m_calls.clear();
}

} // namespace platform::web
