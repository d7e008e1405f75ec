#pragma once

#include "kit/designer/ResourceModule.h"

namespace kit {

// A message table.
class TMessagesResource : public TWriteableResource {
public:
    static constexpr quint16 kResourceType = 11;
    using TWriteableResource::TWriteableResource;

    QString TypeName() const override { return QStringLiteral("Message Table"); }
    quint16 ResourceType() const override { return kResourceType; }
    QString FileFilter() const override { return QStringLiteral("Text files (*.txt)|*.txt"); }
    // 4 zero bytes (no blocks), then adds itself to the module.
    void InitNew() override;
    void ExportToStream(QIODevice& stream) const override; // "Not yet implemented"
};

} // namespace kit
