#pragma once

#include <QString>

// Address helpers of the socket module: pure text functions that the page tools share.
namespace vl {

// Everything after the host's "/": scheme://host/dir/page.htm?x=1 gives dir/page.htm?x=1.
QString GetURLPath(const QString& url);
// The folder part without scheme: scheme://host/dir/page.htm?x=1 gives host/dir.
QString GetBaseURL(const QString& url);
// What stands between "//" and the next "/" (a port or user part stays).
QString GetHostName(const QString& url);

} // namespace vl
