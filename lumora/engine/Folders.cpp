/*
 * Keeps an account's mail folders as an ordered list and ties each one to a mailbox file through a
 * stem made from its name. A load parses into a fresh list and hands it over only when the whole
 * file was read; otherwise the fixed folders stand in. Adding, renaming and clash checks derive
 * stems through the same filter that a load checks them with, so a stem made here can be read
 * back. List changes stay in memory until Folders_Save, but Folders_Delete removes the mailbox
 * file at once.
 */
#include "lumora/engine/Folders.h"

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Conversion.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace lumora {

namespace {

// A folder in the file: two texts (length and zero byte each) and the id.
constexpr qsizetype kMinFolderBytes = 2 * 5 + 4;

// Both the making and the checking of stems use these marks: taking one out would make a load
// refuse every Folders.dat with a stem that holds it.
const QString kStemMarks = QStringLiteral(" -_");

// A stem of "<stem>.box" and of the temporary file beside it that a whole rewrite of the mailbox makes
// ("<stem>.box.XXXXXX") both stay within a file name's 255 bytes.
constexpr qsizetype kMaxStemBytes = 255 - 4 - 7;

// A stem names a file in the account's folder; one that could not have been made from a name (a
// separator, a dot) would reach outside it. Stems of earlier runs (ASCII, perhaps only blanks) read too.
bool validStem(const QString& stem) {
    // A stem passes only if the filter removes nothing from it: "a.b" would become "ab" and is
    // refused.
    return !stem.isEmpty() && keepNameCharacters(stem, kStemMarks) == stem;
}

bool onlyBlanks(QStringView text) {
    // True for an empty text too, so callers need no separate test. Only the plain blank counts: a
    // tab alone passes as a name, and then gets a numbered stem because the filter drops it.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
}

bool stemTaken(const FolderList& list, const QString& stem, int skipIndex) {
    for (int i = 0; i < list.count(); ++i)
        if (i != skipIndex && platform::textEquals(list.folders[std::size_t(i)].stem, stem))
            return true;
    return false;
}

// The stem of a name, or for a name that leaves none a stem of the folder's own: "Folder 1", "Folder 2", ...,
// the first that no other folder has.
QString stemFor(const FolderList& list, const QString& name, int skipIndex) {
    QString stem;
    // A stem made from the name is returned even when another folder has it; Folders_NameClashes
    // is the check for that.
    if (Folders_MakeStem(name, stem))
        return stem;
    // Ends at the latest one number past the count of folders. With "Folder 1" taken, the name
    // "***" gets "Folder 2".
    for (int n = 1;; ++n) {
        stem = QStringLiteral("Folder %1").arg(n);
        if (!stemTaken(list, stem, skipIndex))
            return stem;
    }
}

void setFixedFolders(FolderList& list) {
    Folders_Clear(list);
    // The order matters: the ids start at 0 after the clear, so each fixed folder's id and index
    // equal its constant, from kInFolder 0 to kDoneFolder 4.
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
    // refusedFile is left alone, so clearing the list does not forget that the file on disk must
    // be copied before a save.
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
    // The count can only be checked here because nextId lies between it and the folders. With 100
    // bytes left, at most 7 folders of 14 bytes fit; a larger count is refused before memory is
    // reserved for it.
    if (!r.ok() || qsizetype(count) > r.remaining() / kMinFolderBytes)
        return false;
    read.folders.reserve(std::size_t(count));
    for (std::int32_t n = 0; n < count && r.ok(); ++n) {
        Folder f;
        f.name = r.text();
        f.stem = r.text();
        f.id = r.int32();
        // One bad stem refuses the whole file: the failure ends the loop and the check after it
        // discards everything read.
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
    // The order must match Folders_Parse, with the count before nextId. Tabs and refusedFile are
    // not written.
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

QString keepNameCharacters(QStringView text, QStringView marks) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A pair is judged as one code point, since its halves have no letter category of their
        // own. An unpaired half is dropped.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        // The range test must come before the narrowing to 16 bits: U+1002D would otherwise turn
        // into "-" and be kept.
        bool keep = c < 0x80 && marks.contains(QChar(char16_t(c)));
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        // Other kinds of number, such as a superscript two, are dropped.
        case QChar::Number_DecimalDigit:
            keep = true;
            break;
        default:
            break;
        }
        if (keep)
            kept.append(text.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return kept;
}

int Folders_MakeStem(const QString& name, QString& stem) {
    // Characters are cut first, then filtered, then cut by bytes: 63 letters of 4 bytes make 252,
    // so 61 of them remain within 244.
    stem =
        platform::text::cutToBytes(keepNameCharacters(platform::text::leftChars(name, 63), kStemMarks), kMaxStemBytes);
    if (onlyBlanks(stem))
        stem.clear();
    return stem.isEmpty() ? 0 : 1;
}

int Folders_Add(FolderList& list, const QString& name) {
    if (onlyBlanks(name))
        return 0;
    Folder f;
    f.stem = stemFor(list, name, -1);
    f.name = name;
    // Deleting never lowers nextId, so a deleted folder's id is not given to a later one.
    f.id = list.nextId++;
    list.folders.push_back(std::move(f));
    return 1;
}

int Folders_Rename(FolderList& list, int index, const QString& name) {
    if (!validIndex(list, index) || onlyBlanks(name))
        return 0;
    // The folder's own stem is skipped, so one that has "Folder 1" can get it again. The old stem
    // is overwritten below; a caller that needs the old mailbox path must take it beforehand.
    const QString stem = stemFor(list, name, index);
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
        // exists() follows links and is false for a link whose target is gone, hence the second
        // test.
        const QFileInfo file(box);
        if ((file.exists() || file.isSymLink()) && !QFile::remove(box))
            return 0;
    }
    // Later folders move down one index while their ids stay the same; list.current is not
    // touched.
    list.folders.erase(list.folders.begin() + index);
    return 1;
}

int Folders_NameClashes(const FolderList& list, const QString& name, int skipIndex) {
    if (onlyBlanks(name))
        return 1;
    for (int i = 0; i < list.count(); ++i)
        if (i != skipIndex && platform::textEquals(list.folders[std::size_t(i)].name, name))
            return 1;
    QString stem;
    // Different names can make one stem: "A/B" and "AB" would share "AB.box". A name that leaves
    // no stem can clash only by name, as it gets a free numbered one.
    return Folders_MakeStem(name, stem) && stemTaken(list, stem, skipIndex) ? 1 : 0;
}

int Folders_IndexOfId(const FolderList& list, std::int32_t id) {
    for (int i = 0; i < list.count(); ++i)
        if (list.folders[std::size_t(i)].id == id)
            return i;
    return kDoneFolder;
}

QString Folders_GetNameById(const FolderList& list, std::int32_t id) {
    const int i = Folders_IndexOfId(list, id);
    // The fallback index 4 can lie past the end of a list with fewer folders, which gives an empty
    // text here.
    return validIndex(list, i) ? list.folders[std::size_t(i)].name : QString();
}

QString Folders_GetBoxNameById(const FolderList& list, std::int32_t id) {
    const int i = Folders_IndexOfId(list, id);
    return validIndex(list, i) ? list.folders[std::size_t(i)].stem : QString();
}

int Folders_HitTest(const FolderList& list, std::int32_t point) {
    // The casts through 16 bits restore the sign: 0xFFFF0005 is x 5, y -1. Where two tabs share an
    // edge, the earlier one wins.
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
