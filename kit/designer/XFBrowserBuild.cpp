// The design file "Config.FEL", the copying of a build's files and "Setup.ini".
#include "kit/designer/XFBrowser.h"

#include "kit/core/KitDir.h"
#include "kit/core/KitFiles.h"
#include "kit/core/KitUtils.h"
#include "kit/core/ZLBArchive.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kit {

namespace {

// Copies a file over `to` through a temporary file beside it, with the source's permissions (a copied
// program stays executable). A failed copy leaves `to` as it was and raises KitError naming the file:
// a build stops at its first file that cannot be shipped.
void copyReplacing(const QString& from, const QString& to) {
    // The path is resolved before it is tested, so a file whose name on disk differs only in
    // letter case is still found. The error quotes the path as the design gives it, which is the
    // text the user can look for and correct.
    const QString source = platform::resolvePathCaseInsensitive(KitPath(from));
    if (from.isEmpty() || !QFileInfo(source).isFile())
        throw KitError(QStringLiteral("Cannot copy \"%1\": the file does not exist.").arg(from));
    // The copy stands beside the target so that the rename below stays on one file system. A
    // ".part" left by an interrupted copy is deleted first, because QFile::copy refuses to write
    // over an existing file.
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(source);
    if (!in.copy(part)) {
        QFile::remove(part);
        throw KitError(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, to, in.errorString()));
    }
    // The POSIX rename puts the new file in place of an existing one in a single step, where
    // QFile::rename would fail.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        // The reason is taken before the ".part" file is removed, as that call may change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        throw KitError(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, to, reason));
    }
}

// Gives paths a form in which they can be compared: links and ".." are resolved for a path that
// exists. canonicalFilePath returns "" for one that does not, so a folder still to be made falls
// back to its cleaned absolute path.
QString canonicalFolder(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The file `name` of `folder`, found whatever its letter case, or that path when there is none.
QString fileIn(const QString& folder, const QString& name) {
    return platform::resolveCaseInsensitive(folder, name);
}

} // namespace

// Only the bare program name goes in: "/home/u/out/Demo" built from "/home/u/demo.xf" gives
// "Program=Demo", a tab and "Design=/home/u/demo.xf". CheckTargetFolder compares whole lines, so a
// change of this format makes folders marked earlier count as foreign.
QString BuildMark(const QString& program, const QString& design) {
    return QStringLiteral("Program=") + QFileInfo(program).fileName() + QStringLiteral("\tDesign=") + design;
}

// Compares canonical paths, so a link to the home folder is refused like the folder itself. Only
// these exact folders are refused, not folders inside them, and an empty kitDir is left out of the
// comparison.
void RefuseTargetFolder(const QString& folder, const QString& kitDir) {
    const QString target = canonicalFolder(folder);
    if (target == QLatin1String("/") || target == canonicalFolder(QDir::homePath()) ||
        (!kitDir.isEmpty() && target == canonicalFolder(kitDir)))
        throw KitError(QStringLiteral("The folder \"%1\" cannot be used: choose a folder of its own (not the home "
                                      "folder, \"/\" or the kit folder).")
                           .arg(folder));
}

namespace {

QString markerIn(const QString& folder) {
    return folder + QLatin1Char('/') + QLatin1String(kBuildMarkerName);
}

// The lines of the marker in `folder`; none when it has no readable marker of its own. Only a plain file
// is a marker: a link of that name (or anything else) is not the kit's.
QStringList buildMarks(const QString& folder) {
    // An oversized or unreadable marker gives the same empty list as a missing one.
    // CheckTargetFolder then finds no mark of ours and refuses the folder if it holds other files.
    const QString marker = markerIn(folder);
    if (!IsPlainFile(marker) || QFileInfo(marker).size() > kMaxBuildMarkerBytes)
        return {};
    QFile file(marker);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the final newline that MarkTargetFolder writes.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The design named by a marker line of a build of the same program as `mark`; "" when there is none.
QString otherDesign(const QStringList& marks, const QString& mark) {
    // The part before the tab, such as "Program=Demo", identifies the program. The first marker
    // line that shares it decides the answer.
    const QString program = mark.section(QLatin1Char('\t'), 0, 0);
    for (const QString& line : marks) {
        if (line.section(QLatin1Char('\t'), 0, 0) != program)
            continue;
        // Everything after the first "=" is kept, so a path that contains one survives:
        // "Design=/a/x=1.xf" gives "/a/x=1.xf".
        const QString design = line.section(QLatin1Char('\t'), 1).section(QLatin1Char('='), 1, -1);
        if (design.startsWith(QLatin1String(kUnsavedDesign)))
            return QStringLiteral("an unsaved design");
        // A line without a tab or without a design name leaves this empty and gets the general
        // wording.
        return design.isEmpty() ? QStringLiteral("an earlier design") : QLatin1Char('"') + design + QLatin1Char('"');
    }
    return {};
}

} // namespace

// The checks run from the cheapest acceptance to the refusals: a missing folder passes, then an
// empty one, then one whose marker holds any of `marks`. Nothing is written here, so a refusal
// leaves the folder untouched.
void CheckTargetFolder(const QString& folder, const QString& kitDir, const QStringList& marks) {
    RefuseTargetFolder(folder, kitDir);
    const QFileInfo info(folder);
    if (!info.exists())
        return;
    if (!info.isDir())
        throw KitError(QStringLiteral("\"%1\" is not a folder.").arg(folder));
    // Hidden and system entries are listed too, so a folder holding nothing but dot files does not
    // pass as empty.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A marker that is a link stays among the entries: the folder then is not empty, and not ours.
    if (IsPlainFile(markerIn(folder)))
        entries.removeAll(QLatin1String(kBuildMarkerName));
    if (entries.isEmpty())
        return;
    const QStringList present = buildMarks(folder);
    // One matching line is enough. A marker may carry lines for several programs and designs, and
    // the others do not matter here.
    for (const QString& mark : marks) {
        if (present.contains(mark))
            return;
    }
    // Another design's build of the same program: the files are the kit's, but that design's.
    const QString other = marks.isEmpty() ? QString() : otherDesign(present, marks.first());
    // Only the first of `marks` was looked up, which is why ClaimTargetFolder puts the mark of the
    // current build at the front. The result is empty when no line names the same program, and the
    // general refusal below applies.
    if (!other.isEmpty())
        throw KitError(QStringLiteral("The folder \"%1\" holds the build of %2: choose an empty folder or a new "
                                      "one for this design.")
                           .arg(folder, other));
    // A folder with files of its own is the user's: a build there could replace any of them.
    throw KitError(QStringLiteral("The folder \"%1\" holds files the kit did not make for this design: "
                                  "choose an empty folder or a new one.")
                       .arg(folder));
}

// Lines of other builds are kept; only `replacing` and an older copy of `mark` are taken out
// before `mark` is appended. When the mark is there already and nothing has to be replaced, the
// marker is not rewritten.
void MarkTargetFolder(const QString& folder, const QString& mark, const QStringList& replacing) {
    QStringList marks = buildMarks(folder);
    if (marks.contains(mark) &&
        std::none_of(replacing.begin(), replacing.end(), [&marks](const QString& old) { return marks.contains(old); }))
        return;
    // The folder is made before the marker is written, since the marker lies inside it.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
    for (const QString& old : replacing)
        marks.removeAll(old);
    marks.removeAll(mark);
    marks << mark;
    const QString marker = markerIn(folder);
    QString error;
    if (!WritePlainFile(marker, marks.join(QLatin1Char('\n')).toUtf8() + '\n', 0644, &error))
        throw KitError(QStringLiteral("Unable to write file (%1): %2").arg(marker, error));
}

// The check has to come first: once the mark is written, the folder would count as this design's
// and the check would pass whatever it holds.
void ClaimTargetFolder(const QString& folder, const QString& kitDir, const QString& mark, const QStringList& alsoOurs) {
    CheckTargetFolder(folder, kitDir, QStringList{mark} + alsoOurs);
    MarkTargetFolder(folder, mark, alsoOurs);
}

// The path is cleaned so that two spellings of one file, such as "/d/./demo.xf" and "/d/demo.xf",
// give the same mark. An unsaved design is known by its session instead.
QString TXFBrowser::DesignName() const {
    return DesignFile.isEmpty() ? QLatin1String(kUnsavedDesign) + m_session : QDir::cleanPath(DesignFile);
}

void TXFBrowser::claimBuildFolder(const QString& folder, const QString& program) const {
    // A design saved since its build was unsaved still owns that build: its line is renamed.
    QStringList alsoOurs;
    // For example, a line ending in "Design=unsaved:" plus the session is accepted as ours and
    // then replaced by the one ending in "Design=/d/demo.xf".
    if (!DesignFile.isEmpty())
        alsoOurs << BuildMark(program, QLatin1String(kUnsavedDesign) + m_session);
    ClaimTargetFolder(folder, KitDir, BuildMark(program, DesignName()), alsoOurs);
}

// Numbers the stem one above the highest number already collected for it. With "Graphics\a.bmp"
// and "Graphics\a1.bmp" collected, "Graphics\a.bmp" becomes "Graphics\a2.bmp". The extension of a
// collected name is ignored, so "Graphics\a7.png" would lead to "Graphics\a8.bmp".
QString TXFBrowser::UniqueFileName(const QString& name) const {
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot counts as the start of an extension only after the last separator, so a dot in a
    // folder name does not split the path.
    const bool hasExtension = dot > slash;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    int highest = 0;
    for (const QString& collected : CollectedNames) {
        const qsizetype cslash =
            std::max(collected.lastIndexOf(QLatin1Char('\\')), collected.lastIndexOf(QLatin1Char('/')));
        const qsizetype cdot = collected.lastIndexOf(QLatin1Char('.'));
        const QString cstem = cdot > cslash ? collected.left(cdot) : collected;
        // Tails that are no number get the default -1, which is below the starting 0 and so has no
        // effect. The stem includes the folder, so names under "Sounds\" do not influence those
        // under "Graphics\".
        if (cstem.startsWith(stem))
            highest = std::max(highest, XFStrToIntDef(cstem.mid(stem.size(), 10), -1));
    }
    return stem + QString::number(highest + 1) + extension;
}

// Fills two lists that run in step: the file at CollectedPaths[i] ships as CollectedNames[i].
// Pictures and sounds are taken only when their path occurs in `lines`, so the text must still
// hold the original paths and not those RewritePaths puts in.
void TXFBrowser::CollectFiles(const QStringList& lines) {
    CollectedNames.clear();
    CollectedPaths.clear();
    const QString text = lines.join(QLatin1Char('\n'));
    // Names are compared without case so that "x.bmp" and "X.bmp" do not meet in one file. From
    // "/a/x.bmp" and "/b/x.bmp" come "Graphics\x.bmp" and "Graphics\x1.bmp". The first letter of
    // `folder` later tells the kinds apart in DesignFileText and packCollected.
    auto collect = [this](const QString& path, const QString& folder) {
        QString name = folder + XFBareName(path);
        if (CollectedNames.contains(name, Qt::CaseInsensitive))
            name = UniqueFileName(name);
        CollectedPaths << path;
        CollectedNames << name;
    };
    for (const QString& path : Bitmaps.Paths()) {
        if (!path.isEmpty() && text.contains(path, Qt::CaseSensitive))
            collect(path, QStringLiteral("Graphics\\"));
    }
    for (const QString& path : Sounds.Paths()) {
        if (path != kNoSound && !path.isEmpty() && text.contains(path, Qt::CaseSensitive))
            collect(path, QStringLiteral("Sounds\\"));
    }
    // Additional files are taken without looking in the text, since they ship whether or not an
    // object names them.
    for (const QString& path : m_setup->AdditionalFiles)
        collect(path, QStringLiteral("Additional\\"));
}

void TXFBrowser::RewritePaths(QStringList& lines) const {
    if (CollectedPaths.isEmpty())
        return;
    QString text = lines.join(QLatin1Char('\n'));
    for (qsizetype i = 0; i < CollectedPaths.size(); ++i) {
        // An empty path must be skipped: QString::replace with an empty search text inserts the
        // replacement before each character.
        if (!CollectedPaths.at(i).isEmpty())
            text.replace(CollectedPaths.at(i), CollectedNames.at(i), Qt::CaseInsensitive);
    }
    lines = text.split(QLatin1Char('\n'));
}

// Edits the text alone; the panels and their children stay in the open design. The names are
// gathered first, and then the block of each panel and of its direct children is removed.
void TXFBrowser::RemoveIgnoredPanels(QStringList& lines) const {
    QStringList names;
    for (TXFFel* object : ComponentsOf(XFKind::Panel)) {
        if (static_cast<TXFPanel*>(object)->Style != QLatin1String("Ignore"))
            continue;
        names << object->Name;
        for (const TXFFel* child : object->Children())
            names << child->Name;
    }
    for (const QString& name : std::as_const(names))
        RemoveObjectBlock(lines, name);
}

// Collected names use backslashes, which are turned into "/" here. The subfolders must exist
// already, because copyReplacing makes none; Build creates them beforehand.
void TXFBrowser::CopyFiles(const QString& folder) const {
    for (qsizetype i = 0; i < CollectedPaths.size(); ++i) {
        QString relative = CollectedNames.at(i);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        copyReplacing(CollectedPaths.at(i), folder + QLatin1Char('/') + relative);
    }
}

// Turns the design into its shipped text and, on the way, refills the collected lists that
// CopyFiles, SetupIniText and the packing methods read. Calling it for another mode therefore
// changes what those methods work on.
QStringList TXFBrowser::DesignFileText(const QString& mode) {
    QStringList lines = designText();
    // The order differs from "Raw" on purpose: collecting before the removal keeps files that only
    // ignored panels use, as SetupIniText may still name them, whereas "Raw" ships only what the
    // remaining text mentions.
    if (mode == QLatin1String("Setup")) {
        CollectFiles(lines);
        RemoveIgnoredPanels(lines);
    } else if (mode == QLatin1String("Raw")) {
        RemoveIgnoredPanels(lines);
        CollectFiles(lines);
    } else if (mode == QLatin1String("Export")) {
        // The structure is written before collecting, so paths it mentions are found as well.
        // Ignored panels stay in an export.
        m_setup->WriteStructure(lines);
        CollectFiles(lines);
        const QString icon = m_setup->IconFile;
        // An export carries the icon too; a design without one has none to carry.
        if (!icon.isEmpty() && !CollectedPaths.contains(icon, Qt::CaseInsensitive)) {
            QString name = QStringLiteral("Graphics\\") + XFBareName(icon);
            if (CollectedNames.contains(name, Qt::CaseInsensitive))
                name = UniqueFileName(name);
            // Both lists grow together here, as in CollectFiles, to keep their indexes matched.
            CollectedPaths << icon;
            CollectedNames << name;
        }
    }
    // Each block is inserted at index 1, below the header line, so the table runs backwards:
    // bitmaps end up on top, then sounds, then additional files. A kind without files still gets
    // its "Object=" line and "end".
    const struct {
        const char* object;
        QChar kind;
    } blocks[] = {{"Object=Additional", QLatin1Char('A')},
                  {"Object=Sounds", QLatin1Char('S')},
                  {"Object=Bitmaps", QLatin1Char('G')}};
    for (const auto& block : blocks) {
        // Each line goes in right after the header, so the files end up in reverse collection order.
        lines.insert(1, QStringLiteral("end"));
        for (qsizetype i = 0; i < CollectedNames.size(); ++i) {
            if (CollectedNames.at(i).startsWith(block.kind))
                lines.insert(1, QStringLiteral("File=") + CollectedPaths.at(i));
        }
        lines.insert(1, QLatin1String(block.object));
    }
    // Runs after the blocks are inserted, because their "File=" lines hold source paths until now:
    // "File=/u/pics/a.bmp" becomes "File=Graphics\a.bmp".
    RewritePaths(lines);
    // Scrambling comes last, as RewritePaths has to search plain text. The header is set after it
    // and so stays readable; an export is left unscrambled whatever the setting.
    if (m_setup->Encrypted && mode != QLatin1String("Export")) {
        ScrambleLines(lines);
        lines[0] = QStringLiteral("Ostrafel=V2.0E");
    }
    return lines;
}

// The folder is claimed before the first file is written, so a refused folder stays as it was. The
// "Builder" program of the kit is then copied under the target's name, and the design goes beside
// it.
void TXFBrowser::Build(const QString& target, const QString& mode) {
    if (target.trimmed().isEmpty())
        throw KitError(QStringLiteral("No file to build was chosen."));
    const QString program = KitPath(target);
    const QString folder = QFileInfo(program).absolutePath();
    claimBuildFolder(folder, program);
    copyReplacing(KitProgram(QStringLiteral("Builder")), program);
    // An existing subfolder is reused whatever its letter case. All three are made even when no
    // file of that kind is collected.
    for (const char* sub : {"Graphics", "Additional", "Sounds"}) {
        const QString path = platform::resolveCaseInsensitive(folder, QLatin1String(sub));
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
            throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(path));
    }
    // The files are collected while the text is made; they are copied before it is written.
    const QStringList lines = DesignFileText(mode);
    CopyFiles(folder);
    // Being written last, the design file is not replaced when a copy fails: the exception leaves
    // before this line.
    WriteDesignLines(platform::resolveCaseInsensitive(folder, QStringLiteral("Config.FEL")), lines);
}

// Each step needs the one before, so the result may be partial: no panel means no pages and no
// buttons, and a panel without a Web has no buttons. Callers must test `panel` and `pages` before
// using them.
TXFBrowser::SetupPanelParts TXFBrowser::setupPanelParts() const {
    SetupPanelParts parts;
    for (TXFFel* object : ComponentsOf(XFKind::Panel)) {
        if (object->Name == m_setup->ControlPanel) {
            parts.panel = static_cast<TXFPanel*>(object);
            break;
        }
    }
    if (!parts.panel)
        return parts;
    for (TXFFel* object : ComponentsOf(XFKind::ToolWeb)) {
        if (object->Holder() == parts.panel) {
            parts.pages = static_cast<TXFToolWeb*>(object);
            break;
        }
    }
    if (!parts.pages)
        return parts;
    for (TXFFel* object : ComponentsOf(XFKind::Button)) {
        auto* button = static_cast<TXFButton*>(object);
        // Both conditions count: a button on another panel, or one on this panel that targets a
        // different Web, is left out.
        if (button->Holder() == parts.panel && button->Action->Target == parts.pages->Name)
            parts.buttons << button;
    }
    return parts;
}

// The setup and its objects write source paths, and RewritePaths then swaps them for the collected
// names. The lists of the preceding build must therefore still be in place.
QStringList TXFBrowser::SetupIniText() const {
    QStringList lines;
    lines << QStringLiteral("Ostrafel 2.0 Setup.ini");
    m_setup->WriteSetupIni(lines, CollectedPaths);
    const SetupPanelParts parts = setupPanelParts();
    if (parts.panel)
        parts.panel->WriteSetupBlock(lines);
    if (parts.pages) {
        parts.pages->WriteSetupBlock(lines);
        for (TXFButton* button : parts.buttons)
            button->WriteSetupBlock(lines);
    }
    RewritePaths(lines);
    return lines;
}

void TXFBrowser::CheckSetupButtons() const {
    const SetupPanelParts parts = setupPanelParts();
    const QString panel = m_setup->ControlPanel;
    if (!parts.panel)
        throw KitError(QStringLiteral("The control panel \"%1\" is no panel of the design.").arg(panel));
    QStringList missing;
    // One button for each command is enough, and the command is compared with its letter case. All
    // missing ones are gathered so that a single error names them together.
    for (const char* command : {"Back", "Forward", "Cancel"}) {
        const bool held = std::any_of(parts.buttons.begin(), parts.buttons.end(), [command](const TXFButton* button) {
            return button->Action->Command == QLatin1String(command);
        });
        if (!held)
            missing << QLatin1Char('"') + QLatin1String(command) + QLatin1Char('"');
    }
    if (missing.isEmpty())
        return;
    // One missing command reads as button "Back"; three read as buttons "Back", "Forward" and
    // "Cancel".
    const QString what = missing.size() == 1
                             ? QStringLiteral("button ") + missing.first()
                             : QStringLiteral("buttons ") + missing.mid(0, missing.size() - 1).join(", ") +
                                   QStringLiteral(" and ") + missing.last();
    // Without a Web there are no matching buttons at all, so all three are listed and the message
    // gives the cause.
    const QString lack =
        parts.pages
            ? QStringLiteral("The control panel \"%1\" lacks the setup's %2.").arg(panel, what)
            : QStringLiteral("The control panel \"%1\" holds no Web, so it lacks the setup's %2.").arg(panel, what);
    throw KitError(lack + (missing.size() == 1 ? QStringLiteral("\nWithout it") : QStringLiteral("\nWithout them")) +
                   QStringLiteral(" the setup cannot be gone through or left. Give a button on the panel the panel's "
                                  "Web as its Target and the Command \"Back\", \"Forward\" or \"Cancel\"."));
}

void TXFBrowser::WriteSetupIni(const QString& folder) const {
    WriteDesignLines(platform::resolveCaseInsensitive(KitPath(folder), QStringLiteral("Setup.ini")), SetupIniText());
}

QString TXFBrowser::WorkDir() const {
    return KitDir + QStringLiteral("/temp");
}

namespace {

// An archive of the build at maximum compression.
struct BuildArchive : TZLBArchive {
    explicit BuildArchive(const QString& path) {
        CompressionLevel = TFileCompressionLevel::fcMaximum;
        CreateArchive(path);
    }
};

// "gfx.x", "snd.x" and "add.x": the collected files of each kind that lie in `folder`, in collection order.
void packCollected(const QString& folder, const QStringList& names) {
    const struct {
        const char* archive;
        QChar kind;
    } inner[] = {{"gfx.x", QLatin1Char('G')}, {"snd.x", QLatin1Char('S')}, {"add.x", QLatin1Char('A')}};
    for (const auto& part : inner) {
        // The archive is created even when no name has this kind, so packData can count on "gfx.x"
        // being there.
        BuildArchive archive(folder + QLatin1Char('/') + QLatin1String(part.archive));
        // The name is taken by value, because the separators are changed in it and the collected
        // list has to keep its own.
        for (QString relative : names) {
            if (!relative.startsWith(part.kind))
                continue;
            relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QString path = platform::resolvePathCaseInsensitive(folder + QLatin1Char('/') + relative);
            if (QFileInfo(path).isFile())
                archive.AddFile(path);
        }
        archive.CloseArchive();
    }
}

// "Data.Fel" in `folder`: the files `first` of the folder, "gfx.x", "snd.x" and "add.x" when they exist,
// then the licence and the read-me from their own paths when they are set.
void packData(const QString& folder, const QStringList& first, const TXFSetup& setup) {
    // An older archive is deleted whatever its letter case; otherwise a "data.fel" could remain
    // beside the new "Data.Fel".
    const QString data = fileIn(folder, QStringLiteral("Data.Fel"));
    if (QFileInfo::exists(data) && !QFile::remove(data))
        throw KitError(QStringLiteral("Cannot delete \"%1\".").arg(data));
    BuildArchive archive(folder + QStringLiteral("/Data.Fel"));
    for (const QString& name : first)
        archive.AddFile(fileIn(folder, name));
    // Added without a test, unlike the two below, so packCollected has to run on this folder
    // first.
    archive.AddFile(fileIn(folder, QStringLiteral("gfx.x")));
    for (const char* name : {"snd.x", "add.x"}) {
        const QString path = fileIn(folder, QLatin1String(name));
        if (QFileInfo::exists(path))
            archive.AddFile(path);
    }
    // These are read from the paths in the setup, not from the copies copyTexts makes in the
    // folder.
    for (const QString& text : {setup.Licence, setup.ReadMe}) {
        if (!text.trimmed().isEmpty())
            archive.AddFile(platform::resolvePathCaseInsensitive(KitPath(text)));
    }
    archive.CloseArchive();
}

// The licence and the read-me, when they exist, copied into `folder` under their bare names.
void copyTexts(const QString& folder, const TXFSetup& setup) {
    // A text that is not set or does not exist is passed over without an error.
    for (const QString& text : {setup.Licence, setup.ReadMe}) {
        if (text.trimmed().isEmpty())
            continue;
        const QString path = platform::resolvePathCaseInsensitive(KitPath(text));
        if (QFileInfo(path).isFile())
            copyReplacing(path, folder + QLatin1Char('/') + XFBareName(text));
    }
}

} // namespace

// Expects `folder` to hold a finished "Setup" build together with "Uninstall" and "Setup.ini", and
// CollectedNames to come from that same build. The inner archives are made first, since packData
// puts them into "Data.Fel".
void TXFBrowser::PackSetup(const QString& folder) {
    const QString path = KitPath(folder);
    packCollected(path, CollectedNames);
    packData(path,
             {XFBareName(m_setup->TargetFile), QStringLiteral("Uninstall"), QStringLiteral("Config.FEL"),
              QStringLiteral("Setup.ini")},
             *m_setup);
}

void TXFBrowser::PackExport(const QString& folder) {
    const QString path = KitPath(folder);
    packCollected(path, CollectedNames);
    packData(path, {QStringLiteral("Config.FEL")}, *m_setup);
}

// All checks run before the first file is written. The work folder is then completed, packed, and
// its "Data.Fel" copied out beside the target, so "Uninstall", the texts and "Setup.ini" must be
// in place before PackSetup.
void TXFBrowser::BuildSetup() {
    const QString work = WorkDir();
    const QString target = KitPath(m_setup->TargetFile);
    if (m_setup->TargetFile.trimmed().isEmpty())
        throw KitError(QStringLiteral("No file to build was chosen."));
    const QString folder = QFileInfo(target).absolutePath();
    RefuseTargetFolder(folder, KitDir);
    // The setup program goes beside the target, never elsewhere.
    const QString setupName = m_setup->SetupName;
    // A separator would lead out of the target's folder, as "../x" does, and "." or ".." name
    // folders.
    if (setupName.isEmpty() || setupName == QLatin1String(".") || setupName == QLatin1String("..") ||
        setupName.contains(QLatin1Char('/')) || setupName.contains(QLatin1Char('\\')))
        throw KitError(QStringLiteral("The setup name \"%1\" is not a file name.").arg(setupName));
    claimBuildFolder(folder, target);
    copyReplacing(KitProgram(QStringLiteral("Setter")), folder + QLatin1Char('/') + setupName);
    copyReplacing(KitProgram(QStringLiteral("Uninstall")), work + QStringLiteral("/Uninstall"));
    copyTexts(work, *m_setup);
    WriteSetupIni(work);
    PackSetup(work);
    copyReplacing(work + QStringLiteral("/Data.Fel"), folder + QStringLiteral("/Data.Fel"));
}

// Uses the collected lists of the preceding "Export" build. The archive is completed in the work
// folder and only then copied to `path`, so a failure while packing leaves an earlier export file
// as it was.
void TXFBrowser::Export(const QString& path) {
    const QString work = WorkDir();
    copyTexts(work, *m_setup);
    PackExport(work);
    copyReplacing(work + QStringLiteral("/Data.Fel"), KitPath(path));
}

} // namespace kit
