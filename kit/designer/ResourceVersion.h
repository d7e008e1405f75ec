#pragma once

#include "kit/designer/ResourceModule.h"

#include <QList>
#include <QPair>

namespace kit {

// Version information; its name and value pairs are not read from the data.
class TVersionInfoResource : public TWriteableResource {
public:
    static constexpr quint16 kResourceType = 16;
    using TWriteableResource::TWriteableResource;

    QString TypeName() const override { return QStringLiteral("Version"); }
    quint16 ResourceType() const override { return kResourceType; }
    void ExportToStream(QIODevice& stream) const override; // "Not yet implemented"

    const QList<QPair<QString, QString>>& Values() const { return m_values; }

private:
    QList<QPair<QString, QString>> m_values;
};

} // namespace kit
