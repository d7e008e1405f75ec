#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The engine builder's logic behind its "Engine Source" and "Data Fields" tabs: cutting an add-URL page
// down to its forms, reading the form's method, action and fields, and the query template that the
// field rows become. The window (frmEngineBuilder) shows what these return.
namespace vl {

// One row of the field list: the key is fixed when the row is added, the text (the field name sent)
// may be edited later. The value is a placeholder such as "<URL>" or a literal.
struct FieldRow {
    QString Key;
    QString Text;
    QString Value;
};

// The field list: rows in the order added, keys compared as written (with case).
class FieldList {
public:
    // Adds a row with key and text `sFieldName`; false (and nothing added) when the key is present.
    bool addItem(const QString& sFieldName, const QString& sValue);
    bool contains(const QString& key) const;
    const QList<FieldRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void clear() {
        m_rows.clear();
        m_keys.clear();
    }

private:
    QList<FieldRow> m_rows;
    QSet<QString> m_keys; // the rows' keys, so that a page with many fields is read in linear time
};

// The source text of a page: each form's opening tag, its input, textarea and select elements pass by
// pass, and a line of 29 "=", each item followed by CR LF; the whole page when it has no "<form ".
QString getDataFromHTML(const QString& sData);

// The value of attribute `sFieldType` in the tag text `sFieldData` ("" when there is none), found by the
// builder's own rules: the first occurrence of the word anywhere, the first "=" after it, the value up
// to the first double quote from two characters further on, else a blank, else ">".
QString getFieldValue(const QString& sFieldData, const QString& sFieldType);

// The row value guessed for a field: a placeholder for the names the builder knows, the "value"
// attribute of a hidden field, else "". `tag` is the element's tag text.
QString fieldValueFor(const QString& fieldName, const QString& tag);

// What "Get Fields" makes of a source text.
struct FormFields {
    bool FormFound = false; // a "<form" with a closing ">" was found and its method and action read
    QString Method;         // "POST" or "GET" when FormFound
    QString Action;         // the form's "ACTION" attribute as written, when FormFound
    FieldList Fields;       // one row per named field, first of one name wins
    bool Complete = true;   // false when the parse failed; the rows read before it stay
    QString Error;          // why it failed (also written to the error log as "GetFields_Error: ...")
};

// Parses a source text (getFields). An empty text gives no form and no rows.
FormFields getFields(const QString& source);

// The query template of the rows: "name=value" pairs joined by "&", placeholders ("<...>") as they
// stand, every other value encoded with EncodeQueryValue. No rows give "".
QString BuildQuery(const QList<FieldRow>& rows);

// The rows of a query template (setQueryData): every "&"-piece holding "=" gives a row named by the
// text before its first "=" with the decoded rest as its value; a repeated name keeps its first value.
// A template longer than kMaxQueryTemplate characters is refused: logged as "setQueryData_Error: ..." and no
// rows.
inline constexpr qsizetype kMaxQueryTemplate = 32767;
FieldList setQueryData(const QString& sQueryData);

} // namespace vl
