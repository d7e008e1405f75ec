/*
 * Chooses the interface language from the ".lan" files in the program folder and puts their texts
 * in place of the built-in English ones. The constructor picks a first language and setLanguage
 * changes it; both settle m_language and m_filePath, on which the later lookups rest.
 * LoadResMessage fetches one message, while LoadRes reads the section of a whole window through
 * ReadResFile and lets SetResTexts spread it over the controls. While the language is English,
 * built-in texts stay in use and no language file is read for them. Standard exceptions in these
 * loading steps are logged and go no further.
 */
#include "vl/foundation/clsLanguage.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/TextFile.h"
#include "platform/ui/ControlWalk.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modReadValue.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include <exception>

using platform::describe;
using platform::ui::ControlEntry;
using platform::ui::HasItemTexts;
using platform::ui::ItemText;

namespace {

// The constructor of clsLanguage uses these strings, so g_oLanguage() should not be called first
// from the static initialization of another source file, when they may not be built yet.
const QString kEnglish = QStringLiteral("English");
const QString kExtension = QStringLiteral(".lan");
const QString kCrLf = QStringLiteral("\r\n");

// An entry takes one line of the language file, so a line break inside a text is written there as
// a backslash and an "n".
QString lineBreaks(QString text) {
    return text.replace(QStringLiteral("\\n"), kCrLf);
}

// A value as the run time turns it into text.
QString valueText(const QVariant& value) {
    // QVariant itself would spell a boolean in lower case, as "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

} // namespace

clsLanguage::clsLanguage() {
    try {
        // Sorted by name: the same files choose the same language on every file system.
        const QDir folder(vl::ProgramFolder(), QStringLiteral("*") + kExtension, QDir::Name, QDir::Files);
        for (const QString& file : folder.entryList()) {
            if (!file.endsWith(kExtension, Qt::CaseInsensitive))
                continue;
            // Dropping the four characters of the extension turns "German.lan" into "German". The
            // first name other than English wins and ends the search.
            const QString name = platform::Trim(file.chopped(kExtension.size()));
            if (!platform::textEquals(name, kEnglish)) {
                m_language = name;
                m_filePath = GetLanFile(name);
                break;
            }
        }
    } catch (const std::exception& e) {
        // m_language is set before GetLanFile runs, so a failure there would leave a language
        // without a path; going back to English prevents that.
        m_language = kEnglish;
        vl::WriteEventLog("clsLanguage_Class_Initialize error: " + describe(e));
    }
}

// An empty name counts as English. The loading methods ask this before they use m_filePath, so a
// path left over from another language does no harm.
bool clsLanguage::isEnglish() const {
    return m_language.isEmpty() || platform::textEquals(m_language, kEnglish);
}

void clsLanguage::setLanguage(const QString& name) {
    try {
        // English is set first and replaced only once the file is known to exist, so an unknown
        // name or an exception ends in English and not in the previous language.
        m_language = kEnglish;
        if (name.isEmpty() || platform::textEquals(name, kEnglish))
            return;
        const QString path = GetLanFile(name);
        if (QFileInfo(path).isFile()) {
            m_filePath = path;
            m_language = name;
        }
    } catch (const std::exception& e) {
        vl::WriteErrorLog("clsLanguage_Property Let Language error: " + describe(e));
    }
}

void clsLanguage::LoadAppTitle() {
    try {
        if (isEnglish())
            return;
        // A missing or empty title leaves the display name as it is.
        const QString title = vl::ReadValue(m_filePath, QStringLiteral("Application"), QStringLiteral("Title"));
        // Message boxes take their default title from the display name.
        if (!QGuiApplication::applicationDisplayName().isEmpty() && !title.isEmpty())
            QGuiApplication::setApplicationDisplayName(title);
    } catch (const std::exception& e) {
        vl::WriteErrorLog("clsLanguage_LoadAppTitle: " + describe(e));
    }
}

QString clsLanguage::LoadResMessage(const QString& section, const QString& key, const QString& defaultText,
                                    const QStringList& values) const {
    try {
        // The default text goes back exactly as given, here and when the file has no entry: its
        // placeholders are not filled, so the caller must pass a finished text.
        if (isEnglish())
            return defaultText;
        QString text = vl::ReadValue(m_filePath, section, key);
        // The first value fills "%s" and the following ones "%1", "%2" and so on: "Sent %s of %1"
        // with the values 3 and 7 becomes "Sent 3 of 7".
        if (!text.isEmpty() && !values.isEmpty()) {
            // Each pass runs over the whole text, values already put in included: "%1" also replaces
            // the start of "%10", as translators' files expect.
            text.replace(QStringLiteral("%s"), values.first(), Qt::CaseInsensitive);
            for (qsizetype i = 1; i < values.size(); ++i)
                text.replace(u'%' + QString::number(i), values.at(i), Qt::CaseInsensitive);
        }
        if (!text.isEmpty())
            text = lineBreaks(text);
        return text.isEmpty() ? defaultText : text;
    } catch (const std::exception& e) {
        vl::WriteErrorLog("clsLanguage_ LoadResMessage error: " + describe(e));
        return {};
    }
}

QString clsLanguage::LoadResMessage(const QString& section, const QString& key, const QString& defaultText,
                                    std::initializer_list<QVariant> values) const {
    // Only turns the values into text; the lookup and the filling happen in the overload for
    // string lists.
    QStringList texts;
    for (const QVariant& v : values)
        texts << valueText(v);
    return LoadResMessage(section, key, defaultText, texts);
}

void clsLanguage::LoadRes(QWidget* window) const {
    try {
        if (isEnglish() || !window)
            return;
        // The object name of the window is its section name in the language file, so renaming the
        // one without the other loses the translation.
        const std::optional<Texts> texts = ReadResFile(window->objectName());
        if (!texts || texts->isEmpty())
            return;
        SetResTexts(window, *texts);
    } catch (const std::exception& e) {
        vl::WriteErrorLog("LoadRes: " + describe(e));
    }
}

// Returns a path even when no such file exists, so setLanguage and ReadResFile check it before
// use. The exact name is tried first, and the folder is listed only when that fails.
QString clsLanguage::GetLanFile(const QString& name) {
    const QString folder = vl::ProgramFolder();
    const QString file = name + kExtension;
    const QString path = vl::AppendPath(folder, file);
    if (QFileInfo::exists(path))
        return path;
    // The names of language files were never compared with case: "german.LAN" is German's file too.
    for (const QString& entry : QDir(folder).entryList(QDir::Files)) {
        if (platform::textEquals(entry, file))
            return vl::AppendPath(folder, entry);
    }
    return path;
}

// No value means English, a missing file or an error; an empty collection means that the file
// lacks the section or that it holds no usable line. LoadRes treats both as nothing to do.
std::optional<clsLanguage::Texts> clsLanguage::ReadResFile(const QString& section) const {
    try {
        if (isEnglish())
            return std::nullopt;
        const QString path = m_filePath.isEmpty() ? GetLanFile(m_language) : m_filePath;
        if (!QFileInfo::exists(path))
            return std::nullopt;
        Texts texts;
        const std::optional<QString> text = vl::LanguageSectionText(vl::ReadLanguageFile(path), section);
        if (!text)
            return texts;
        for (const QString& line : platform::splitLines(*text)) {
            // Only the first equals sign divides the line, so "cmdOk=A=B" gives the key "cmdOk"
            // and the value "A=B". A line without one is skipped.
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString key = platform::Trim(line.left(equals));
            const QString value = platform::Trim(line.mid(equals + 1));
            // A key that repeats throws here, and the whole window keeps its built-in texts.
            if (!key.isEmpty() && !value.isEmpty())
                texts.add(lineBreaks(value), key);
        }
        return texts;
    } catch (const std::exception& e) {
        vl::WriteErrorLog("clsLanguage_ReadResFile error: " + describe(e));
        return std::nullopt;
    }
}

// An absent key and an empty text both give the default. SetResTexts passes the text now on the
// control, so a control without an entry keeps what it shows.
QString clsLanguage::GetResText(const Texts& texts, const QString& key, const QString& defaultText) {
    if (!texts.contains(key))
        return defaultText;
    const QString& text = texts.item(key);
    return text.isEmpty() ? defaultText : text;
}

void clsLanguage::SetResTexts(QWidget* window, const Texts& texts) {
    // Each step on its own: a control that refuses a text leaves the others to be re-captioned.
    const auto step = [](auto&& apply) {
        try {
            apply();
        } catch (const std::exception&) {
        }
    };
    step([&] { window->setWindowTitle(GetResText(texts, QStringLiteral("Caption"), window->windowTitle())); });

    for (const ControlEntry& entry : platform::ui::listControls(window)) {
        QObject* control = entry.control;
        if (!control)
            continue;
        const QString key = platform::ui::resourceKey(control);
        // Null for a control without items of its own; eachItem then does nothing.
        HasItemTexts* items = platform::ui::itemTextsOf(control);
        const auto eachItem = [&](const QString& part, bool skipEmpty, bool toolTips, const QString& captionSuffix) {
            if (!items)
                return;
            for (const ItemText& item : entry.items) {
                // The key is built from the item's own index: control key "tabMain", part "_Tabs"
                // and index 2 give "tabMain_Tabs2", to which "_Caption" or "_ToolTipText" is
                // added. A change to this pattern would no longer match the entries in the
                // language files.
                const QString itemKey = key + part + QString::number(item.index);
                if (!skipEmpty || !item.caption.isEmpty())
                    step([&] {
                        items->setItemCaption(item.index, GetResText(texts, itemKey + captionSuffix, item.caption));
                    });
                if (toolTips && !item.toolTip.isEmpty())
                    step([&] {
                        items->setItemToolTip(
                            item.index, GetResText(texts, itemKey + QStringLiteral("_ToolTipText"), item.toolTip));
                    });
            }
        };

        if (entry.kind == QLatin1String("TabStrip")) {
            eachItem(QStringLiteral("_Tabs"), true, true, QStringLiteral("_Caption"));
        } else if (entry.kind == QLatin1String("Toolbar")) {
            eachItem(QStringLiteral("_Buttons"), true, true, QStringLiteral("_Caption"));
        } else if (entry.kind == QLatin1String("ListView")) {
            // Column headers are looked up without a suffix, as in "lvwList_ColumnHeaders1", and
            // their tool tips are left alone.
            eachItem(QStringLiteral("_ColumnHeaders"), true, false, {});
        } else if (entry.kind == QLatin1String("SSTab")) {
            // Every tab of a tabbed dialog is looked up, one with an empty caption too.
            eachItem(QStringLiteral("_Tabs"), false, false, {});
        } else if (entry.kind == QLatin1String("Menu")) {
            // A menu entry whose caption is "-" is a separator line and must keep that caption.
            if (entry.caption && !entry.caption->isEmpty() && *entry.caption != QLatin1String("-"))
                step([&] { platform::ui::setControlCaption(control, GetResText(texts, key, *entry.caption)); });
        } else {
            // Caption, text and tool tip are handled one by one, as a control may have only some
            // of them. One that is present but empty is looked up too, so the file can fill it.
            if (entry.caption)
                step([&] { platform::ui::setControlCaption(control, GetResText(texts, key, *entry.caption)); });
            if (entry.text)
                step([&] { platform::ui::setControlText(control, GetResText(texts, key, *entry.text)); });
            if (entry.toolTip)
                step([&] {
                    platform::ui::setControlToolTip(
                        control, GetResText(texts, key + QStringLiteral("_ToolTipText"), *entry.toolTip));
                });
        }
    }
}

// Built at the first call, which searches the program folder for language files, so that folder
// must be known by then.
clsLanguage& g_oLanguage() {
    static clsLanguage language;
    return language;
}

// The language is chosen at each call: the section's own when it has one, otherwise the shared
// one, so such a section follows a later setLanguage.
QString LanguageSection::operator()(const QString& key, const QString& defaultText, const QStringList& values) const {
    return (m_language ? *m_language : g_oLanguage()).LoadResMessage(m_section, key, defaultText, values);
}

QString LanguageSection::operator()(const QString& key, const QString& defaultText,
                                    std::initializer_list<QVariant> values) const {
    // The values pass through valueText in this overload, so a boolean appears in the message as
    // "True" or "False".
    return (m_language ? *m_language : g_oLanguage()).LoadResMessage(m_section, key, defaultText, values);
}
