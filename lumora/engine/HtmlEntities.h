#pragma once

#include <QByteArrayView>
#include <QString>

namespace lumora {

// The text of an HTML named character reference ("eacute" gives "é"), its name compared with case as HTML
// does; a null string for a name HTML does not define.
QString Html_NamedEntityText(QByteArrayView name);

} // namespace lumora
