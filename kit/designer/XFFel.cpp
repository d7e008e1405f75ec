/*
 * Keeps the tree of design objects and the base steps for reading their text, along with state
 * snapshots and the picture and sound path lists. PlaceOn and the two bring-to-front methods keep
 * m_holder and the holder's m_children in agreement; the order of that list is the z-order.
 * ReadObject drives the reading of a block and leaves the content to the virtual readNestedBlock
 * and ReadProperty. States hold raw text lines, which are edited by matching lines rather than
 * through live objects.
 */
#include "kit/designer/XFFel.h"

#include "kit/core/KitUtils.h"

#include <QHash>
#include <QSet>

namespace kit {

// Both directions of the tree are undone, so neither the old holder nor the children keep a
// pointer to this object. The children are not deleted; they merely stand nowhere afterwards.
TXFFel::~TXFFel() {
    PlaceOn(nullptr);
    for (TXFFel* child : std::as_const(m_children))
        child->m_holder = nullptr;
}

void TXFFel::WriteState(QStringList&, int) const {}

void TXFFel::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    // The nested reader gets first try at each line and shares `index`, so it can move past its
    // block's own "end", which would otherwise close the outer block.
    XFReadBlock(lines, index, QLatin1StringView("end"), [&](const QString& line) {
        if (!readNestedBlock(lines, index, mode))
            ReadProperty(line, mode);
    });
}

bool TXFFel::readNestedBlock(const QStringList&, qsizetype&, int) {
    return false;
}

void TXFFel::ReadProperty(const QString&, int) {}
void TXFFel::WriteStructure(QStringList&) const {}
void TXFFel::WriteObject(QStringList&, int, bool) const {}

// Placing an object on the holder it already has moves it to the end, as the removal comes before
// the append.
void TXFFel::PlaceOn(TXFFel* holder) {
    if (m_holder)
        m_holder->m_children.removeOne(this);
    m_holder = holder;
    if (holder)
        holder->m_children.append(this);
}

void TXFFel::BringToFront() {
    if (m_holder) {
        m_holder->m_children.removeOne(this);
        m_holder->m_children.append(this);
    }
}

void TXFFel::BringToFrontInOrder(const QList<TXFFel*>& objects) {
    // Each holder's objects brought forward, in the order they come forward; an object brought forward
    // twice stands where it came the last time.
    QHash<TXFFel*, QList<TXFFel*>> forward;
    QList<TXFFel*> holders;
    // A later insert overwrites an earlier one, leaving each object's last position. For A, B, A
    // the first A is skipped below, giving B, A.
    QHash<TXFFel*, qsizetype> last;
    for (qsizetype i = 0; i < objects.size(); ++i)
        last.insert(objects.at(i), i);
    for (qsizetype i = 0; i < objects.size(); ++i) {
        TXFFel* object = objects.at(i);
        if (!object->m_holder || last.value(object) != i)
            continue;
        auto found = forward.find(object->m_holder);
        if (found == forward.end()) {
            holders << object->m_holder;
            found = forward.insert(object->m_holder, {});
        }
        found->append(object);
    }
    for (TXFFel* holder : std::as_const(holders)) {
        // value() returns a copy, which the const reference keeps alive for this pass.
        const QList<TXFFel*>& front = forward.value(holder);
        const QSet<TXFFel*> moved(front.begin(), front.end());
        QList<TXFFel*> order;
        order.reserve(holder->m_children.size());
        for (TXFFel* child : std::as_const(holder->m_children)) {
            if (!moved.contains(child))
                order << child;
        }
        // Children A, B, C, D with C, A brought forward become B, D, C, A.
        order += front;
        holder->m_children = order;
    }
}

int TXFFel::ZOrder() const {
    return m_holder ? int(m_holder->m_children.indexOf(const_cast<TXFFel*>(this))) : -1;
}

// The snapshot contains blocks with their own "end" lines, so a state needs the different closing
// word "endState".
void TXFState::WriteState(QStringList& lines, int) const {
    lines << QStringLiteral("Object=State") << QStringLiteral("Name=") + Name;
    lines += Snapshot;
    lines << QStringLiteral("endState");
}

void TXFState::ReadObject(const QStringList& lines, qsizetype& index, int) {
    XFReadBlock(lines, index, QLatin1StringView("endState"), [this](const QString& line) { Snapshot << line; });
}

void TXFState::RemoveObject(const QString& name) {
    RemoveObjectBlock(Snapshot, name);
}

void TXFState::RenameReferences(const QString& oldName, const QString& newName) {
    static const QString keys[] = {QStringLiteral("Name="), QStringLiteral("Target="), QStringLiteral("Parameter=")};
    for (QString& line : Snapshot) {
        for (const QString& key : keys) {
            if (line.size() == key.size() + oldName.size() && line.startsWith(key) && line.endsWith(oldName)) {
                line = key + newName;
                break;
            }
        }
    }
}

void RemoveObjectBlock(QStringList& lines, const QString& name) {
    // First find every block and its end, so that an unterminated block changes nothing.
    QList<std::pair<qsizetype, qsizetype>> blocks; // first line, one past the last
    qsizetype i = 0;
    // The next line is read too, hence size() - 1; the signed size makes this loop skip an empty
    // list.
    while (i < lines.size() - 1) {
        // Only the value of the second line is compared, not its key, so an action block whose
        // "Target=" is the name matches as well.
        if (GetKey(lines.at(i)) == QLatin1String("Object") && GetValue(lines.at(i + 1)) == name) {
            int depth = 0;
            qsizetype j = i;
            // A button block counts 1 at its own "Object=" line, 2 at its action, 1 at the
            // action's "end" and 0 at its own.
            do {
                if (j >= lines.size())
                    XFIndexError(j);
                if (GetKey(lines.at(j)) == QLatin1String("Object"))
                    ++depth;
                else if (lines.at(j).trimmed() == QLatin1String("end"))
                    --depth;
                ++j;
            } while (depth != 0);
            blocks.append({i, j});
            // Going on behind the block keeps the found ranges ascending and apart, as the copying
            // below requires.
            i = j;
        } else {
            ++i;
        }
    }
    if (blocks.isEmpty())
        return;
    QStringList kept;
    kept.reserve(lines.size());
    qsizetype from = 0;
    for (const auto& [first, last] : blocks) {
        kept += lines.mid(from, first - from);
        from = last;
    }
    kept += lines.mid(from);
    lines = std::move(kept);
}

QString XFPathList::GetFileName(qsizetype n) const {
    check(n);
    return m_paths.at(n);
}

qsizetype XFPathList::IndexOf(const QString& path) const {
    for (qsizetype i = 0; i < m_paths.size(); ++i) {
        if (m_paths.at(i).compare(path, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Both lists lose the same index, or names would no longer match their paths.
void XFPathList::Delete(qsizetype n) {
    check(n);
    m_paths.removeAt(n);
    m_names.removeAt(n);
}

void XFPathList::append(const QString& path, const QString& name) {
    if (IndexOf(path) < 0) {
        m_paths << path;
        m_names << name;
    }
}

void XFPathList::check(qsizetype n) const {
    if (n < 0 || n >= m_paths.size())
        XFIndexError(n);
}

void TXFBitmaps::Add(const QString& path) {
    append(path, XFBareName(path));
    // Runs for a path already held too, since append does not report whether it added anything.
    m_pictures->PictureSize(path);
}

TXFSounds::TXFSounds() {
    Add(kNoSound);
}

void TXFSounds::Add(const QString& path) {
    // The marker is no file path, so it serves as its own name.
    append(path, path == kNoSound ? path : XFBareName(path));
}

} // namespace kit
