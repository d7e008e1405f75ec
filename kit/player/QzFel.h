#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The base of the player's run-time objects: each reads its own block of a design text.
namespace kit {

class TXFBuilder;

// Reading modes: structure blocks while the design is read ("Name" and "Parent" count), state lines
// when a state is applied.
inline constexpr int kQzStructure = 0;
inline constexpr int kQzState = 2;

class TQzFel : public QObject {
    Q_OBJECT
public:
    // `window` is the player window the object works for; `owner` frees it (normally the same window).
    TQzFel(TXFBuilder* window, QObject* owner);

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    TXFBuilder* Window() const { return m_window; }

    // `index` stands on the block's first line ("Object=..."); every line after it up to the first line
    // that is exactly "end" goes to ReadProperty, and `index` is left on that "end". A block without its
    // "end" raises KitError with the list index error.
    virtual void ReadObject(const QStringList& lines, qsizetype& index, int mode);
    virtual void ReadProperty(const QString& line, int mode);

protected:
    // A block nested in the object's block (hooks, an action) whose first line stands at `index`: read
    // it, leave `index` on its own "end" and give true. False (the base) for a line of the object itself.
    virtual bool ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode);

private:
    TXFBuilder* m_window;
    QString m_name;
};

// A named state: the lines it applies.
class TQzState : public TQzFel {
    Q_OBJECT
public:
    using TQzFel::TQzFel;

    // Keeps every line after the one at `index` up to the line "endState" and leaves `index` there.
    void ReadObject(const QStringList& lines, qsizetype& index, int mode) override;

    QStringList Lines;
};

// The list index error of a block that runs past the last line.
[[noreturn]] void QzIndexError(qsizetype index);

} // namespace kit
