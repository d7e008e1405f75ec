#pragma once

#include "kit/core/DesignText.h"
#include "kit/designer/XFPictures.h"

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
    // Brings each of `objects` to the front of its holder's objects in turn, as BringToFront one after
    // the other does, in one pass over each holder's objects.
    static void BringToFrontInOrder(const QList<TXFFel*>& objects);
    // The position among the holder's controls, first 0; -1 when it stands nowhere.
    int ZOrder() const;

    TXFBrowser* Owner() const { return m_owner; }

protected:
    // The size of `file`'s picture, read through the project's picture source.
    QSize pictureSize(const QString& file) const;
    // A block nested in the object's block (an action, hooks) whose first line stands at `index`: read it,
    // leave `index` on its own end and give true. False (the base) for a line of the object itself.
    virtual bool readNestedBlock(const QStringList& lines, qsizetype& index, int mode);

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
    explicit TXFBitmaps(TXFPictureSource& pictures) : m_pictures(&pictures) {}
    // Adds the path unless held (compared without case) and reads its picture through the project's
    // picture source.
    void Add(const QString& path);

private:
    TXFPictureSource* m_pictures;
};

// The design's list of sound files; the first entry is always "<NoSound>".
class TXFSounds : public XFPathList {
public:
    TXFSounds();
    void Add(const QString& path);
};

} // namespace kit
