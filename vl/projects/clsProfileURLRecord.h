#pragma once

// The URL record of a profile's list. clsURL.h owns it; until that header is part of the build, this
// stand-in carries the same four public members so that the profile's files can be read and written.
#if __has_include("vl/projects/clsURL.h")
#include "vl/projects/clsURL.h"
#else
#include <QString>
#include <QtGlobal>

namespace vl {
class clsURL {
public:
    QString URL;
    QString Lastsubmit;
    qint16 SucessEngine = 0;
    qint16 UnSucessEngine = 0;
};
} // namespace vl
#endif
