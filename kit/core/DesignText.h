#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The design text: blocks of "key=value" lines, one block an object, read by the designer and by the
// player alike. Each object kind's keys are read here, once, into a record that the designer's and the
// player's objects are built on; each side then does what a key means to it (a picture to measure, a
// control to place) by the key the reader names.
namespace kit {

// Reading modes: 0 for a project or object text (names register, "Parent=" places), 2 when a state is
// applied (names and parents are ignored). Writers get 3 for a state snapshot and 0 for object texts.
inline constexpr int kReadText = 0;
inline constexpr int kReadState = 2;
inline constexpr int kWriteState = 3;

// The sound list's first entry, and the sound of an object that has none.
inline const QString kNoSound = QStringLiteral("<NoSound>");

// A decimal integer of the design text (optional sign, 32-bit); anything else raises KitError
// "'<value>' is not a valid integer value".
int XFStrToInt(const QString& value);
// The same, but `fallback` instead of the error.
int XFStrToIntDef(const QString& value, int fallback);
// Flags are "1" and "0"; only "1" reads as true.
inline QString XFFlag(bool flag) {
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}
inline bool XFIsSet(const QString& value) {
    return value == QLatin1String("1");
}
// Raises the list index error the readers give when a block runs past the last line.
[[noreturn]] void XFIndexError(qsizetype index);
// The line at `index`, or the index error.
const QString& XFLineAt(const QStringList& lines, qsizetype index);
// The file name after the last "\" or "/".
QString XFBareName(const QString& path);

// A design text file is read whole; one larger than this is refused.
inline constexpr qint64 kMaxDesignFileBytes = 32 * 1024 * 1024;
// Reads a design text file (a project text, a design file or an object file) into lines, with the
// file-open error for a missing or unreadable file and a clear error past the size cap.
QStringList ReadDesignLines(const QString& path);
// Writes lines with CR LF ends in UTF-8 (platform/Text.h), atomically; KitError when it cannot.
void WriteDesignLines(const QString& path, const QStringList& lines);

// Objects a design may make (its control blocks; a state's entries place these and make none): every
// object costs the player a few kilobytes of windows and state, and the designer its model and surface
// control, so a bigger design is refused before any is made.
inline constexpr int kMaxDesignObjects = 20000;
// Counts the objects of a design text read by ReadDesignLines; past kMaxDesignObjects raises KitError
// "The design "<path>" makes <count> objects, more than 20000: it cannot be <use>." (the player's
// "played", the designer's "opened").
void CheckDesignObjectCount(const QString& path, const QStringList& lines, const QString& use);

// Walks a block: `index` stands on its first line; every line after it up to the first line that is
// exactly `end` goes to `take`, which may read a nested block and leave `index` on that block's own end.
// On return `index` stands on the block's end line; a block without one raises the list index error.
template <class Take> void XFReadBlock(const QStringList& lines, qsizetype& index, QLatin1StringView end, Take take) {
    for (;;) {
        ++index;
        const QString& line = XFLineAt(lines, index);
        if (line == end)
            return;
        take(line);
    }
}

// A block nested in an object's block (its "Object=Hooks" or "Object=Action") that begins at `index` when
// that line is exactly `head`: `object` reads it and leaves `index` on its own end. False for any other line.
template <class Object>
bool XFReadNestedBlock(const QStringList& lines, qsizetype& index, QLatin1StringView head, Object& object, int mode) {
    if (lines.at(index) != head)
        return false;
    object.ReadObject(lines, index, mode);
    return true;
}

// Passes over a web view's hooks block from its "Object=Hooks" line at `index` to its own end, each hook's
// action block with it, as the hooks reader walks it; raises the list index error where that reader would.
void XFPassHooksBlock(const QStringList& lines, qsizetype& index);

// A web view's hooks block, when `index` stands on its "Object=Hooks" line: read into `hooks` from a
// project or object text. Hooks are the same in every state: a state's block is passed over, so that
// applying a state never adds hooks to those the view has.
template <class Hooks> bool XFReadHooksBlock(const QStringList& lines, qsizetype& index, Hooks& hooks, int mode) {
    if (lines.at(index) != QLatin1String("Object=Hooks"))
        return false;
    if (mode == kReadState)
        XFPassHooksBlock(lines, index);
    else
        hooks.ReadObject(lines, index, mode);
    return true;
}

// The keys a reader below names, so that the designer and the player act on a key without reading it
// again. None: a key the record does not hold (the caller may hold it itself).
enum class XFKey {
    None,
    Name,
    Parent,
    Top,
    Left,
    Width,
    Height,
    Alignment,
    ZOrder,
    Visible,
    DesignVis,
    Font,
    Style,
    Text,
    Color,
    Transparent,
    ThreeD,
    Bitmap,
    InvisibleColor,
    Mask,
    Touched,
    Pressed,
    Disabled,
    Sound,
    Hint,
    Startpage,
    UserAgent,
    NewWindow,
    ScrollBars,
    Reload,
    Forward,
    Position,
    StartSound,
    ExitSound,
    NormalState,
    PoppedState,
    OTop,
    OLeft,
    ILeft,
    ITop,
    IRight,
    IBottom,
    AlwaysOnTop,
    Target,
    Command,
    Parameter,
    Fuzzy,
    Cancel,
    Source,
    // The parts of a font, where a reader tells them apart.
    FontName,
    FontColor,
    FontHeight,
    FontStyle,
    // The build and setup settings.
    TargetFile,
    Method,
    Description,
    Icon,
    Addfile,
    Encrypted,
    AlphaColor,
    SetupName,
    ControlPanel,
    TextBoxColor,
    VistrelTitle,
    Language,
    Licence,
    Destination,
    Folder,
    ReadMe,
    LaunchProg,
    DesktopIcon,
};

// A font as the design text holds it.
struct XFFont {
    QString Name = QStringLiteral("Arial");
    int Color = -16777208; // the system's window-text colour
    int Height = -11;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;

    // "Fontname=", "Fontcolor=", "Fontheight=" and one "Fontstyle=" line per style held.
    void Write(QStringList& lines) const;
    // Applies one font line; false when the key is not a font key. `exactStyles`: a "Fontname=" line
    // drops the styles, so the block's "Fontstyle=" lines leave exactly their styles.
    bool Read(const QString& key, const QString& value, bool exactStyles);
    // The same, naming the part of the font the line gave (XFKey::FontName, FontColor, FontHeight,
    // FontStyle; None for a key that is not a font key).
    XFKey ReadPart(const QString& key, const QString& value, bool exactStyles);
};

// What a reader made of a line: its key, and for "ZOrder" (a place in the holder's order, which no record
// keeps) the number.
struct XFRead {
    XFKey Key = XFKey::None;
    int Number = 0;
};

// An action: "Target", "Command" and "Parameter".
struct XFActionText {
    QString Target, Command, Parameter;
    XFKey ReadActionKey(const QString& key, const QString& value);
};

// What a hook's action holds besides the action's keys: "Fuzzy", "Cancel" and "Source".
struct XFHookText {
    bool Fuzzy = false;
    bool Cancel = false;
    QString Source;
    XFKey ReadHookKey(const QString& key, const QString& value);
};

// The main window ("Object=MainDialog").
struct XFMainDialogText {
    int Top = 0, Left = 0, OTop = 0, OLeft = 0, Width = 0, Height = 0;
    int ILeft = 0, ITop = 0, IRight = 0, IBottom = 0;
    bool AlwaysOnTop = false;
    QString Bitmap;
    QString Position;
    int InvisibleColor = 0;
    QString StartSound = kNoSound, ExitSound = kNoSound;
    QString NormalState, PoppedState;
    XFKey ReadMainDialogKey(const QString& key, const QString& value);
};

// The main web view ("Object=Web"); its hooks are a nested block.
struct XFMainWebText {
    int Top = 0, Left = 0, Width = 0, Height = 0;
    QString Startpage, UserAgent, NewWindow;
    bool Visible = true, DesignVis = true, ScrollBars = true;
    XFRead ReadMainWebKey(const QString& key, const QString& value);
};

// The keys of every control that stands in a holder: "Name" and "Parent" (named only: what a name
// registers and where a parent places depends on the reader and its mode), "Top", "Left", "Width"
// (where the kind reads it), "Alignment", "ZOrder", "Visible" and "DesignVis".
struct XFControlText {
    int Top = 0, Left = 0, Width = 0;
    QString Alignment;
    bool Visible = true;
    bool DesignVis = true;
    XFRead ReadControlKey(const QString& key, const QString& value);

protected:
    // Whether "Width" is the kind's to read; a kind whose width follows its picture passes it over.
    bool m_readsWidth = true;
};

// A picture button ("Object=Button"): its looks, sound, hint and skin colour.
struct XFButtonText {
    QString Mask, Touched, Pressed, Disabled;
    QString Sound = kNoSound;
    QString Hint;
    int InvisibleColor = 0;
    XFKey ReadButtonKey(const QString& key, const QString& value);
};

// A label ("Object=Label").
struct XFLabelText {
    QString Style, Text;
    int Height = 0, Color = 0;
    bool Transparent = false;
    XFFont Font;
    XFKey ReadLabelKey(const QString& key, const QString& value);
};

// An edit ("Object=Edit").
struct XFEditText {
    QString Style;
    int Color = 0;
    bool ThreeD = false;
    XFFont Font;
    XFKey ReadEditKey(const QString& key, const QString& value);
};

// A browser view of its own ("Object=Toolweb"); its hooks are a nested block.
struct XFToolWebText {
    int Height = 0, Reload = 0;
    QString Startpage;
    bool Forward = false, ScrollBars = true;
    XFKey ReadToolWebKey(const QString& key, const QString& value);
};

// A panel ("Object=Panel"): its picture, style and skin colour.
struct XFPanelText {
    QString Bitmap, Style;
    int InvisibleColor = 0;
    XFKey ReadPanelKey(const QString& key, const QString& value);
};

// The build and setup settings ("Object=Setup"): a block of a design's project text, and the block of
// "Setup.ini" that a setup build writes and the setup program reads. Both are read and written here, so
// that the designer and the setup program take the file one way. Every field starts empty: the designer
// gives a new design its own settings, the setup program reads only what the file holds.
struct XFSetupText {
    QString Method;
    QString TargetFile;
    QStringList AdditionalFiles; // one "Addfile=" line each
    QString Description;
    QString IconFile; // "Icon="
    bool Encrypted = false;
    int AlphaColor = 0;
    QString SetupName;
    QString ControlPanel;
    int TextBoxColor = 0;
    XFFont Font; // several "Fontstyle=" lines give the union of their styles
    QString VistrelTitle;
    QString Language;
    QString Licence;
    QString Destination;
    QString Folder;
    QString ReadMe;
    bool LaunchProg = false;
    bool DesktopIcon = false;

    // Applies one line of the block: "Addfile" adds a file, a font line names its part of the font.
    XFKey ReadSetupKey(const QString& key, const QString& value);
    // The block's head, "Object=Setup" to "AlphaColor=", with `target` as its "TargetFile=".
    void WriteSetupHead(QStringList& lines, const QString& target) const;
    // The block's tail, "SetupName=" to "end" (the "Addfile=" lines go between head and tail).
    void WriteSetupTail(QStringList& lines) const;
};

// Which of the setup program's buttons a "Button" block of "Setup.ini" sets.
enum class XFSetupButton { Back, Forward, Cancel };

// The page area ("Object=Toolweb"): "Top", "Left", "Width" and "Height".
struct XFSetupPageText : XFControlText, XFToolWebText {};

// A button ("Object=Button"): "Top", "Left", "Mask", "Touched", "Pressed", "Disabled" and "InvisibleColor".
struct XFSetupButtonText : XFControlText, XFButtonText {};

// "Setup.ini" as the setup program reads it: the header line passed over, then blocks from an "Object="
// line to a line that is exactly "end". A "Setup" block goes line by line to `SetupKey` (the setup
// record's reader, with what the caller refuses first); a "Toolweb" block is the page area, a "Panel"
// block the window's skin, and a "Button" block one of the wizard's buttons, told by the value of the
// block's third line (the designer writes "Name=", then "Action="). Of these three only the keys the
// setup program uses are read, into the kind's record, and told with the key the record names: the
// design text's other keys ("ZOrder", "Sound", "Name" ...) are passed over unread. Any other block, and a
// button of another action, is passed over line by line. A number key with a value that is not a
// decimal integer raises KitError, and so does a block without its "end" (the list index error). A
// crafted set's geometry ("Top", "Left", "Width", "Height") and "Fontheight" are clamped into what a
// window can take (kSetupIniPlaceLimit, kSetupIniFontLimit) as they are read, so that no sum the wizard
// makes of them can overflow.
inline constexpr int kSetupIniPlaceLimit = 10000;
inline constexpr int kSetupIniFontLimit = 200;
struct XFSetupIniReader {
    // A "Setup" block begins: several "Fontstyle" lines add up within one block.
    std::function<void()> SetupBlock;
    std::function<void(const QString& key, const QString& value)> SetupKey;
    std::function<void(XFKey key, const XFSetupPageText& page)> PageKey;
    // "Bitmap" and "InvisibleColor".
    std::function<void(XFKey key, const XFPanelText& panel)> PanelKey;
    std::function<void(XFSetupButton button, XFKey key, const XFSetupButtonText& text)> ButtonKey;

    // Reads the lines of a "Setup.ini" (ReadDesignLines) from the second on.
    void Read(const QStringList& lines) const;
};

} // namespace kit
