// The language's window side: re-captioning a window's controls and the application title.

#include "platform/RuntimeError.h"
#include "platform/ui/ControlWalk.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modReadValue.h"

#include <QGuiApplication>
#include <QWidget>

#include <exception>

using platform::describe;
using platform::ui::ControlEntry;
using platform::ui::HasItemTexts;
using platform::ui::ItemText;

// Reads one value straight from the language file instead of loading a whole section. Failures
// that derive from std::exception end in the error log, so a bad language file leaves the title as
// it was and start-up goes on.
void clsLanguage::LoadAppTitle() {
    try {
        if (isEnglish())
            return;
        const QString title = vl::ReadValue(m_filePath, QStringLiteral("Application"), QStringLiteral("Title"));
        // Message boxes take their default title from the display name.
        if (!QGuiApplication::applicationDisplayName().isEmpty() && !title.isEmpty())
            QGuiApplication::setApplicationDisplayName(title);
    } catch (const std::exception& e) {
        vl::WriteErrorLog("clsLanguage_LoadAppTitle: " + describe(e));
    }
}

// The window's object name is the section name: a window named "frmAddURL" takes its texts from
// the section "frmAddURL", so renaming a window means renaming its section in the language files.
// In English nothing is read and the window keeps the captions it was built with.
void clsLanguage::LoadRes(QWidget* window) const {
    try {
        if (isEnglish() || !window)
            return;
        const std::optional<Texts> texts = ReadResFile(window->objectName());
        if (!texts || texts->isEmpty())
            return;
        SetResTexts(window, *texts);
    } catch (const std::exception& e) {
        vl::WriteErrorLog("LoadRes: " + describe(e));
    }
}

// Passes the text now on the window as the default of each lookup, so a key without a translation
// leaves that text standing. Item keys are put together from the control's key, a part name, the
// item's index and a suffix: for a toolbar with key "tbrMain", item 2 is looked up as
// "tbrMain_Buttons2_Caption" and "tbrMain_Buttons2_ToolTipText".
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
        HasItemTexts* items = platform::ui::itemTextsOf(control);
        // The flags follow the kind of control: skipEmpty leaves items without a caption alone,
        // and toolTips adds a second lookup for items that already have a tool tip. Controls that
        // offer no item access are passed over.
        const auto eachItem = [&](const QString& part, bool skipEmpty, bool toolTips, const QString& captionSuffix) {
            if (!items)
                return;
            for (const ItemText& item : entry.items) {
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
            // Column headers have no suffix, so header 1 of a list with key "lvwSites" is
            // "lvwSites_ColumnHeaders1".
            eachItem(QStringLiteral("_ColumnHeaders"), true, false, {});
        } else if (entry.kind == QLatin1String("SSTab")) {
            // Every tab of a tabbed dialog is looked up, one with an empty caption too.
            eachItem(QStringLiteral("_Tabs"), false, false, {});
        } else if (entry.kind == QLatin1String("Menu")) {
            // A caption of "-" marks a separator line, which must stay as it is.
            if (entry.caption && !entry.caption->isEmpty() && *entry.caption != QLatin1String("-"))
                step([&] { platform::ui::setControlCaption(control, GetResText(texts, key, *entry.caption)); });
        } else {
            // Caption and text share the plain key, so a control that has both receives the same
            // translation in each; only the tool tip has a key of its own.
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
