#pragma once

#include <QString>

namespace vl {

// One prepared submission request: what the connection pool is given for one engine and URL.
class clsSubmitData {
public:
    // For GET the form action, "?" and the filled query; for POST the form action alone.
    QString URL() const { return m_url; }
    void setURL(const QString& url) { m_url = url; }
    // The engine's method text as read; the pool posts for "POST" in any case and gets otherwise.
    QString SubmitMethod() const { return m_submitMethod; }
    void setSubmitMethod(const QString& method) { m_submitMethod = method; }
    // The filled query for POST; "" for GET.
    QString PostData() const { return m_postData; }
    void setPostData(const QString& data) { m_postData = data; }
    // The engine the request is for; a support engine's own name, not its parent's.
    QString EngineName() const { return m_engineName; }
    void setEngineName(const QString& name) { m_engineName = name; }
    // The resubmission period of the engine whose form is used.
    QString Resumitperiod() const { return m_resumitperiod; }
    void setResumitperiod(const QString& period) { m_resumitperiod = period; }

private:
    QString m_url;
    QString m_submitMethod;
    QString m_postData;
    QString m_engineName;
    QString m_resumitperiod;
};

} // namespace vl
