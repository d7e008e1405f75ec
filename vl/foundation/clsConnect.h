#pragma once

#include <QString>

// Cuts result pages apart by the start and end markers of the engine data. Every search and every
// replacement ignores case. Holds no state; callers create an instance when they first need one.
class clsConnect {
public:
    // The section from the start marker (included) to the end marker (excluded), trimmed. `page` is
    // consumed so that a loop takes one section after another: it becomes what follows the end marker
    // less one more character. Without an end marker after the start, section and page are the rest
    // from the start marker; without a start marker, the section runs to the end marker's first
    // character and the page keeps the rest; with neither, the section is the page, which stays.
    QString FindSection(QString& page, const QString& startMarker, const QString& endMarker) const;

    // The section with both markers, trimmed ("" without the start marker, to the end without the
    // end marker); the text is left alone.
    QString FindSectionA(const QString& text, const QString& startMarker, const QString& endMarker) const;

    // The element between the markers (both excluded), stripped of tags when it holds any, and cleaned
    // by RemoveSpace. An empty start marker means there is no element.
    QString GetRankingElement(const QString& section, const QString& startMarker, const QString& endMarker) const;

    // The number of matches as written, digits with their "." and "," separators, taken after the
    // element's first "of"; "" when the element holds no digit.
    QString GetMatchesCounts(const QString& section, const QString& startMarker, const QString& endMarker) const;

    // The value of an attribute in a tag's text, quoted or not. The name is found anywhere, even
    // inside a longer attribute name.
    QString FindValue(const QString& tagText, const QString& attributeName) const;

    // Without "&nbsp;", line breaks, tabs, double quotes and apostrophes, blanks trimmed.
    QString RemoveSpace(const QString& text) const;

    // Decodes the percent escapes of a fixed table; any other escape (also "%20") is removed.
    QString DecodedHTMLString(const QString& text) const;

    // An absolute address for a link found on the page at `pageAddress`.
    QString FormatURL(const QString& link, const QString& pageAddress) const;
};
