/*
 * Loads and saves the designer's options as typed values under one registry key of the current
 * user. A single table ties each value name to a registry type and to a pair of functions that
 * copy between the options struct and a registry value. Reading and writing both walk this table
 * in order, so a value added there takes part in both directions. The table holds pointers to
 * members, not to an object, so it serves whichever options struct the caller passes.
 */
#include "kit/designer/app/DesignerOptions.h"

#include "platform/Registry.h"

#include <functional>
#include <vector>

namespace kit {

using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

// One value of the table: its name, its type, and where it comes from and goes to.
struct OptionField {
    const char* name;
    RegistryType type;
    std::function<RegistryValue(const DesignerOptions&)> get;
    std::function<void(DesignerOptions&, const RegistryValue&)> set;
};

// Negative positions survive the unsigned DWord: -8 is stored as 4294967288, and the cast to
// qint32 on reading gives -8 again.
OptionField number(const char* name, int DesignerOptions::*field) {
    return {name, RegistryType::DWord,
            [field](const DesignerOptions& o) {
                RegistryValue v;
                v.type = RegistryType::DWord;
                v.number = quint32(o.*field);
                return v;
            },
            [field](DesignerOptions& o, const RegistryValue& v) { o.*field = qint32(v.number); }};
}

OptionField colour(const char* name, quint32 DesignerOptions::*field) {
    return {name, RegistryType::DWord,
            [field](const DesignerOptions& o) {
                RegistryValue v;
                v.type = RegistryType::DWord;
                v.number = o.*field;
                return v;
            },
            [field](DesignerOptions& o, const RegistryValue& v) { o.*field = v.number; }};
}

// Written as 1 or 0, but any nonzero number reads back as true.
OptionField flag(const char* name, bool DesignerOptions::*field) {
    return {name, RegistryType::DWord,
            [field](const DesignerOptions& o) {
                RegistryValue v;
                v.type = RegistryType::DWord;
                v.number = o.*field ? 1 : 0;
                return v;
            },
            [field](DesignerOptions& o, const RegistryValue& v) { o.*field = v.number != 0; }};
}

OptionField text(const char* name, QString DesignerOptions::*field) {
    return {name, RegistryType::String,
            [field](const DesignerOptions& o) {
                RegistryValue v;
                v.type = RegistryType::String;
                v.text = o.*field;
                return v;
            },
            [field](DesignerOptions& o, const RegistryValue& v) { o.*field = v.text; }};
}

// The order matters because reading stops at the first value that is missing or of another type. A
// new entry belongs at the end: placed in the middle, it would keep the values after it from being
// read out of a key stored without it.
const std::vector<OptionField>& fields() {
    static const std::vector<OptionField> table = {
        colour("ShapeColor", &DesignerOptions::ShapeColor),
        colour("HelperColor", &DesignerOptions::HelperColor),
        flag("SoundsOn", &DesignerOptions::SoundsOn),
        flag("MessageSoundsOn", &DesignerOptions::MessageSoundsOn),
        number("MainLeft", &DesignerOptions::MainLeft),
        number("MainTop", &DesignerOptions::MainTop),
        number("PropLeft", &DesignerOptions::PropLeft),
        number("PropTop", &DesignerOptions::PropTop),
        number("SelectLeft", &DesignerOptions::SelectLeft),
        number("SelectTop", &DesignerOptions::SelectTop),
        number("SelectHeight", &DesignerOptions::SelectHeight),
        number("HookingLeft", &DesignerOptions::HookingLeft),
        number("HookingTop", &DesignerOptions::HookingTop),
        number("HookingHeight", &DesignerOptions::HookingHeight),
        number("HookingWidth", &DesignerOptions::HookingWidth),
        text("Filename", &DesignerOptions::Filename),
        text("Graphicname", &DesignerOptions::Graphicname),
        text("Soundname", &DesignerOptions::Soundname),
    };
    return table;
}

} // namespace

bool ReadDesignerOptions(DesignerOptions& options, int* read) {
    // Zeroed before the key is looked up, so a caller that gets false also sees a count of 0.
    if (read)
        *read = 0;
    if (!platform::registry::keyExists(RegistryRoot::CurrentUser, kOptionsKey))
        return false;
    for (const OptionField& field : fields()) {
        const platform::RegistryRead value =
            platform::registry::queryValue(RegistryRoot::CurrentUser, kOptionsKey, QLatin1String(field.name));
        // Fields from here on keep what the caller put in them, so defaults must be set
        // beforehand. If MainLeft, the fifth entry, is stored as text, the first four are loaded
        // and `read` ends at 4.
        if (value.status != RegistryStatus::Ok || value.value.type != field.type)
            break;
        field.set(options, value.value);
        if (read)
            ++*read;
    }
    // True says only that the key exists; even a key without values gives true, with a count of 0.
    return true;
}

bool WriteDesignerOptions(const DesignerOptions& options, QString* error) {
    QList<platform::registry::RegistryWrite> writes;
    // The values are gathered first and handed over in one call, whose result and error text go
    // back to the caller.
    for (const OptionField& field : fields())
        writes.append({kOptionsKey, QLatin1String(field.name), field.get(options)});
    return platform::registry::setValues(RegistryRoot::CurrentUser, writes, error);
}

} // namespace kit
