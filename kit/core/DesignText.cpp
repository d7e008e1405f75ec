/*
 * Turns design text into typed records and back. ReadDesignLines loads a size-capped file into
 * lines, a walker hands the lines of one block on, and each record's reader looks a key up in a
 * table of member pointers, stores the value and returns which key it was, so callers act on an
 * enum instead of comparing text again. Setup.ini takes the same path with a key filter and a
 * clamp in front, and its results leave through callbacks. Malformed numbers, blocks cut short and
 * file failures surface as KitError, which can leave a record partly filled.
 */
#include "kit/core/DesignText.h"

#include "kit/core/KeyValue.h"
#include "kit/core/KitError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kit {

namespace {

// One key of a record: its text, the key the reader names, and the member it fills (a number, a text or
// a flag; none for a key the reader only names).
template <class R> struct DesignTextField {
    // Compared whole and case-sensitively, so "top" does not match a row for "Top".
    const char* text;
    XFKey key;
    // A row sets at most one of the three pointers. The pointer that is set also decides how the
    // value is converted, so no separate type tag is kept.
    int R::*number = nullptr;
    QString R::*string = nullptr;
    bool R::*flag = nullptr;
};

// The three makers differ in the type of their member pointer, so a row that pairs a number key
// with a text member does not compile. They also spare the tables the null pointers of the unused
// kinds.
template <class R> DesignTextField<R> designNumber(const char* text, XFKey key, int R::*member) {
    return {text, key, member, nullptr, nullptr};
}
template <class R> DesignTextField<R> designString(const char* text, XFKey key, QString R::*member) {
    return {text, key, nullptr, member, nullptr};
}
template <class R> DesignTextField<R> designFlag(const char* text, XFKey key, bool R::*member) {
    return {text, key, nullptr, nullptr, member};
}

// Finds `key` in the table and fills its member from `value`; XFKey::None when the record lacks the key.
template <class R, std::size_t N>
XFKey readDesignField(R& record, const DesignTextField<R> (&table)[N], const QString& key, const QString& value) {
    // A linear search in which the first matching row wins, so a key listed twice in a table would
    // leave its second row dead. The array is taken by reference to let N follow the table when
    // rows are added.
    for (const DesignTextField<R>& field : table) {
        if (key != QLatin1String(field.text))
            continue;
        // XFStrToInt throws before the assignment happens, so a bad number leaves the member at
        // its earlier value. A flag does not refuse anything: a value other than "1" stores false.
        if (field.number)
            record.*field.number = XFStrToInt(value);
        else if (field.string)
            record.*field.string = value;
        else if (field.flag)
            record.*field.flag = XFIsSet(value);
        // The key is told even when the value equals what the member already held, so callers
        // cannot take it as a sign of change.
        return field.key;
    }
    return XFKey::None;
}

} // namespace

int XFStrToInt(const QString& value) {
    bool ok = false;
    // Base 10 is given outright, so "010" is ten and "0x1F" is refused. "2147483648" is refused
    // too, being one past the 32-bit range.
    const int n = value.toInt(&ok, 10);
    // toInt also takes blanks around the digits; the design text never has them.
    if (!ok || value.isEmpty() || value.front().isSpace() || value.back().isSpace())
        throw KitError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return n;
}

int XFStrToIntDef(const QString& value, int fallback) {
    bool ok = false;
    const int n = value.toInt(&ok, 10);
    // The same tests as XFStrToInt, to keep both in agreement on what a number is. Emptiness is
    // tested before front() and back(), which need at least one character.
    if (!ok || value.isEmpty() || value.front().isSpace() || value.back().isSpace())
        return fallback;
    return n;
}

void XFIndexError(qsizetype index) {
    throw KitError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Returns a reference into `lines`, not a copy: it holds as long as the list is neither changed
// nor destroyed.
const QString& XFLineAt(const QStringList& lines, qsizetype index) {
    if (index < 0 || index >= lines.size())
        XFIndexError(index);
    return lines.at(index);
}

// The inner walk moves the same `index` as the outer one. With "Object=Hooks" at 10, a hook line
// at 11 and its action opening at 12 and ending at 15, the outer walk goes on at 16. Without the
// inner walk the "end" at 15 would be taken for the end of the hooks block, and later hooks would
// be read as keys of the web view.
void XFPassHooksBlock(const QStringList& lines, qsizetype& index) {
    XFReadBlock(lines, index, QLatin1StringView("end"), [&](const QString& line) {
        if (GetKey(line) != QLatin1String("Hook"))
            return;
        // The line after a hook line opens its action, whatever it holds; the action ends at its "end".
        XFLineAt(lines, ++index);
        XFReadBlock(lines, index, QLatin1StringView("end"), [](const QString&) {});
    });
}

// lastIndexOf gives -1 for a separator that is absent, so a path with neither starts at 0 and
// comes back whole. Taking the larger cut handles mixed paths: "skin\a/b.bmp" gives "b.bmp". A
// path that ends in a separator gives an empty name.
QString XFBareName(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

// The name must come before the styles, because a reader with `exactStyles` clears the styles when
// it meets "Fontname=". A style that is off has no line of its own; it is told by its absence.
void XFFont::Write(QStringList& lines) const {
    lines << QStringLiteral("Fontname=") + Name << QStringLiteral("Fontcolor=") + QString::number(Color)
          << QStringLiteral("Fontheight=") + QString::number(Height);
    if (Bold)
        lines << QStringLiteral("Fontstyle=Bold");
    if (Italic)
        lines << QStringLiteral("Fontstyle=Italic");
    if (Underline)
        lines << QStringLiteral("Fontstyle=Underline");
    if (StrikeOut)
        lines << QStringLiteral("Fontstyle=StrikeOut");
}

bool XFFont::Read(const QString& key, const QString& value, bool exactStyles) {
    return ReadPart(key, value, exactStyles) != XFKey::None;
}

XFKey XFFont::ReadPart(const QString& key, const QString& value, bool exactStyles) {
    if (key == QLatin1String("Fontname")) {
        Name = value;
        // For a font that is already bold, "Fontname=Arial" and then "Fontstyle=Italic" leaves
        // italic alone when `exactStyles` is set, and bold with italic when it is not.
        if (exactStyles)
            Bold = Italic = Underline = StrikeOut = false;
        return XFKey::FontName;
    }
    if (key == QLatin1String("Fontcolor")) {
        Color = XFStrToInt(value);
        return XFKey::FontColor;
    }
    if (key == QLatin1String("Fontheight")) {
        Height = XFStrToInt(value);
        return XFKey::FontHeight;
    }
    // Styles are only switched on here; no value switches one off. An unknown style changes
    // nothing but still counts as a font key, so the caller does not go on to look for it in its
    // own table.
    if (key == QLatin1String("Fontstyle")) {
        if (value == QLatin1String("Bold"))
            Bold = true;
        else if (value == QLatin1String("Italic"))
            Italic = true;
        else if (value == QLatin1String("Underline"))
            Underline = true;
        else if (value == QLatin1String("StrikeOut"))
            StrikeOut = true;
        return XFKey::FontStyle;
    }
    return XFKey::None;
}

QStringList ReadDesignLines(const QString& path) {
    QFile file(path);
    // What is not a plain file is never opened (a pipe would wait for a writer), so the reason is told here.
    if (!QFileInfo(path).isFile())
        throw KitError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(path, QFileInfo::exists(path) ? QStringLiteral("It is not a file.")
                                                              : QStringLiteral("The file does not exist.")));
    if (!file.open(QIODevice::ReadOnly))
        throw KitError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // Refuses an oversized file before any of it is read. The size is tested again after reading,
    // since the file may grow in between.
    if (file.size() > kMaxDesignFileBytes)
        throw KitError(QStringLiteral("Cannot open file \"%1\". The file is larger than %2 MB.")
                           .arg(path)
                           .arg(kMaxDesignFileBytes / (1024 * 1024)));
    // What the file holds (and one byte more, to tell a file that grew while it was read): no buffer is sized by
    // the cap itself.
    QByteArray bytes = file.read(file.size() + 1);
    // Each turn asks for at most 64 KB and never for more than one byte past the cap. With exactly
    // 33,554,432 bytes held, the request is for a single byte: if it arrives, the loop ends and
    // the test below refuses the file.
    while (bytes.size() <= kMaxDesignFileBytes && file.error() == QFileDevice::NoError) {
        const QByteArray more = file.read(qMin<qint64>(64 * 1024, kMaxDesignFileBytes + 1 - bytes.size()));
        // At the end of the file read() gives an empty array without setting an error, so the loop
        // needs this exit.
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > kMaxDesignFileBytes)
        throw KitError(QStringLiteral("Cannot open file \"%1\". The file is larger than %2 MB.")
                           .arg(path)
                           .arg(kMaxDesignFileBytes / (1024 * 1024)));
    // Decoding waits for the complete bytes, so a character that spans two reads is not cut apart.
    return platform::splitLines(platform::text::decodeFile(bytes));
}

void WriteDesignLines(const QString& path, const QStringList& lines) {
    QString error;
    if (!platform::writeTextLines(path, lines, &error))
        throw KitError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, error));
}

// A flat scan that relies on whole-line matches rather than walking blocks, so it can run before
// any object is read. A design with two labels and a button, plus a state that places all three
// again, counts as 3.
void CheckDesignObjectCount(const QString& path, const QStringList& lines, const QString& use) {
    static const QStringList kControls{QStringLiteral("Object=Toolweb"), QStringLiteral("Object=Panel"),
                                       QStringLiteral("Object=Label"), QStringLiteral("Object=Button"),
                                       QStringLiteral("Object=Edit")};
    // A state's blocks place objects made elsewhere: only the design's own blocks make one.
    qsizetype objects = 0;
    // A state is left at "endState". A plain "end" is ignored here, so the ends of the blocks
    // inside a state do not switch counting back on too early.
    bool inState = false;
    for (const QString& line : lines) {
        // Lets ordinary key lines go by after two cheap comparisons, before the list of kinds is
        // searched.
        if (!line.startsWith(QLatin1String("Object=")) && line != QLatin1String("endState"))
            continue;
        if (line == QLatin1String("Object=State"))
            inState = true;
        else if (line == QLatin1String("endState"))
            inState = false;
        else if (!inState && kControls.contains(line))
            ++objects;
    }
    // Exactly 20,000 objects still pass.
    if (objects > kMaxDesignObjects)
        throw KitError(QStringLiteral("The design \"%1\" makes %2 objects, more than %3: it cannot be %4.")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(objects)
                           .arg(kMaxDesignObjects)
                           .arg(use));
}

XFKey XFActionText::ReadActionKey(const QString& key, const QString& value) {
    using R = XFActionText;
    // Built once, on the first call, and shared by all records of the kind: the rows hold member
    // pointers, not values or addresses within one object. The other readers' tables work the same
    // way.
    static const DesignTextField<R> table[] = {
        designString("Target", XFKey::Target, &R::Target),
        designString("Command", XFKey::Command, &R::Command),
        designString("Parameter", XFKey::Parameter, &R::Parameter),
    };
    return readDesignField(*this, table, key, value);
}

XFKey XFHookText::ReadHookKey(const QString& key, const QString& value) {
    using R = XFHookText;
    static const DesignTextField<R> table[] = {
        designFlag("Fuzzy", XFKey::Fuzzy, &R::Fuzzy),
        designFlag("Cancel", XFKey::Cancel, &R::Cancel),
        designString("Source", XFKey::Source, &R::Source),
    };
    return readDesignField(*this, table, key, value);
}

XFKey XFMainDialogText::ReadMainDialogKey(const QString& key, const QString& value) {
    using R = XFMainDialogText;
    static const DesignTextField<R> table[] = {
        designNumber("Top", XFKey::Top, &R::Top),
        designNumber("Left", XFKey::Left, &R::Left),
        designNumber("OTop", XFKey::OTop, &R::OTop),
        designNumber("OLeft", XFKey::OLeft, &R::OLeft),
        designNumber("Width", XFKey::Width, &R::Width),
        designNumber("Height", XFKey::Height, &R::Height),
        designNumber("ILeft", XFKey::ILeft, &R::ILeft),
        designNumber("ITop", XFKey::ITop, &R::ITop),
        designNumber("IRight", XFKey::IRight, &R::IRight),
        designNumber("IBottom", XFKey::IBottom, &R::IBottom),
        designFlag("AlwaysOnTop", XFKey::AlwaysOnTop, &R::AlwaysOnTop),
        designString("Bitmap", XFKey::Bitmap, &R::Bitmap),
        designString("Position", XFKey::Position, &R::Position),
        designNumber("InvisibleColor", XFKey::InvisibleColor, &R::InvisibleColor),
        designString("StartSound", XFKey::StartSound, &R::StartSound),
        designString("ExitSound", XFKey::ExitSound, &R::ExitSound),
        designString("NormalState", XFKey::NormalState, &R::NormalState),
        designString("PoppedState", XFKey::PoppedState, &R::PoppedState),
    };
    return readDesignField(*this, table, key, value);
}

XFRead XFMainWebText::ReadMainWebKey(const QString& key, const QString& value) {
    using R = XFMainWebText;
    static const DesignTextField<R> table[] = {
        designNumber("Top", XFKey::Top, &R::Top),
        designNumber("Left", XFKey::Left, &R::Left),
        designNumber("Width", XFKey::Width, &R::Width),
        designNumber("Height", XFKey::Height, &R::Height),
        designString("Startpage", XFKey::Startpage, &R::Startpage),
        designString("UserAgent", XFKey::UserAgent, &R::UserAgent),
        designFlag("Visible", XFKey::Visible, &R::Visible),
        designFlag("DesignVis", XFKey::DesignVis, &R::DesignVis),
        designFlag("ScrollBars", XFKey::ScrollBars, &R::ScrollBars),
        designString("NewWindow", XFKey::NewWindow, &R::NewWindow),
    };
    // Handled apart from the table because the number has no member to go to and travels back in
    // the result. For the other keys that Number stays 0, so it means something only together with
    // ZOrder.
    if (key == QLatin1String("ZOrder"))
        return {XFKey::ZOrder, XFStrToInt(value)};
    return {readDesignField(*this, table, key, value)};
}

XFRead XFControlText::ReadControlKey(const QString& key, const QString& value) {
    using R = XFControlText;
    static const DesignTextField<R> table[] = {
        designNumber("Top", XFKey::Top, &R::Top),
        designNumber("Left", XFKey::Left, &R::Left),
        designString("Alignment", XFKey::Alignment, &R::Alignment),
        designFlag("Visible", XFKey::Visible, &R::Visible),
        designFlag("DesignVis", XFKey::DesignVis, &R::DesignVis),
    };
    // The value is not looked at or stored. The caller still has it and decides, by its reading
    // mode, what to do with it.
    if (key == QLatin1String("Name"))
        return {XFKey::Name};
    if (key == QLatin1String("Parent"))
        return {XFKey::Parent};
    if (key == QLatin1String("ZOrder"))
        return {XFKey::ZOrder, XFStrToInt(value)};
    // Kept out of the table because reading it depends on the kind.
    if (key == QLatin1String("Width")) {
        // The empty result says None, as for an unknown key. The value is not parsed either, so a
        // malformed width raises no error for a kind that does not read it.
        if (!m_readsWidth)
            return {};
        Width = XFStrToInt(value);
        return {XFKey::Width};
    }
    return {readDesignField(*this, table, key, value)};
}

XFKey XFButtonText::ReadButtonKey(const QString& key, const QString& value) {
    using R = XFButtonText;
    static const DesignTextField<R> table[] = {
        designString("Mask", XFKey::Mask, &R::Mask),
        designString("Touched", XFKey::Touched, &R::Touched),
        designString("Pressed", XFKey::Pressed, &R::Pressed),
        designString("Disabled", XFKey::Disabled, &R::Disabled),
        designNumber("InvisibleColor", XFKey::InvisibleColor, &R::InvisibleColor),
        designString("Sound", XFKey::Sound, &R::Sound),
        designString("Hint", XFKey::Hint, &R::Hint),
    };
    return readDesignField(*this, table, key, value);
}

XFKey XFLabelText::ReadLabelKey(const QString& key, const QString& value) {
    using R = XFLabelText;
    static const DesignTextField<R> table[] = {
        designNumber("Height", XFKey::Height, &R::Height),
        designNumber("Color", XFKey::Color, &R::Color),
        designString("Style", XFKey::Style, &R::Style),
        designString("Text", XFKey::Text, &R::Text),
        designFlag("Transparent", XFKey::Transparent, &R::Transparent),
    };
    // Tried before the table, and the font's parts are folded into the one key Font, so the caller
    // can apply the font as a whole. A label's own "Style" and the font's "Fontstyle" are separate
    // keys and do not collide.
    if (Font.Read(key, value, true))
        return XFKey::Font;
    return readDesignField(*this, table, key, value);
}

XFKey XFEditText::ReadEditKey(const QString& key, const QString& value) {
    using R = XFEditText;
    static const DesignTextField<R> table[] = {
        designString("Style", XFKey::Style, &R::Style),
        designNumber("Color", XFKey::Color, &R::Color),
        designFlag("ThreeD", XFKey::ThreeD, &R::ThreeD),
    };
    // Same order and same `exactStyles` as for a label: applying a text over an existing edit
    // replaces the font's styles as long as the text has a "Fontname=" line.
    if (Font.Read(key, value, true))
        return XFKey::Font;
    return readDesignField(*this, table, key, value);
}

XFKey XFToolWebText::ReadToolWebKey(const QString& key, const QString& value) {
    using R = XFToolWebText;
    static const DesignTextField<R> table[] = {
        designNumber("Height", XFKey::Height, &R::Height),           designNumber("Reload", XFKey::Reload, &R::Reload),
        designString("Startpage", XFKey::Startpage, &R::Startpage),  designFlag("Forward", XFKey::Forward, &R::Forward),
        designFlag("ScrollBars", XFKey::ScrollBars, &R::ScrollBars),
    };
    return readDesignField(*this, table, key, value);
}

XFKey XFPanelText::ReadPanelKey(const QString& key, const QString& value) {
    using R = XFPanelText;
    static const DesignTextField<R> table[] = {
        designString("Bitmap", XFKey::Bitmap, &R::Bitmap),
        designString("Style", XFKey::Style, &R::Style),
        designNumber("InvisibleColor", XFKey::InvisibleColor, &R::InvisibleColor),
    };
    return readDesignField(*this, table, key, value);
}

XFKey XFSetupText::ReadSetupKey(const QString& key, const QString& value) {
    using R = XFSetupText;
    static const DesignTextField<R> table[] = {
        designString("TargetFile", XFKey::TargetFile, &R::TargetFile),
        designString("Method", XFKey::Method, &R::Method),
        designString("Description", XFKey::Description, &R::Description),
        designFlag("Encrypted", XFKey::Encrypted, &R::Encrypted),
        designString("Icon", XFKey::Icon, &R::IconFile),
        designNumber("AlphaColor", XFKey::AlphaColor, &R::AlphaColor),
        designString("SetupName", XFKey::SetupName, &R::SetupName),
        designString("ControlPanel", XFKey::ControlPanel, &R::ControlPanel),
        designNumber("TextBoxColor", XFKey::TextBoxColor, &R::TextBoxColor),
        designString("VistrelTitle", XFKey::VistrelTitle, &R::VistrelTitle),
        designString("Language", XFKey::Language, &R::Language),
        designString("Licence", XFKey::Licence, &R::Licence),
        designString("Destination", XFKey::Destination, &R::Destination),
        designString("Folder", XFKey::Folder, &R::Folder),
        designString("ReadMe", XFKey::ReadMe, &R::ReadMe),
        designFlag("LaunchProg", XFKey::LaunchProg, &R::LaunchProg),
        designFlag("DesktopIcon", XFKey::DesktopIcon, &R::DesktopIcon),
    };
    // Each line appends, in file order and with duplicates kept. Reading a second block into the
    // same record therefore adds to the list instead of replacing it.
    if (key == QLatin1String("Addfile")) {
        AdditionalFiles << value;
        return XFKey::Addfile;
    }
    // With `exactStyles` off, "Fontname=" keeps the styles, so "Fontstyle=Bold" and
    // "Fontstyle=Italic" add up wherever they stand in the block. Styles left from an earlier
    // block stay as well, unless the caller starts from a fresh record. The part is passed on as
    // it is, not folded into Font as for labels and edits.
    const XFKey fontPart = Font.ReadPart(key, value, false);
    if (fontPart != XFKey::None)
        return fontPart;
    return readDesignField(*this, table, key, value);
}

// Writes `target` and not the record's own TargetFile, so the caller can name another file without
// changing the record. The block is left open: without WriteSetupTail it has no "end", and reading
// it would raise the index error.
void XFSetupText::WriteSetupHead(QStringList& lines, const QString& target) const {
    lines << QStringLiteral("Object=Setup") << QStringLiteral("TargetFile=") + target
          << QStringLiteral("Method=") + Method << QStringLiteral("Description=") + Description
          << QStringLiteral("Encrypted=") + XFFlag(Encrypted) << QStringLiteral("Icon=") + IconFile
          << QStringLiteral("AlphaColor=") + QString::number(AlphaColor);
}

// Comes after the head and any "Addfile=" lines, as its last line closes the block.
// AdditionalFiles is written by neither half.
void XFSetupText::WriteSetupTail(QStringList& lines) const {
    lines << QStringLiteral("SetupName=") + SetupName << QStringLiteral("ControlPanel=") + ControlPanel
          << QStringLiteral("TextBoxColor=") + QString::number(TextBoxColor);
    Font.Write(lines);
    lines << QStringLiteral("VistrelTitle=") + VistrelTitle << QStringLiteral("Language=") + Language
          << QStringLiteral("Licence=") + Licence << QStringLiteral("Destination=") + Destination
          << QStringLiteral("Folder=") + Folder << QStringLiteral("ReadMe=") + ReadMe
          << QStringLiteral("LaunchProg=") + XFFlag(LaunchProg) << QStringLiteral("DesktopIcon=") + XFFlag(DesktopIcon)
          << QStringLiteral("end");
}

namespace {

// The keys of a "Setup.ini" block that the setup program reads, and how each kind's record reads them.
template <std::size_t N> bool setupIniReads(const char* const (&keys)[N], const QString& key) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* read) { return key == QLatin1String(read); });
}
// The page's geometry is split over its two bases. "Top", "Left" and "Width" are taken by the
// control part; "Height" gets None there and falls through to the web part.
XFKey readSetupIniKey(XFSetupPageText& page, const QString& key, const QString& value) {
    const XFKey read = page.ReadControlKey(key, value).Key;
    return read != XFKey::None ? read : page.ReadToolWebKey(key, value);
}
// The overloads share one name so that readSetupIniBlock picks the reader by the type of its
// record.
XFKey readSetupIniKey(XFPanelText& panel, const QString& key, const QString& value) {
    return panel.ReadPanelKey(key, value);
}
// "Top" and "Left" land in the control part, and the pictures and the skin colour in the button
// part, which is asked only after the control part has declined the key.
XFKey readSetupIniKey(XFSetupButtonText& button, const QString& key, const QString& value) {
    const XFKey read = button.ReadControlKey(key, value).Key;
    return read != XFKey::None ? read : button.ReadButtonKey(key, value);
}

// `value` of a "Setup.ini" key clamped into what a window can take: places and sizes, a font's height.
// A value that is not a number is left for the record's reader to refuse.
QString setupIniClamped(const QString& key, const QString& value) {
    int low = 0;
    int high = 0;
    if (key == QLatin1String("Top") || key == QLatin1String("Left")) {
        low = -kSetupIniPlaceLimit;
        high = kSetupIniPlaceLimit;
    } else if (key == QLatin1String("Width") || key == QLatin1String("Height")) {
        // `low` stays 0, since a size cannot be negative: "Width=-5" becomes "0".
        high = kSetupIniPlaceLimit;
    } else if (key == QLatin1String("Fontheight")) {
        low = -kSetupIniFontLimit;
        high = kSetupIniFontLimit;
    } else {
        return value;
    }
    bool ok = false;
    // Parsed in 64 bits so that a number too big for an int is clamped rather than refused:
    // "Top=3000000000" becomes "10000". One too big even for 64 bits fails here and goes on
    // unchanged to the reader, which raises the error.
    const qlonglong n = value.toLongLong(&ok, 10);
    // A value in range goes back in its own spelling, and one with blanks around it keeps them, so
    // that XFStrToInt still refuses it. front() and back() are reached only after a successful
    // parse, which rules out an empty string.
    if (!ok || value.front().isSpace() || value.back().isSpace() || (n >= low && n <= high))
        return value;
    // "Left=-25000" gives "-10000" and "Fontheight=-900" gives "-200". It is returned as text
    // because the record readers take text.
    return QString::number(std::clamp<qlonglong>(n, low, high));
}

// A block of "Setup.ini" from `index` to its end, its `keys` read into a new record of its kind and told.
template <class Record, std::size_t N>
void readSetupIniBlock(const QStringList& lines, qsizetype& index, const char* const (&keys)[N],
                       const std::function<void(XFKey, const Record&)>& tell) {
    // New for each block, so a key missing from this block shows its default and not the value of
    // an earlier block. Within the block it fills up: when "Left" is told after "Top", the record
    // already holds both.
    Record record;
    XFReadBlock(lines, index, QLatin1StringView("end"), [&](const QString& line) {
        const QString key = GetKey(line);
        // The filter runs before the value is converted, so a malformed number under a key outside
        // the list does not stop the reading.
        if (!setupIniReads(keys, key))
            return;
        const XFKey read = readSetupIniKey(record, key, setupIniClamped(key, GetValue(line)));
        // An unset callback is skipped because calling an empty std::function throws. The line has
        // been read by then, so bad numbers are reported whether or not anyone listens.
        if (tell)
            tell(read, record);
    });
}

} // namespace

void XFSetupIniReader::Read(const QStringList& lines) const {
    static const char* const pageKeys[] = {"Top", "Left", "Width", "Height"};
    static const char* const panelKeys[] = {"Bitmap", "InvisibleColor"};
    static const char* const buttonKeys[] = {"Top", "Left", "Mask", "Touched", "Pressed", "Disabled", "InvisibleColor"};
    // Each block reader leaves `i` on the block's "end" line, and the loop's own step then moves
    // past it. An empty text or a lone header line gives no callbacks and no error.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (GetKey(lines.at(i)) != QLatin1String("Object"))
            continue;
        const QString kind = GetValue(lines.at(i));
        if (kind == QLatin1String("Setup")) {
            // Called before the block's first key, which gives the caller the moment to reset its
            // record.
            if (SetupBlock)
                SetupBlock();
            // Walked even when SetupKey is unset, so that `i` still gets past the block and a
            // missing "end" is still noticed.
            XFReadBlock(lines, i, QLatin1StringView("end"), [&](const QString& line) {
                const QString key = GetKey(line);
                if (SetupKey)
                    SetupKey(key, setupIniClamped(key, GetValue(line)));
            });
        } else if (kind == QLatin1String("Toolweb")) {
            // The type of the callback fixes the record type, and through it the overload of
            // readSetupIniKey. The panel's call below works the same way.
            readSetupIniBlock(lines, i, pageKeys, PageKey);
        } else if (kind == QLatin1String("Panel")) {
            readSetupIniBlock(lines, i, panelKeys, PanelKey);
        } else if (kind == QLatin1String("Button")) {
            // Looks ahead without moving `i`, because the kind of button must be known before its
            // keys are told. With "Object=Button" at 10, "Name=" is at 11 and the action at 12.
            // The checked access turns a text that stops short into the index error.
            const QString action = GetValue(XFLineAt(lines, i + 2));
            // Has no starting value: the three known actions each assign it, and any other action
            // leaves through `continue` before it is used.
            XFSetupButton button;
            if (action == QLatin1String("Cancel"))
                button = XFSetupButton::Cancel;
            else if (action == QLatin1String("Forward"))
                button = XFSetupButton::Forward;
            else if (action == QLatin1String("Back"))
                button = XFSetupButton::Back;
            else
                continue;
            // The record type is spelled out because it cannot be deduced from a lambda. The
            // lambda adds `button` to what the block reader tells, since the record itself does
            // not say which button it belongs to.
            readSetupIniBlock<XFSetupButtonText>(lines, i, buttonKeys, [&](XFKey key, const XFSetupButtonText& text) {
                if (ButtonKey)
                    ButtonKey(button, key, text);
            });
        }
    }
}

} // namespace kit
