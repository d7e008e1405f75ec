#include "vl/foundation/modDSSock.h"

namespace vl {

namespace {
QString afterScheme(const QString& url) {
    const qsizetype at = url.indexOf(QLatin1String("//"));
    return at < 0 ? url : url.mid(at + 2);
}
} // namespace

QString GetURLPath(const QString& url) {
    const QString rest = afterScheme(url);
    const qsizetype slash = rest.indexOf(u'/');
    return slash < 0 ? QString() : rest.mid(slash + 1);
}

QString GetBaseURL(const QString& url) {
    QString rest = url;
    const qsizetype query = rest.indexOf(u'?');
    if (query >= 0)
        rest = rest.left(query) + u'.'; // the last element then counts as a file name
    rest = afterScheme(rest);
    const qsizetype lastSlash = rest.lastIndexOf(u'/');
    if (lastSlash < 0)
        return rest;
    QString result = rest.left(lastSlash + 1);
    const QString last = rest.mid(lastSlash + 1);
    if (!last.contains(u'.'))
        result += last; // no dot: a folder, not a file
    if (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString GetHostName(const QString& url) {
    const QString rest = afterScheme(url);
    const qsizetype slash = rest.indexOf(u'/');
    return slash < 0 ? rest : rest.left(slash);
}

} // namespace vl
