#pragma once

#include <QString>
#include <QtGlobal>

namespace vl {

class clsReporter;

// Doorway pages: the template "PageCreator.html" in the program folder's "templates" folder and the
// filling of its placeholders.

inline constexpr const char* kPageTemplateFolder = "templates";
inline constexpr const char* kPageTemplateFileName = "PageCreator.html";
// The preview of a page that has no file yet, in the program folder.
inline constexpr const char* kPreviewFileName = "Temp.html";
// The largest template read; a bigger one fails the page text.
inline constexpr qint64 kMaxPageTemplateBytes = 1024 * 1024;

// The page's own fields as the page creator window holds them.
struct DoorwayFields {
    QString title;
    QString keywords;
    QString description;
    QString linkedURL;
    QString header;
    QString body;
    // The profile's contact company.
    QString company;
};

// The built-in template: thirty lines, each followed by CR LF.
QString BuiltInPageTemplate();

QString PageTemplatePath();

// Fills every placeholder of `templateText` (any number of times, in any letter case). Only the template
// is searched for placeholders: a value that holds one ("[Header]" in a title) goes in as it is. The values
// are text: they go in escaped, and quoted where a placeholder stands as an attribute value without quotes.
// The page declares UTF-8 as its charset.
QString FillDoorwayPage(const QString& templateText, const DoorwayFields& fields, const clsReporter& reporter);

} // namespace vl
