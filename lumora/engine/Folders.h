#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The account's folders: the five fixed ones (In, Out, Junk, Search, Done) and the user's own after
// them, each a mailbox file "<stem>.box" in the account's folder, kept in "Folders.dat".
namespace lumora {

struct FolderTab {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct Folder {
    QString name;
    QString stem;  // the mailbox file's name without ".box"
    FolderTab tab; // set by the pane layout; not stored
    std::int32_t id = 0;
};

struct FolderList {
    std::int32_t current = 0;
    std::int32_t nextId = 0;
    std::vector<Folder> folders; // in tab order
    // The last load refused the file on disk: the next save keeps a copy of it first.
    bool refusedFile = false;

    std::int32_t count() const { return std::int32_t(folders.size()); }
};

inline const QString kFoldersFile = QStringLiteral("Folders.dat");
inline constexpr std::int32_t kFoldersVersion = 1000;
inline constexpr std::int32_t kInFolder = 0;
inline constexpr std::int32_t kOutFolder = 1;
inline constexpr std::int32_t kJunkFolder = 2;
inline constexpr std::int32_t kSearchFolder = 3;
inline constexpr std::int32_t kDoneFolder = 4;

std::unique_ptr<FolderList> Folders_Create();
void Folders_Destroy(std::unique_ptr<FolderList>& holder);
void Folders_Clear(FolderList& list);

// Clears the list and reads the account's Folders.dat: 1 when it was read; 0 when there is none (the
// five fixed folders, nextId 5, nothing written); kStoreRefused when the file is damaged (the
// "out of date or corrupt" box, the five fixed folders, the file left as it is).
int Folders_Load(FolderList& list, const QString& programFolder, const QString& accountFolder);
// Writes Folders.dat anew; 0 and the "Couldn't save" box when it cannot be written.
int Folders_Save(FolderList& list, const QString& programFolder, const QString& accountFolder);

QByteArray Folders_Serialize(const FolderList& list);
bool Folders_Parse(const QByteArray& bytes, FolderList& list);

// Appends a folder with the name, its stem and the next id; 0 (nothing added) for a name that is empty or only
// blanks. A name that leaves no stem gets one of its own ("Folder 1", the first number no other folder's stem has).
int Folders_Add(FolderList& list, const QString& name);
// Gives the folder the name and its stem (one of its own as above when the name leaves none); 0 and nothing
// changed for a name that is empty or only blanks. The mailbox file keeps its old name.
int Folders_Rename(FolderList& list, int index, const QString& name);
// Deletes the folder's mailbox file and removes the folder: 1. When the file is there and cannot be
// deleted, the folder stays in the list, still naming its file, and the result is 0.
int Folders_Delete(FolderList& list, int index, const QString& programFolder, const QString& accountFolder);
// 1 when a folder other than the one at `skipIndex` has the name, or the stem the name makes, both compared
// without case; also for a name that is empty or only blanks, which no folder may have.
int Folders_NameClashes(const FolderList& list, const QString& name, int skipIndex);
// From the first 63 characters (a surrogate pair is one): the letters and digits of any script with their
// marks, blank, "-" and "_", at most 244 bytes in UTF-8 so that the mailbox file's name fits the file system.
// 1 when that holds more than blanks; else 0 and an empty stem.
int Folders_MakeStem(const QString& name, QString& stem);
// The characters of `text` that a file name made from a name keeps: letters (with their combining marks)
// and decimal digits of any script, and those of the ASCII `marks`. Never "/", "." or a control character.
QString keepNameCharacters(QStringView text, QStringView marks);
// Index of the folder with the id; an unknown id gives 4 (Done).
int Folders_IndexOfId(const FolderList& list, std::int32_t id);
// Name and stem of the folder with the id; an unknown id gives those of Done.
QString Folders_GetNameById(const FolderList& list, std::int32_t id);
QString Folders_GetBoxNameById(const FolderList& list, std::int32_t id);
// Index of the first folder whose tab holds the point (x in the low, y in the high 16 bits, both
// signed), edges included; -1 when none.
int Folders_HitTest(const FolderList& list, std::int32_t point);

// program folder + "/Accounts/" + account folder + "/" + stem + ".box"; "" when the account folder name
// is not one plain folder name.
QString Folders_MailboxPath(const QString& programFolder, const QString& accountFolder, const QString& stem);

} // namespace lumora
