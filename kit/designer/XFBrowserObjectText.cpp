// Object texts: copy and paste, and object files.
#include "kit/designer/XFBrowser.h"

#include "kit/core/KitUtils.h"

namespace kit {

// The list is cleared first, so with nothing selected, or with a kind outside the two groups
// below, it stays empty. Otherwise its first line tells PasteObject which path to take: "simple"
// for a single object, "complex" for a panel followed by the objects standing on it.
void TXFBrowser::CopyObject(QStringList& lines) const {
    lines.clear();
    if (!m_selected)
        return;
    switch (m_selected->Kind()) {
    case XFKind::Button:
    case XFKind::Label:
    case XFKind::Edit:
    case XFKind::ToolWeb:
        lines << QStringLiteral("FelObject=simple");
        m_selected->WriteObject(lines, 0, true);
        break;
    case XFKind::Panel:
        lines << QStringLiteral("FelObject=complex");
        m_selected->WriteObject(lines, 0, true);
        // Children are written with topLevel false, which adds their "Parent=" line. The panel
        // goes first so that it exists by the time those lines are read back.
        for (const TXFFel* child : m_selected->Children())
            child->WriteObject(lines, 0, false);
        break;
    default:
        break;
    }
}

// Only the first "Top=" and the first "Left=" line move, each by 4, so "Top=10" becomes "Top=14".
// In a panel's text these belong to the panel, and the lines of its children stay as they are.
void TXFBrowser::OffsetObjectText(QStringList& lines) {
    for (const char* key : {"Top", "Left"}) {
        for (QString& line : lines) {
            if (GetKey(line) == QLatin1String(key)) {
                line = QLatin1String(key) + QLatin1Char('=') + QString::number(XFStrToInt(GetValue(line)) + 4);
                break;
            }
        }
    }
}

void TXFBrowser::RenameInObjectText(const QString& oldName, const QString& newName, QStringList& lines) {
    static const QString keys[] = {QStringLiteral("Name="), QStringLiteral("Target="), QStringLiteral("Parameter="),
                                   QStringLiteral("Parent=")};
    for (QString& line : lines) {
        for (const QString& key : keys) {
            // The length test together with both ends means that the whole line is key plus old
            // name: renaming "Button1" leaves "Name=Button12" alone.
            if (line.size() == key.size() + oldName.size() && line.startsWith(key) && line.endsWith(oldName)) {
                line = key + newName;
                break;
            }
        }
    }
}

// Strips the trailing ASCII digits and numbers the stem one above the highest number in use: with
// "Button2" and "Button7" in the design, pasting "Button2" gives "Button8". A tail that is no
// number falls back to -1, which never beats the starting 0.
QString TXFBrowser::UniquePasteName(const QString& name, const QStringList& taken) const {
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isDigit() && name.at(end - 1) < QLatin1Char(0x80))
        --end;
    const QString stem = name.left(end);
    QStringList names;
    for (const auto& entry : m_objects)
        names << entry.first;
    names += taken;
    int highest = 0;
    if (!stem.isEmpty()) {
        for (const QString& other : std::as_const(names)) {
            if (other.startsWith(stem))
                highest = std::max(highest, XFStrToIntDef(other.mid(stem.size(), 10), -1));
        }
    }
    return stem + QString::number(highest + 1);
}

void TXFBrowser::PasteObject(QStringList& lines) {
    if (lines.isEmpty())
        XFIndexError(0);
    // The window that receives the pasted objects.
    TXFFel* target = m_mainDialog;
    if (m_selected && m_selected->Kind() == XFKind::Panel)
        target = m_selected;
    else if (m_selected && m_selected->Holder() && m_selected->Holder()->Kind() == XFKind::Panel)
        target = m_selected->Holder();

    static const QStringList objectLines = {QStringLiteral("Object=Button"), QStringLiteral("Object=Panel"),
                                            QStringLiteral("Object=Toolweb"), QStringLiteral("Object=Label"),
                                            QStringLiteral("Object=Edit")};
    QStringList taken;
    // Relies on WriteObject putting "Name=" directly after "Object="; the bound keeps i + 1 inside
    // the list.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (objectLines.contains(lines.at(i)))
            taken << GetValue(lines.at(i + 1));
    }
    // Renaming must come before any object is made, because reading registers the names. Each new
    // name replaces the old one in `taken`, so the next round sees it: if Button1 and Button2 both
    // exist, they become Button3 and then Button4.
    for (QString& name : taken) {
        if (FindObject(name)) {
            const QString fresh = UniquePasteName(name, taken);
            RenameInObjectText(name, fresh, lines);
            name = fresh;
        }
    }

    if (GetValue(lines.at(0)) == QLatin1String("simple")) {
        const QString& second = XFLineAt(lines, 1);
        TXFFel* made = nullptr;
        if (second == QLatin1String("Object=Button"))
            made = create<TXFButton>();
        else if (second == QLatin1String("Object=Edit"))
            made = create<TXFEdit>();
        else if (second == QLatin1String("Object=Label"))
            made = create<TXFLabel>();
        else if (second == QLatin1String("Object=Toolweb"))
            made = create<TXFToolWeb>();
        if (made) {
            qsizetype i = 1;
            made->ReadObject(lines, i, kReadText);
            made->PlaceOn(target);
            syncSurface();
            SelectObject(made);
        }
    } else {
        // ReadObject leaves `i` on the block's "end", so the loop steps on to the next block.
        // Children find their panel through their "Parent=" lines, which were renamed along with
        // it.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (GetKey(lines.at(i)) != QLatin1String("Object"))
                continue;
            if (TXFFel* made = createOfType(GetValue(lines.at(i))))
                made->ReadObject(lines, i, kReadText);
        }
    }
    SetCurrentState(CurrentState);
}

void TXFBrowser::Paste() {
    if (CopyBuffer.isEmpty())
        return;
    // The buffer itself is changed, so repeated pastes step on: an object copied at Top=10 lands
    // at 14, then at 18.
    OffsetObjectText(CopyBuffer);
    PasteObject(CopyBuffer);
}

void TXFBrowser::SaveObjectToFile(const QString& path) const {
    QStringList lines;
    CopyObject(lines);
    WriteDesignLines(path, lines);
}

void TXFBrowser::LoadObjectFromFile(const QString& path) {
    QStringList lines = ReadDesignLines(path);
    // Lists the pictures and sounds the text names before its objects are made. The "no sound"
    // marker is skipped, since TXFSounds starts with it.
    for (const QString& line : std::as_const(lines)) {
        const QString key = GetKey(line);
        if (key == QLatin1String("Bitmap") || key == QLatin1String("Mask") || key == QLatin1String("Touched") ||
            key == QLatin1String("Pressed") || key == QLatin1String("Disabled"))
            Bitmaps.Add(GetValue(line));
        else if (key == QLatin1String("Sound") && GetValue(line) != kNoSound)
            Sounds.Add(GetValue(line));
    }
    PasteObject(lines);
}

} // namespace kit
