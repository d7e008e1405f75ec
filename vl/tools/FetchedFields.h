#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The boxes a fill from a page (Import Meta Tag, Load From Website) sets: a box whose field the page lacks
// keeps what it holds until the user says to empty it.
namespace vl {

struct FetchedField {
    const char* name;             // as the question names it: "Title", "Keywords", "Description"
    std::optional<QString> value; // none when the page lacks the field
    std::function<QString()> shown;
    std::function<void(const QString&)> set;
};

// The fields a page lacks whose boxes hold something, and what each box held.
struct LackingFields {
    QStringList names;
    QList<QPair<qsizetype, QString>> kept; // the field's place among the fields, what its box held

    bool isEmpty() const { return names.isEmpty(); }
    // "Keywords and Description", as the question names them.
    QString joined() const { return names.join(QStringLiteral(" and ")); }
};

// Sets each box whose field the page has.
LackingFields FillFetchedFields(const std::vector<FetchedField>& fields);

// The user's Yes to emptying: empties each box of `lacking` that still holds what it held.
void EmptyLackingFields(const std::vector<FetchedField>& fields, const LackingFields& lacking);

} // namespace vl
