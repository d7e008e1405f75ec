#include "kit/designer/ResourceModule.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/ResourceGraphics.h"
#include "kit/designer/ResourceMessages.h"
#include "kit/designer/ResourceVersion.h"
#include "platform/ByteReader.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace kit {

namespace {

using platform::appendLe16;
using platform::appendLe32;
using platform::ByteReader;

qint64 align4(qint64 n) {
    return (n + 3) & ~qint64(3);
}

[[noreturn]] void damaged(const QString& source) {
    throw KitError(QStringLiteral("Invalid resource data in %1").arg(source));
}

// A type or name at `pos`, ending before `end`: 0xFFFF and a number, or a zero-terminated UTF-16 text.
TResourceId readId(const QByteArray& b, qint64& pos, qint64 end, const QString& source) {
    ByteReader in(b);
    if (pos + 2 > end)
        damaged(source);
    if (in.u16At(pos) == 0xFFFF) {
        if (pos + 4 > end)
            damaged(source);
        const TResourceId id(in.u16At(pos + 2));
        pos += 4;
        return id;
    }
    QString text;
    for (;;) {
        if (pos + 2 > end)
            damaged(source);
        const quint16 c = in.u16At(pos);
        pos += 2;
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return TResourceId::fromText(text);
}

void writeId(QByteArray& b, const TResourceId& id) {
    if (id.IsNumber) {
        appendLe16(b, 0xFFFF);
        appendLe16(b, id.Number);
        return;
    }
    for (const QChar c : id.Text)
        appendLe16(b, c.unicode());
    appendLe16(b, 0);
}

QByteArray trailerFor(qint64 blockSize) {
    QByteArray t(kResourceTrailerMagic, 8);
    appendLe32(t, quint32(blockSize));
    appendLe32(t, 0);
    return t;
}

// Where the appended block of an open program file starts, and how long it is (0 when there is none).
struct BlockExtent {
    qint64 start = 0;
    qint64 size = 0;
    bool present = false;
};

BlockExtent blockExtent(QFile& file) {
    const qint64 fileSize = file.size();
    BlockExtent extent{fileSize, 0, false};
    if (fileSize < kResourceTrailerSize)
        return extent;
    if (!file.seek(fileSize - kResourceTrailerSize))
        throw KitError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray trailer = file.read(kResourceTrailerSize);
    if (trailer.size() != kResourceTrailerSize)
        throw KitError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    if (!trailer.startsWith(QByteArray(kResourceTrailerMagic, 8)))
        return extent;
    const qint64 size = ByteReader(trailer).u32At(8);
    if (size > kMaxResourceBlockSize || size > fileSize - kResourceTrailerSize)
        damaged(file.fileName());
    extent.start = fileSize - kResourceTrailerSize - size;
    extent.size = size;
    extent.present = true;
    return extent;
}

void openForReading(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        throw KitError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

// The order in which the system lists the types and names of a program's resources: texts (without
// case) before numbers, numbers ascending.
bool enumerationLess(const TResourceId& a, const TResourceId& b) {
    if (a.IsNumber != b.IsNumber)
        return !a.IsNumber;
    if (a.IsNumber)
        return a.Number < b.Number;
    return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
}

bool sameId(const TResourceId& a, const TResourceId& b) {
    if (a.IsNumber != b.IsNumber)
        return false;
    return a.IsNumber ? a.Number == b.Number : a.Text.compare(b.Text, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- TResourceId ----

TResourceId TResourceId::fromText(const QString& text) {
    TResourceId id;
    id.IsNumber = false;
    id.Text = text;
    return id;
}

bool TResourceId::operator==(const TResourceId& other) const {
    if (IsNumber != other.IsNumber)
        return false;
    return IsNumber ? Number == other.Number : Text == other.Text;
}

// ---- compiled resource files ----

QList<TResEntry> ReadResFile(const QByteArray& bytes, const QString& source, bool* is32Bit) {
    if (is32Bit)
        *is32Bit = false;
    if (bytes.size() > kMaxResourceBlockSize)
        damaged(source);
    QList<TResEntry> entries;
    ByteReader in(bytes);
    const qint64 size = bytes.size();
    qint64 pos = 0;
    while (size - pos > 8) {
        const qint64 dataSize = in.u32At(pos);
        const qint64 headerSize = in.u32At(pos + 4);
        // The smallest header: two sizes, two empty texts, the fixed fields.
        if (headerSize < 28 || headerSize > size - pos || dataSize > size - pos - headerSize)
            damaged(source);
        const qint64 headerEnd = pos + headerSize;
        qint64 p = pos + 8;
        TResEntry e;
        e.Type = readId(bytes, p, headerEnd, source);
        e.Name = readId(bytes, p, headerEnd, source);
        p = align4(p);
        if (p + 16 > headerEnd)
            damaged(source);
        e.DataVersion = in.u32At(p);
        e.MemoryFlags = in.u16At(p + 4);
        e.Language = in.u16At(p + 6);
        e.Version = in.u32At(p + 8);
        e.Characteristics = in.u32At(p + 12);
        const bool empty =
            dataSize == 0 && e.Type.IsNumber && e.Type.Number == 0 && e.Name.IsNumber && e.Name.Number == 0;
        if (empty) {
            if (is32Bit)
                *is32Bit = true;
        } else {
            if (entries.size() >= kMaxResourceCount)
                throw KitError(QStringLiteral("Too many resources in %1").arg(source));
            e.Data = bytes.mid(headerEnd, dataSize);
            entries.append(std::move(e));
        }
        pos = align4(headerEnd + dataSize);
    }
    return entries;
}

QByteArray WriteResFile(const QList<TResEntry>& entries) {
    QByteArray out;
    auto writeEntry = [&out](const TResEntry& e) {
        QByteArray header;
        writeId(header, e.Type);
        writeId(header, e.Name);
        while ((8 + header.size()) % 4 != 0)
            header.append('\0');
        appendLe32(header, e.DataVersion);
        appendLe16(header, e.MemoryFlags);
        appendLe16(header, e.Language);
        appendLe32(header, e.Version);
        appendLe32(header, e.Characteristics);
        appendLe32(out, quint32(e.Data.size()));
        appendLe32(out, quint32(8 + header.size()));
        out.append(header);
        out.append(e.Data);
        while (out.size() % 4 != 0)
            out.append('\0');
    };
    writeEntry(TResEntry{});
    for (const TResEntry& e : entries)
        writeEntry(e);
    return out;
}

QByteArray ReadProgramResourceBlock(const QString& path) {
    QFile file(path);
    openForReading(file);
    const BlockExtent extent = blockExtent(file);
    if (!extent.present)
        return {};
    if (!file.seek(extent.start))
        throw KitError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray block = file.read(extent.size);
    if (block.size() != extent.size)
        damaged(path);
    return block;
}

void WriteProgramResourceBlock(const QString& path, const QByteArray& block) {
    if (block.size() > kMaxResourceBlockSize)
        throw KitError(QStringLiteral("Too many resources for %1").arg(path));
    QFile source(path);
    openForReading(source);
    const BlockExtent extent = blockExtent(source);
    const QFileDevice::Permissions permissions = source.permissions();
    if (!source.seek(0))
        throw KitError(QStringLiteral("%1: %2").arg(path, source.errorString()));

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw KitError(QStringLiteral("%1: %2").arg(path, out.errorString()));
    qint64 left = extent.start;
    while (left > 0) {
        const QByteArray chunk = source.read(std::min<qint64>(left, 1 << 20));
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            throw KitError(
                QStringLiteral("%1: %2").arg(path, chunk.isEmpty() ? source.errorString() : out.errorString()));
        }
        left -= chunk.size();
    }
    if (!block.isEmpty()) {
        const QByteArray tail = block + trailerFor(block.size());
        if (out.write(tail) != tail.size()) {
            out.cancelWriting();
            throw KitError(QStringLiteral("%1: %2").arg(path, out.errorString()));
        }
    }
    // The program must stay executable: its permissions are set on the new file, not left to chance.
    if (!out.setPermissions(permissions) || !out.commit())
        throw KitError(QStringLiteral("%1: %2").arg(path, out.errorString()));
}

// ---- TResource ----

TResource::TResource(TResourceModule* module, const TResourceId& type, const QByteArray& data, const TResourceId& name)
    : m_data(data), m_module(module), m_type(type), m_name(name) {}

TResource::~TResource() {
    if (m_module)
        m_module->removeResource(this);
}

QString TResource::TypeName() const {
    return QString::asprintf("Unknown resource type - %8.8x", unsigned(ResourceType()));
}

QString TResource::ResourceName() const {
    return m_name.IsNumber ? QString::asprintf("%03d", int(m_name.Number)) : m_name.Text;
}

void TResource::SetData(const QByteArray& data) {
    m_data = data;
    groupChanged();
}

void TResource::groupChanged() {
    if (m_module && dynamic_cast<const TGroupResource*>(this))
        m_module->m_groupImagesValid = false;
}

TResourceId TResource::StoredType() const {
    if (m_type.IsNumber && m_type.Number == 0)
        return TResourceId(ResourceType());
    return m_type;
}

void TWriteableResource::InitNew() {
    Module()->AddResource(this);
}

void TMenuResource::ExportToStream(QIODevice&) const {
    throw KitError(QStringLiteral("Not yet implemented"));
}

void TAcceleratorResource::ExportToStream(QIODevice&) const {
    throw KitError(QStringLiteral("Not yet implemented"));
}

// ---- package information ----

TPackageResource::TPackageResource(TResourceModule* module, const TResourceId& type, const QByteArray& data,
                                   const TResourceId& name)
    : TRCDataResource(module, type, data, name) {
    const qint64 size = data.size();
    qint64 pos = 0;
    auto fail = [] { throw KitError(QStringLiteral("Invalid package information")); };
    auto u32 = [&] {
        if (pos + 4 > size)
            fail();
        const quint32 v = ByteReader(data).u32At(pos);
        pos += 4;
        return v;
    };
    auto byte = [&] {
        if (pos + 1 > size)
            fail();
        return quint8(data.at(pos++));
    };
    auto text = [&] {
        const qint64 end = data.indexOf('\0', pos);
        if (end < 0)
            fail();
        const QString s = platform::cp1252::decode(QByteArrayView(data.constData() + pos, end - pos));
        pos = end + 1;
        return s;
    };
    // Each listed package or unit takes at least two bytes, so a count is never trusted beyond the data.
    m_flags = u32();
    for (quint32 n = u32(); n > 0; --n) {
        byte(); // hash
        m_requires.append(text());
    }
    for (quint32 n = u32(); n > 0; --n) {
        TUnit unit;
        unit.Flags = byte();
        byte(); // hash
        unit.Name = text();
        m_contains.append(unit);
    }
}

// ---- strings ----

TStringsResource* TStringsResource::CreateNew(TResourceModule* module, const TResourceId& id) {
    if (!id.IsNumber)
        throw KitError(QStringLiteral("String resources must have numeric IDs"));
    return new TStringsResource(module, TResourceId(), QByteArray(), id);
}

QString TStringsResource::ResourceName() const {
    if (!Name().IsNumber)
        return Name().Text;
    return QString::number((int(Name().Number) - 1) * 16);
}

void TStringsResource::InitNew() {
    m_data = QByteArray(32, '\0');
    TWriteableResource::InitNew();
}

QList<TStringsResource::TString> TStringsResource::GetStrings() const {
    QList<TString> strings;
    const int first = Name().IsNumber ? (int(Name().Number) - 1) * 16 : 0;
    const qint64 size = m_data.size();
    qint64 pos = 0;
    for (int i = 0; i < 16 && pos < size; ++i) {
        if (pos + 2 > size)
            throw KitError(QStringLiteral("Invalid string resource %1").arg(ResourceName()));
        const qint64 length = ByteReader(m_data).u16At(pos);
        pos += 2;
        if (length * 2 > size - pos)
            throw KitError(QStringLiteral("Invalid string resource %1").arg(ResourceName()));
        if (length > 0) {
            const QString text =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(m_data.constData() + pos), length);
            strings.append({first + i, platform::cp1252::decode(platform::cp1252::encode(text))});
        }
        pos += length * 2;
    }
    return strings;
}

void TStringsResource::ExportToStream(QIODevice& stream) const {
    QString text = QStringLiteral("STRINGTABLE FIXED IMPURE\r\nBEGIN\r\n");
    for (const TString& s : GetStrings())
        text += QStringLiteral("    %1\t%2\r\n").arg(s.Id).arg(s.Text);
    text += QStringLiteral("END\r\n");
    const QByteArray bytes = platform::cp1252::encode(text);
    if (stream.write(bytes) != bytes.size())
        throw KitError(stream.errorString());
}

// ---- version and messages ----

void TVersionInfoResource::ExportToStream(QIODevice&) const {
    throw KitError(QStringLiteral("Not yet implemented"));
}

void TMessagesResource::InitNew() {
    m_data = QByteArray(4, '\0');
    TWriteableResource::InitNew();
}

void TMessagesResource::ExportToStream(QIODevice&) const {
    throw KitError(QStringLiteral("Not yet implemented"));
}

// ---- TResourceModule ----

TResourceModule::~TResourceModule() {
    m_destroying = true;
    clear();
}

void TResourceModule::clear() {
    while (!m_resources.isEmpty())
        delete m_resources.last(); // its destructor takes it off the list
}

void TResourceModule::removeResource(TResource* resource) {
    const qsizetype index = m_resources.lastIndexOf(resource);
    if (index < 0)
        return;
    m_resources.removeAt(index);
    // Called from the resource's destructor, where its class is no longer known: any removal may
    // have been a group's.
    m_groupImagesValid = false;
    m_groupImages.clear();
    if (!m_destroying && OnDeleteResource)
        OnDeleteResource(this, resource);
}

void TResourceModule::SetFileName(const QString& fileName) {
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    LoadResources();
}

void TResourceModule::LoadResources() {
    clear();
    const QString suffix = QFileInfo(m_fileName).suffix().toUpper();
    m_isResourceFile = suffix == QLatin1String("RES") || suffix == QLatin1String("DCR");
    m_is32Bit = false;
    if (m_isResourceFile) {
        QFile file(m_fileName);
        openForReading(file);
        if (file.size() > kMaxResourceBlockSize)
            damaged(m_fileName);
        const QByteArray bytes = file.readAll();
        if (bytes.size() != file.size())
            throw KitError(QStringLiteral("%1: %2").arg(m_fileName, file.errorString()));
        for (const TResEntry& e : ReadResFile(bytes, m_fileName, &m_is32Bit)) {
            TResource* r = CreateResource(e.Type, e.Name, e.Language, e.Data);
            r->MemoryFlags = e.MemoryFlags;
            r->DataVersion = e.DataVersion;
            r->Version = e.Version;
            r->Characteristics = e.Characteristics;
        }
        return;
    }
    QList<TResEntry> entries = ReadResFile(ReadProgramResourceBlock(m_fileName), m_fileName);
    std::stable_sort(entries.begin(), entries.end(), [](const TResEntry& a, const TResEntry& b) {
        if (!sameId(a.Type, b.Type))
            return enumerationLess(a.Type, b.Type);
        return enumerationLess(a.Name, b.Name);
    });
    // A program's table holds one resource per type and name as the system lists them; another
    // language of the same one is not listed.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TResEntry& e = entries.at(i);
        if (i > 0 && sameId(e.Type, entries.at(i - 1).Type) && sameId(e.Name, entries.at(i - 1).Name))
            continue;
        CreateResource(e.Type, e.Name, 0, e.Data);
    }
}

void TResourceModule::SaveResources() {
    QList<TResEntry> entries;
    entries.reserve(m_resources.size());
    for (const TResource* r : std::as_const(m_resources)) {
        TResEntry e;
        e.Type = r->StoredType();
        e.Name = r->Name();
        e.Data = r->Data();
        e.Language = r->Language;
        e.MemoryFlags = r->MemoryFlags;
        e.DataVersion = r->DataVersion;
        e.Version = r->Version;
        e.Characteristics = r->Characteristics;
        entries.append(std::move(e));
    }
    const QByteArray block = WriteResFile(entries);
    if (m_isResourceFile) {
        QSaveFile out(m_fileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(block) != block.size() || !out.commit())
            throw KitError(QStringLiteral("%1: %2").arg(m_fileName, out.errorString()));
    } else {
        WriteProgramResourceBlock(m_fileName, entries.isEmpty() ? QByteArray() : block);
    }
    for (TResource* r : std::as_const(m_resources))
        r->Modified = false;
}

TResource* TResourceModule::CreateResource(const TResourceId& type, const TResourceId& name, quint16 language,
                                           const QByteArray& data) {
    TResource* r = nullptr;
    const TResourceId none;
    switch (type.IsNumber ? type.Number : 0xFFFF) {
    case TCursorResource::kResourceType:
        r = new TCursorResource(this, none, data, name);
        break;
    case TBitmapResource::kResourceType:
        r = new TBitmapResource(this, none, data, name);
        break;
    case TIconResource::kResourceType:
        r = new TIconResource(this, none, data, name);
        break;
    case TMenuResource::kResourceType:
        r = new TMenuResource(this, none, data, name);
        break;
    case TDialogResource::kResourceType:
        r = new TDialogResource(this, none, data, name);
        break;
    case TStringsResource::kResourceType:
        r = new TStringsResource(this, none, data, name);
        break;
    case TAcceleratorResource::kResourceType:
        r = new TAcceleratorResource(this, none, data, name);
        break;
    case TRCDataResource::kResourceType:
        if (!name.IsNumber && name.Text.compare(QLatin1String("PACKAGEINFO"), Qt::CaseInsensitive) == 0)
            r = new TPackageResource(this, none, data, name);
        else if (!name.IsNumber && name.Text.compare(QLatin1String("DESCRIPTION"), Qt::CaseInsensitive) == 0)
            r = new TDescriptionResource(this, none, data, name);
        else if (data.size() > 4 && data.startsWith("TPF0"))
            r = new TComponentResource(this, none, data, name);
        else
            r = new TRCDataResource(this, none, data, name);
        break;
    case TMessagesResource::kResourceType:
        r = new TMessagesResource(this, none, data, name);
        break;
    case TCursorGroupResource::kResourceType:
        r = new TCursorGroupResource(this, none, data, name);
        break;
    case TIconGroupResource::kResourceType:
        r = new TIconGroupResource(this, none, data, name);
        break;
    case TVersionInfoResource::kResourceType:
        r = new TVersionInfoResource(this, none, data, name);
        break;
    case TToolbarResource::kResourceType:
        r = new TToolbarResource(this, none, data, name);
        break;
    default:
        r = new TResource(this, type, data, name);
        break;
    }
    r->Language = language;
    AddResource(r);

    // An image that a group already listed refers to changes that group's set of images.
    const quint16 t = r->ResourceType();
    if ((t == TCursorResource::kResourceType || t == TBitmapResource::kResourceType ||
         t == TIconResource::kResourceType) &&
        name.IsNumber && OnChangeResource) {
        if (!m_groupImagesValid) {
            m_groupImages.clear();
            m_groupImagesValid = true;
            for (TResource* candidate : std::as_const(m_resources))
                indexGroup(candidate);
        }
        QList<TResource*> groups = m_groupImages.values(quint32(t) << 16 | name.Number);
        std::reverse(groups.begin(), groups.end()); // the hash gives the latest first
        for (TResource* group : groups)
            OnChangeResource(this, group);
    }
    return r;
}

void TResourceModule::AddResource(TResource* resource) {
    if (m_resources.size() >= kMaxResourceCount) {
        delete resource;
        throw KitError(QStringLiteral("Too many resources in %1").arg(m_fileName));
    }
    m_resources.append(resource);
    if (m_groupImagesValid)
        indexGroup(resource);
    if (OnAddResource)
        OnAddResource(this, resource);
}

void TResourceModule::indexGroup(TResource* resource) {
    auto* group = dynamic_cast<TGroupResource*>(resource);
    if (!group)
        return;
    const quint32 imageType = quint32(group->ResourceType() - 11) << 16;
    QSet<int> seen;
    for (int i = 0; i < group->EntryCount(); ++i) {
        const int id = group->EntryImageId(i);
        if (!seen.contains(id)) {
            seen.insert(id);
            m_groupImages.insert(imageType | quint32(id), group);
        }
    }
}

int TResourceModule::GetUniqueResourceId() const {
    QSet<int> used;
    for (const TResource* r : m_resources)
        if (r->Name().IsNumber)
            used.insert(r->Name().Number);
    int id = 0;
    while (used.contains(id))
        ++id;
    return id;
}

} // namespace kit
