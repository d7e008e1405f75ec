#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The base of every object of a design, the named states, and the design's picture and sound lists.
// A design object translates between its look in the designer and the lines of the design text.
namespace kit {

class TXFBrowser;

// The kinds of design object; a component's kind decides how the project counts and writes it.
enum class XFKind {
    Button,
    Label,
    Edit,
    Image,
    Panel,
    ToolWeb,
    MainWeb,
    MainDialog,
    Action,
    HookAction,
    Hooks,
    State,
    Setup
};

// Reading modes: 0 for a project or object text (names register, "Parent=" places), 2 when a state is
// applied (names and parents are ignored). Writers get 3 for a state snapshot and 0 for object texts.
inline constexpr int kReadText = 0;
inline constexpr int kReadState = 2;
inline constexpr int kWriteState = 3;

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
};

class TXFFel {
public:
    explicit TXFFel(TXFBrowser* owner) : m_owner(owner) {}
    virtual ~TXFFel();
    TXFFel(const TXFFel&) = delete;
    TXFFel& operator=(const TXFFel&) = delete;

    virtual XFKind Kind() const = 0;

    QString Name;
    virtual void SetName(const QString& name) { Name = name; }
    virtual void WriteState(QStringList& lines, int mode) const;
    // `index` stands on the block's first line; on return it stands on the block's "end".
    virtual void ReadObject(const QStringList& lines, qsizetype& index, int mode);
    virtual void ReadProperty(const QString& line, int mode);
    virtual void WriteStructure(QStringList& lines) const;
    virtual void WriteObject(QStringList& lines, int mode, bool topLevel) const;

    // The design's windows as a model: every object with a control may hold others (its children, in
    // control order) and stand in one holder. The main dialog stands for the design surface.
    TXFFel* Holder() const { return m_holder; }
    const QList<TXFFel*>& Children() const { return m_children; }
    // Moves the control to the end of `holder`'s controls (nullptr: nowhere).
    void PlaceOn(TXFFel* holder);
    // Moves the control to the front (the end of its holder's controls).
    void BringToFront();
    // The position among the holder's controls, first 0; -1 when it stands nowhere.
    int ZOrder() const;

    TXFBrowser* Owner() const { return m_owner; }

protected:
    TXFBrowser* m_owner;

private:
    TXFFel* m_holder = nullptr;
    QList<TXFFel*> m_children;
};

// A named snapshot of every object's state block.
class TXFState : public TXFFel {
public:
    using TXFFel::TXFFel;
    XFKind Kind() const override { return XFKind::State; }
    QStringList Snapshot;

    void WriteState(QStringList& lines, int mode) const override;
    void ReadObject(const QStringList& lines, qsizetype& index, int mode) override;
    // Removes every block of the named object; a block without its "end" leaves the snapshot as it
    // was and raises KitError.
    void RemoveObject(const QString& name);
    // "Name=", "Target=" and "Parameter=" lines whose value is exactly `oldName` take `newName`.
    void RenameReferences(const QString& oldName, const QString& newName);
};

// Removes every block of `name` from `lines` (a block starts with an "Object=" line whose next line's
// value is the name, and ends where the nested "Object="/"end" count returns to 0). When a block has
// no end, nothing is removed and KitError with the list index error is raised.
void RemoveObjectBlock(QStringList& lines, const QString& name);

// A list of file paths with their bare names, index for index; paths compare without case.
class XFPathList {
public:
    QString GetFileName(qsizetype n) const;
    qsizetype Count() const { return m_paths.size(); }
    const QStringList& Paths() const { return m_paths; }
    const QStringList& Names() const { return m_names; }
    qsizetype IndexOf(const QString& path) const;
    void Delete(qsizetype n);

protected:
    // Appends the path unless held.
    void append(const QString& path, const QString& name);
    void check(qsizetype n) const;

private:
    QStringList m_paths;
    QStringList m_names;
};

// The design's list of picture files.
class TXFBitmaps : public XFPathList {
public:
    // Adds the path unless held (compared without case) and returns its picture from the program's
    // picture cache (the placeholder when the file cannot be loaded).
    QImage Add(const QString& path);
    QImage GetBitmap(qsizetype n) const;
};

// The design's list of sound files; the first entry is always "<NoSound>".
class TXFSounds : public XFPathList {
public:
    TXFSounds();
    void Add(const QString& path);
};

inline const QString kNoSound = QStringLiteral("<NoSound>");

} // namespace kit
