/*
 * Turns the typing kept for each page into edits of the page files, and reports in words what
 * could not be written. writeKept passes each kept draft to WritePage, which reads the file, has
 * EditPageHead work out the new bytes and saves them only when they differ. An empty string from
 * WritePage means success, and that alone lets a draft leave the map. apply merges the same drafts
 * into records in memory and touches no file.
 */
#include "vl/tools/MetaTagDrafts.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modLog.h"
#include "vl/tools/PageFile.h"
#include "vl/tools/modMetaTag.h"

namespace vl {

namespace {

const QString kSection = QStringLiteral("frmMetatag");

// The fields the user changed, in the editor's order: a text field typed, a list chosen.
QList<modMetaTag::FieldValue> fieldValues(const MetaTagDraft& draft) {
    // Only changed fields go in, so a field missing from the list is one the edit was not asked to
    // touch. A draft with title "" and robots "" gives a single entry, Title with an empty value:
    // clearing a text field is a change, an empty list choice is not.
    QList<modMetaTag::FieldValue> fields;
    const auto typed = [&fields](const char* name, const std::optional<QString>& value) {
        if (value)
            fields.append({QLatin1String(name), *value});
    };
    const auto chosen = [&fields](const char* name, const QString& value) {
        if (!value.isEmpty())
            fields.append({QLatin1String(name), value});
    };
    typed("Title", draft.title);
    typed("Keywords", draft.keywords);
    typed("Description", draft.description);
    chosen("Robots", draft.robots);
    typed("Author", draft.author);
    chosen("charset", draft.charset);
    return fields;
}

} // namespace

QString MetaTagDrafts::exitQuestion() const {
    if (drafts.isEmpty())
        return {};
    const QString list = QStringList(drafts.keys()).join(QStringLiteral("\r\n"));
    return g_oLanguage().LoadResMessage(
        kSection, QStringLiteral("Msg122"),
        QStringLiteral("The meta tags you typed for these pages are not written into them yet:\r\n") + list +
            QStringLiteral("\r\n\r\nDo you want to update the pages now?"),
        {list});
}

QStringList
MetaTagDrafts::writeKept(const std::function<void(const QString& path, const MetaTagDraft& draft)>& written) {
    QStringList skipped;
    // The keys are copied first because the loop removes entries from the map as it goes.
    const QStringList paths = drafts.keys();
    for (const QString& path : paths) {
        // A copy, since the callback still needs the draft after its entry is removed.
        const MetaTagDraft draft = drafts.value(path);
        const QString why = WritePage(path, draft, reorder);
        if (!why.isEmpty()) {
            skipped << path + QStringLiteral(": ") + why;
            continue;
        }
        drafts.remove(path);
        if (written)
            written(path, draft);
    }
    return skipped;
}

void MetaTagDrafts::apply(MetaTagCollection& tags, const MetaTagDraft& draft) {
    // Looks the key up before reading it, so a page without that tag yields an empty string.
    const auto content = [&tags](const QString& key) {
        return tags.contains(key) ? tags.item(key).Content : QString();
    };
    const auto typed = [&content](const std::optional<QString>& value, const QString& key) {
        return value ? *value : content(key);
    };
    const auto chosen = [&content](const QString& value, const QString& key) {
        return value.isEmpty() ? content(key) : value;
    };
    // Unlike fieldValues, this fills all six fields, falling back to the record's content. With a
    // record title of "Home", an absent draft title gives "Home", while a typed "" gives "".
    modMetaTag::MetaTagFields fields;
    fields.charset = chosen(draft.charset, QStringLiteral("charset"));
    fields.author = typed(draft.author, QStringLiteral("Author"));
    fields.robots = chosen(draft.robots, QStringLiteral("Robots"));
    fields.description = typed(draft.description, QStringLiteral("Description"));
    fields.keywords = typed(draft.keywords, QStringLiteral("Keywords"));
    fields.title = typed(draft.title, QStringLiteral("Title"));
    modMetaTag::UpdateMetaTagCol(tags, fields);
}

QString MetaTagDrafts::WritePage(const QString& path, const MetaTagDraft& draft, bool reorder) {
    const LanguageSection text(kSection);
    try {
        const PageRead read = ReadPageFile(path);
        if (read.error != PageReadError::None)
            return ReadFailureText(text, read.error);
        // The edit works on the bytes just read, with the charset found in that same read, not on
        // what the editor showed earlier.
        const modMetaTag::PageEdit edit =
            modMetaTag::EditPageHead(read.bytes, fieldValues(draft), reorder, read.charset);
        QString error;
        switch (edit.outcome) {
        case modMetaTag::PageEditOutcome::Unchanged:
            // The page holds this head already: done, with nothing to write.
            return {};
        case modMetaTag::PageEditOutcome::NoHead:
            return text(QStringLiteral("Msg118"), QStringLiteral("the page has neither a <head> nor an <HTML> tag"));
        case modMetaTag::PageEditOutcome::UnclosedTitle:
            return text(QStringLiteral("Msg119"), QStringLiteral("the title has no </title>"));
        case modMetaTag::PageEditOutcome::HeadTooLarge:
            return ReadFailureText(text, PageReadError::HeadTooLarge);
        case modMetaTag::PageEditOutcome::Changed:
            if (WritePageFile(path, edit.bytes, &error))
                return {};
            return text(QStringLiteral("Msg120"), QStringLiteral("the file cannot be written (%1)"), {error})
                .replace(QLatin1String("%1"), error);
        }
        return {};
    } catch (const std::exception& e) {
        // An exception becomes this page's reason, so writeKept keeps its draft and goes on to the
        // next page.
        const QString why = platform::describe(e);
        WriteErrorLog(QStringLiteral("frmMetatag_EditFileMetaTag error: ") + why);
        return why;
    }
}

} // namespace vl
