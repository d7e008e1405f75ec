#pragma once

#include <QString>
#include <QtGlobal>

// The designer's options under HKEY_CURRENT_USER "Software\Ostrafel\": colours, sounds, where its
// windows stand and the last files used. Eighteen values, read and written in one fixed order.
namespace kit {

struct DesignerOptions {
    quint32 ShapeColor = 255;
    quint32 HelperColor = 0xFFFFFF;
    bool SoundsOn = true;
    bool MessageSoundsOn = true;
    int MainLeft = 0, MainTop = 0;
    int PropLeft = 0, PropTop = 0;
    int SelectLeft = 0, SelectTop = 0, SelectHeight = 100;
    int HookingLeft = 20, HookingTop = 0, HookingHeight = 210, HookingWidth = 168;
    QString Filename;
    QString Graphicname;
    QString Soundname;
};

// The registry key of the options.
inline const QString kOptionsKey = QStringLiteral("Software\\Ostrafel\\");
// The number of values ReadDesignerOptions reads and WriteDesignerOptions writes.
inline constexpr int kOptionValueCount = 18;

// Reads the values in their order into `options`, which holds the values in force (they stay where
// nothing is read). A value that is missing or not of its type ends the reading there. Gives false
// when the key does not exist (nothing is read); `read` counts the values taken.
bool ReadDesignerOptions(DesignerOptions& options, int* read = nullptr);

// Writes all eighteen values in one replacement of the store, creating the key when missing.
bool WriteDesignerOptions(const DesignerOptions& options, QString* error = nullptr);

} // namespace kit
