#include "platform/web/WebBrowser.h"

#include <QLoggingCategory>
#include <QUrl>

namespace platform::web {

Q_LOGGING_CATEGORY(lcWebBrowser, "orvel.web")

bool isBlankPage(const QString& url) {
    return url.trimmed().compare(QStringLiteral("about:blank"), Qt::CaseInsensitive) == 0;
}

bool isAllowedAddress(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("about"))
        return isBlankPage(url.toString());
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

bool isAllowedAddress(const QString& url) {
    if (isBlankPage(url))
        return true;
    return isAllowedAddress(QUrl(url.trimmed()));
}

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {}

bool WebBrowser::opens(const QUrl& url) const {
    return isAllowedAddress(url) || (m_localFiles && url.isLocalFile());
}

bool WebBrowser::Navigate(const QString& url) {
    const QString address = url.trimmed();
    if (!isAllowedAddress(address) && !(m_localFiles && QUrl(address).isLocalFile())) {
        // Only the scheme: the rest of a refused address may carry anything.
        qCWarning(lcWebBrowser) << "Refused to open an address with scheme" << QUrl(address).scheme();
        return false;
    }
    m_requestedAddress = address;
    navigateTo(QUrl(address));
    m_requestedAddress.clear();
    return true;
}

bool WebBrowser::beforeNavigate(const QString& url) {
    bool cancel = false;
    emit BeforeNavigate2(url, &cancel);
    return !cancel;
}

void WebBrowser::updateCommandState(bool canGoBack, bool canGoForward) {
    if (canGoForward != m_canGoForward) {
        m_canGoForward = canGoForward;
        emit CommandStateChange(CSC_NAVIGATEFORWARD, canGoForward);
    }
    if (canGoBack != m_canGoBack) {
        m_canGoBack = canGoBack;
        emit CommandStateChange(CSC_NAVIGATEBACK, canGoBack);
    }
}

} // namespace platform::web
