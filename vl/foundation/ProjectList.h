#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace vl {

// One project of the list: its name and its web-site profiles in file order.
struct ProjectListEntry {
    QString name;
    QStringList profiles;

    bool operator==(const ProjectListEntry&) const = default;
};

// The project list "project.ovj" in the program folder: the one reader and writer of that file.
//
// The file is UTF-8 text (platform/Text.h), lines ended by CR LF (LF alone is read too). A line "[" name "]" starts
// a project; every other non-empty line names a profile of the project above it; empty lines carry no
// meaning and the writer ends the file with one. Names are kept exactly as they stand in the file (the
// main window trims blanks around them, the submission window does not). Profile lines before the first
// project line belong to no project and are passed over, as every reader of the file always did.
class ProjectList {
public:
    // A larger file is refused rather than read: a real list of names stays far below it.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    QList<ProjectListEntry> projects;

    bool operator==(const ProjectList&) const = default;

    // The list in `path`. Nothing when the file is missing (`error` left empty), unreadable or larger
    // than kMaxFileBytes (`error` says why).
    static std::optional<ProjectList> load(const QString& path, QString* error = nullptr);
    // Reads the lines of a list in one pass.
    static ProjectList parse(QStringView text);

    // The file's bytes: each project line, then its profile lines, then one empty line; a list without
    // any project is the two bytes CR LF.
    QByteArray toBytes() const;
    // Writes the whole list in one atomic write: on failure the old file is untouched and `error` says
    // why. The folder must exist.
    bool save(const QString& path, QString* error = nullptr) const;

    // Appends `lines` to the list in `path` as it stands, each ended by CR LF, then one more CR LF: the
    // import of an earlier version's list, whose project lines ("[" name "]") and profile lines are written
    // as they come. The file's bytes stay as they were before them; a missing file is started. One atomic
    // write, as save; a file that is there but cannot be read is left alone, and `error` says why.
    static bool append(const QString& path, const QStringList& lines, QString* error = nullptr);
};

// One web site of the previous version's project list: its name and its profile file in that version's
// format, the path as this file system spells it.
struct PreviousProfile {
    QString webSite;
    QString profileFile;

    bool operator==(const PreviousProfile&) const = default;
};

// One project of the previous version's list: its name, its line as it stands, its web sites in order.
struct PreviousProject {
    QString name;
    QString line;
    QList<PreviousProfile> profiles;

    bool operator==(const PreviousProject&) const = default;
};

// The previous version's project list "Project.ovj": the one reader of it, for the import on the first
// run and for the main window's import command alike.
//
// UTF-8 text (platform/Text.h), read line by line (CR LF or LF alone). A line whose first character is "[" names a
// project: the line without its first and last character. A line whose first character is a digit 0-9
// is a web site of the project above it: a number, "=", the web site's name, "|", the path of its
// profile file (the rest of the line); one with no "=", or no "|" after the "=", is passed over, and so is
// one before the first project line, which belongs to no project. Every other line is ignored. The
// previous version wrote paths with "\" on a file system blind to case: "\" become "/" and each name of
// the path is looked up without case.
class PreviousProjectList {
public:
    static constexpr qint64 kMaxFileBytes = ProjectList::kMaxFileBytes;

    QList<PreviousProject> projects;

    bool operator==(const PreviousProjectList&) const = default;

    // The list in `path`. Nothing when the file is missing (`error` left empty), unreadable or larger
    // than kMaxFileBytes (`error` says why).
    static std::optional<PreviousProjectList> load(const QString& path, QString* error = nullptr);
    // Reads the lines of a list in one pass; the profile paths stay as the file has them.
    static PreviousProjectList parse(QStringView text);
};

} // namespace vl
