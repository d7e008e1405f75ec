#include "lumora/engine/Folders.h"

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Conversion.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace lumora {

namespace {

// A folder in the file: two texts (length and zero byte each) and the id.
constexpr qsizetype kMinFolderBytes = 2 * 5 + 4;

bool stemCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u' ' || u == u'-' ||
           u == u'_';
}

// A stem names a file in the account's folder; one that could not have been made from a name (a
// separator, a dot) would reach outside it.
bool validStem(const QString& stem) {
    return !stem.isEmpty() && std::all_of(stem.begin(), stem.end(), stemCharacter);
}

void setFixedFolders(FolderList& list) {
    Folders_Clear(list);
    for (const char* name : {"In", "Out", "Junk", "Search", "Done"})
        Folders_Add(list, QString::fromLatin1(name));
}

bool validIndex(const FolderList& list, int index) {
    return index >= 0 && index < list.count();
}

} // namespace

std::unique_ptr<FolderList> Folders_Create() {
    return std::make_unique<FolderList>();
}

void Folders_Destroy(std::unique_ptr<FolderList>& holder) {
    holder.reset();
}

void Folders_Clear(FolderList& list) {
    list.folders.clear();
    list.current = 0;
    list.nextId = 0;
}

bool Folders_Parse(const QByteArray& bytes, FolderList& list) {
    StoreReader r(bytes);
    r.int32(); // the version is not looked at: there has only ever been one
    FolderList read;
    read.current = r.int32();
    const std::int32_t count = r.count(0);
    read.nextId = r.int32();
    if (!r.ok() || qsizetype(count) > r.remaining() / kMinFolderBytes)
        return false;
    read.folders.reserve(std::size_t(count));
    for (std::int32_t n = 0; n < count && r.ok(); ++n) {
        Folder f;
        f.name = r.text();
        f.stem = r.text();
        f.id = r.int32();
        if (r.ok() && !validStem(f.stem))
            r.fail();
        read.folders.push_back(std::move(f));
    }
    if (!r.ok())
        return false;
    list = std::move(read);
    return true;
}

QByteArray Folders_Serialize(const FolderList& list) {
    StoreWriter w;
    w.int32(kFoldersVersion);
    w.int32(list.current);
    w.int32(list.count());
    w.int32(list.nextId);
    for (const Folder& f : list.folders) {
        w.text(f.name);
        w.text(f.stem);
        w.int32(f.id);
    }
    return w.data();
}

int Folders_Load(FolderList& list, const QString& programFolder, const QString& accountFolder) {
    Folders_Clear(list);
    list.refusedFile = false;
    switch (loadAccountStore(programFolder, accountFolder, kFoldersFile,
                             [&](const QByteArray& bytes) { return Folders_Parse(bytes, list); })) {
    case StoreFileLoad::Read:
        return 1;
    case StoreFileLoad::Missing:
        setFixedFolders(list);
        return 0;
    case StoreFileLoad::Refused:
        break;
    }
    setFixedFolders(list);
    list.refusedFile = true;
    return kStoreRefused;
}

int Folders_Save(FolderList& list, const QString& programFolder, const QString& accountFolder) {
    return saveAccountStore(programFolder, accountFolder, kFoldersFile, Folders_Serialize(list), list.refusedFile);
}

int Folders_MakeStem(const QString& name, QString& stem) {
    stem.clear();
    for (QChar c : QStringView(name).left(63))
        if (stemCharacter(c))
            stem.append(c);
    return stem.isEmpty() ? 0 : 1;
}

int Folders_Add(FolderList& list, const QString& name) {
    Folder f;
    if (!Folders_MakeStem(name, f.stem))
        return 0;
    f.name = name;
    f.id = list.nextId++;
    list.folders.push_back(std::move(f));
    return 1;
}

int Folders_Rename(FolderList& list, int index, const QString& name) {
    QString stem;
    if (!validIndex(list, index) || !Folders_MakeStem(name, stem))
        return 0;
    Folder& f = list.folders[std::size_t(index)];
    f.name = name;
    f.stem = stem;
    return 1;
}

int Folders_Delete(FolderList& list, int index, const QString& programFolder, const QString& accountFolder) {
    if (!validIndex(list, index))
        return 0;
    const QString box = Folders_MailboxPath(programFolder, accountFolder, list.folders[std::size_t(index)].stem);
    // A folder that never held an email has no file; one whose file cannot be removed stays, so that its mail
    // is not lost from sight.
    if (!box.isEmpty()) {
        const QFileInfo file(box);
        if ((file.exists() || file.isSymLink()) && !QFile::remove(box))
            return 0;
    }
    list.folders.erase(list.folders.begin() + index);
    return 1;
}

int Folders_NameClashes(const FolderList& list, const QString& name, int skipIndex) {
    QString stem;
    if (!Folders_MakeStem(name, stem))
        return 1;
    for (int i = 0; i < list.count(); ++i)
        if (i != skipIndex && platform::textEquals(list.folders[std::size_t(i)].stem, stem))
            return 1;
    return 0;
}

int Folders_IndexOfId(const FolderList& list, std::int32_t id) {
    for (int i = 0; i < list.count(); ++i)
        if (list.folders[std::size_t(i)].id == id)
            return i;
    return kDoneFolder;
}

QString Folders_GetNameById(const FolderList& list, std::int32_t id) {
    const int i = Folders_IndexOfId(list, id);
    return validIndex(list, i) ? list.folders[std::size_t(i)].name : QString();
}

QString Folders_GetBoxNameById(const FolderList& list, std::int32_t id) {
    const int i = Folders_IndexOfId(list, id);
    return validIndex(list, i) ? list.folders[std::size_t(i)].stem : QString();
}

int Folders_HitTest(const FolderList& list, std::int32_t point) {
    const auto x = std::int32_t(std::int16_t(std::uint32_t(point) & 0xFFFF));
    const auto y = std::int32_t(std::int16_t(std::uint32_t(point) >> 16));
    for (int i = 0; i < list.count(); ++i) {
        const FolderTab& t = list.folders[std::size_t(i)].tab;
        if (t.left <= x && x <= t.left + t.width && t.top <= y && y <= t.top + t.height)
            return i;
    }
    return -1;
}

QString Folders_MailboxPath(const QString& programFolder, const QString& accountFolder, const QString& stem) {
    const QString folder = accountFolderPath(programFolder, accountFolder);
    return folder.isEmpty() ? QString() : folder + u'/' + stem + QStringLiteral(".box");
}

} // namespace lumora
