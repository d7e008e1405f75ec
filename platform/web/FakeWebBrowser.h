#pragma once

#include "platform/web/WebBrowser.h"

#include <QString>
#include <QStringList>

namespace platform::web {

// A browser without an engine for window tests. It keeps a history of the addresses it was sent to,
// raises BeforeNavigate2 (a cancelled navigation is not recorded) and CommandStateChange as that history
// allows going back and forward, and records every call. Loading events (DownloadBegin, ProgressChange,
// NavigateComplete2, DocumentComplete, DownloadComplete) are the test's to emit.
class FakeWebBrowser : public WebBrowser {
    Q_OBJECT
public:
    explicit FakeWebBrowser(QWidget* parent = nullptr);

    void GoBack() override;
    void GoForward() override;
    void Stop() override;
    void Refresh() override;
    QString LocationURL() const override;
    void DocumentHTML(std::function<void(const QString&)> done) override;
    QList<PageDocument> pageDocuments() override { return m_documents; }
    int setPasswordFields(int document, const QString& text) override;

    // Every address that was opened, in order, including those reached by back and forward.
    const QStringList& navigations() const { return m_navigations; }
    // Every call in order: "Navigate <url>", "GoBack", "GoForward", "Stop", "Refresh".
    const QStringList& calls() const { return m_calls; }
    void clearRecords();
    // What DocumentHTML hands back, at once.
    void setDocumentHTML(const QString& html) { m_html = html; }
    // What the bridge reports of the page; every password field starts empty.
    void setPageDocuments(const QList<PageDocument>& documents);
    // The values the bridge set into the document's password fields.
    QStringList passwordValues(int document) const { return m_passwordValues.value(document); }
    // Every setPasswordFields call: "<document>:<text>".
    const QStringList& passwordCalls() const { return m_passwordCalls; }

protected:
    void navigateTo(const QUrl& url) override;

private:
    void open(const QString& url);
    void moveInHistory(int step);

    QStringList m_history;
    int m_current = -1;
    QStringList m_navigations;
    QStringList m_calls;
    QString m_html;
    QList<PageDocument> m_documents;
    QList<QStringList> m_passwordValues;
    QStringList m_passwordCalls;
};

} // namespace platform::web
