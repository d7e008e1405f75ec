#pragma once

#include "vl/foundation/clsEngines.h"

#include <QString>

namespace vl::test {

// An engine record of the kind the submission tests send to: its form goes to `action` with `query`.
inline clsEngines submitEngine(const QString& name, const QString& method, const QString& action, const QString& query,
                               const QString& period = {}) {
    clsEngines e;
    e.Name = name;
    e.AddURL = QStringLiteral("http://add.example/") + name;
    e.EngineType = QStringLiteral("Eng");
    e.Method = method;
    e.Action = action;
    e.Query = query;
    e.Resumitperiod = period;
    return e;
}

} // namespace vl::test
