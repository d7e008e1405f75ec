// The design file "Config.FEL", the copying of a build's files and "Setup.ini".
#include "kit/designer/XFBrowser.h"

#include "kit/skin/KitDir.h"
#include "kit/skin/KitUtils.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kit {

namespace {

// Copies a file over `to` through a temporary file beside it; a failed copy leaves `to` as it was.
// Builds do not stop for a file that cannot be copied.
void copyReplacing(const QString& from, const QString& to) {
    const QString source = platform::resolvePathCaseInsensitive(KitPath(from));
    if (!QFileInfo(source).isFile())
        return;
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return;
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0)
        QFile::remove(part);
}

} // namespace

QString TXFBrowser::UniqueFileName(const QString& name) const {
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > slash;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    int highest = 0;
    for (const QString& collected : CollectedNames) {
        const qsizetype cslash =
            std::max(collected.lastIndexOf(QLatin1Char('\\')), collected.lastIndexOf(QLatin1Char('/')));
        const qsizetype cdot = collected.lastIndexOf(QLatin1Char('.'));
        const QString cstem = cdot > cslash ? collected.left(cdot) : collected;
        if (cstem.startsWith(stem))
            highest = std::max(highest, XFStrToIntDef(cstem.mid(stem.size(), 10), -1));
    }
    return stem + QString::number(highest + 1) + extension;
}

void TXFBrowser::CollectFiles(const QStringList& lines) {
    CollectedNames.clear();
    CollectedPaths.clear();
    const QString text = lines.join(QLatin1Char('\n'));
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
    for (const QString& path : m_setup->AdditionalFiles)
        collect(path, QStringLiteral("Additional\\"));
}

void TXFBrowser::RewritePaths(QStringList& lines) const {
    if (CollectedPaths.isEmpty())
        return;
    QString text = lines.join(QLatin1Char('\n'));
    for (qsizetype i = 0; i < CollectedPaths.size(); ++i) {
        if (!CollectedPaths.at(i).isEmpty())
            text.replace(CollectedPaths.at(i), CollectedNames.at(i), Qt::CaseInsensitive);
    }
    lines = text.split(QLatin1Char('\n'));
}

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

void TXFBrowser::CopyFiles(const QString& folder) const {
    for (qsizetype i = 0; i < CollectedPaths.size(); ++i) {
        QString relative = CollectedNames.at(i);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        copyReplacing(CollectedPaths.at(i), folder + QLatin1Char('/') + relative);
    }
}

QStringList TXFBrowser::DesignFileText(const QString& mode) {
    QStringList lines = designText();
    if (mode == QLatin1String("Setup")) {
        CollectFiles(lines);
        RemoveIgnoredPanels(lines);
    } else if (mode == QLatin1String("Raw")) {
        RemoveIgnoredPanels(lines);
        CollectFiles(lines);
    } else if (mode == QLatin1String("Export")) {
        m_setup->WriteStructure(lines);
        CollectFiles(lines);
        const QString icon = m_setup->IconFile;
        if (!CollectedPaths.contains(icon, Qt::CaseInsensitive)) {
            QString name = QStringLiteral("Graphics\\") + XFBareName(icon);
            if (CollectedNames.contains(name, Qt::CaseInsensitive))
                name = UniqueFileName(name);
            CollectedPaths << icon;
            CollectedNames << name;
        }
    }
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
    RewritePaths(lines);
    if (m_setup->Encrypted && mode != QLatin1String("Export")) {
        ScrambleLines(lines);
        lines[0] = QStringLiteral("Ostrafel=V2.0E");
    }
    return lines;
}

void TXFBrowser::Build(const QString& target, const QString& mode) {
    const QString program = KitPath(target);
    const QString folder = QFileInfo(program).absolutePath();
    copyReplacing(KitDir + QStringLiteral("/Builder"), program);
    for (const char* sub : {"Graphics", "Additional", "Sounds"}) {
        const QString path = platform::resolveCaseInsensitive(folder, QLatin1String(sub));
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
            throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(path));
    }
    // The files are collected while the text is made; they are copied before it is written.
    const QStringList lines = DesignFileText(mode);
    CopyFiles(folder);
    WriteDesignLines(platform::resolveCaseInsensitive(folder, QStringLiteral("Config.FEL")), lines);
}

QStringList TXFBrowser::SetupIniText() const {
    QStringList lines;
    lines << QStringLiteral("Ostrafel 2.0 Setup.ini");
    m_setup->WriteSetupIni(lines, CollectedPaths);
    TXFPanel* panel = nullptr;
    for (TXFFel* object : ComponentsOf(XFKind::Panel)) {
        if (object->Name == m_setup->ControlPanel) {
            panel = static_cast<TXFPanel*>(object);
            break;
        }
    }
    if (panel) {
        panel->WriteSetupBlock(lines);
        TXFToolWeb* pages = nullptr;
        for (TXFFel* object : ComponentsOf(XFKind::ToolWeb)) {
            if (object->Holder() == panel) {
                pages = static_cast<TXFToolWeb*>(object);
                break;
            }
        }
        if (pages) {
            pages->WriteSetupBlock(lines);
            for (TXFFel* object : ComponentsOf(XFKind::Button)) {
                auto* button = static_cast<TXFButton*>(object);
                if (button->Holder() == panel && button->Action->Target == pages->Name)
                    button->WriteSetupBlock(lines);
            }
        }
    }
    RewritePaths(lines);
    return lines;
}

void TXFBrowser::WriteSetupIni(const QString& folder) const {
    WriteDesignLines(platform::resolveCaseInsensitive(KitPath(folder), QStringLiteral("Setup.ini")), SetupIniText());
}

} // namespace kit
