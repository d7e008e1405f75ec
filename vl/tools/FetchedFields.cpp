/*
 * Works in two passes over one field list: the first sets boxes and records what the others hold,
 * the second empties those by their recorded index, so the list must keep its order between them.
 */
#include "vl/tools/FetchedFields.h"

namespace vl {

LackingFields FillFetchedFields(const std::vector<FetchedField>& fields) {
    LackingFields lacking;
    for (qsizetype i = 0; i < qsizetype(fields.size()); ++i) {
        const FetchedField& field = fields[std::size_t(i)];
        if (field.value) {
            field.set(*field.value);
        } else if (const QString shown = field.shown(); !shown.isEmpty()) {
            lacking.names << QLatin1String(field.name);
            lacking.kept.append({i, shown});
        }
    }
    return lacking;
}

void EmptyLackingFields(const std::vector<FetchedField>& fields, const LackingFields& lacking) {
    for (const auto& [at, was] : lacking.kept) {
        const FetchedField& field = fields[std::size_t(at)];
        // A box changed since the fill no longer matches and keeps its new text.
        if (field.shown() == was)
            field.set(QString());
    }
}

} // namespace vl
