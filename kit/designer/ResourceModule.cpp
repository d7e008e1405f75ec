/*
 * Loads the resources of a resource file or a program into typed objects, keeps them in a list and
 * writes them back. Loading reads raw entries, and CreateResource picks a class for each from its
 * type, its name and sometimes its first bytes. The module owns the listed objects, and their
 * destructors take them off the list again. It also keeps an index from image type and ID to the
 * groups that list the image; this is built when first needed, and changes to groups mark it
 * stale. Handlers are told of additions, removals and changes while these run.
 */
#include "kit/designer/ResourceModule.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/ResourceGraphics.h"
#include "kit/designer/ResourceMessages.h"
#include "kit/designer/ResourceVersion.h"
#include "platform/ByteReader.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace kit {

namespace {

using platform::ByteReader;

// The order in which the system lists the types and names of a program's resources: texts (without
// case) before numbers, numbers ascending.
bool enumerationLess(const TResourceId& a, const TResourceId& b) {
    // Text sorts before numbers, so "ZOOM" comes before 1, and 2 comes before 10 because numbers
    // compare by value.
    if (a.IsNumber != b.IsNumber)
        return !a.IsNumber;
    if (a.IsNumber)
        return a.Number < b.Number;
    return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
}

// Has to agree with enumerationLess: ids equal here are those that neither sorts before the other,
// which puts duplicates side by side after sorting.
bool sameId(const TResourceId& a, const TResourceId& b) {
    if (a.IsNumber != b.IsNumber)
        return false;
    return a.IsNumber ? a.Number == b.Number : a.Text.compare(b.Text, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- TResource ----

TResource::TResource(TResourceModule* module, const TResourceId& type, const QByteArray& data, const TResourceId& name)
    : m_data(data), m_module(module), m_type(type), m_name(name) {}

// Deleting a resource directly is enough to unlist it. One that was not added yet, or whose
// derived constructor threw, passes through here as well, and removeResource then finds nothing to
// remove.
TResource::~TResource() {
    if (m_module)
        m_module->removeResource(this);
}

QString TResource::TypeName() const {
    return QString::asprintf("Unknown resource type - %8.8x", unsigned(ResourceType()));
}

QString TResource::ResourceName() const {
    // Pads numbers to three digits: 7 becomes "007", while 1234 stays as it is.
    return m_name.IsNumber ? QString::asprintf("%03d", int(m_name.Number)) : m_name.Text;
}

void TResource::SetData(const QByteArray& data) {
    m_data = data;
    groupChanged();
}

// The index is built from group entries, so a change of data matters just for groups. It is merely
// marked stale here; CreateResource rebuilds it when it next needs it.
void TResource::groupChanged() {
    if (m_module && dynamic_cast<const TGroupResource*>(this))
        m_module->m_groupImagesValid = false;
}

TResourceId TResource::StoredType() const {
    // A numeric type of 0 means that the class itself decides. Other types, text ones included,
    // are returned as they were stored.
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
    // The layout read here is 4 bytes of flags, a counted list of required packages and a counted
    // list of units. The three readers below share pos and check the bounds before moving it, and
    // running past the end throws out of the constructor, so CreateResource fails too.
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
        // A name has to end in a zero byte within the data; pos then moves past that byte to the
        // next item.
        const qint64 end = data.indexOf('\0', pos);
        if (end < 0)
            fail();
        const QString s = platform::text::decode(QByteArrayView(data.constData() + pos, end - pos));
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
    // The new block is not in the module yet; InitNew gives it data and adds it.
    return new TStringsResource(module, TResourceId(), QByteArray(), id);
}

QString TStringsResource::ResourceName() const {
    if (!Name().IsNumber)
        return Name().Text;
    // Shows the ID of the block's first string: blocks hold 16 strings and are numbered from 1, so
    // block 7 is shown as 96.
    return QString::number((int(Name().Number) - 1) * 16);
}

void TStringsResource::InitNew() {
    // Sixteen 2-byte lengths of 0, which GetStrings reads as sixteen empty strings.
    m_data = QByteArray(32, '\0');
    TWriteableResource::InitNew();
}

QList<TStringsResource::TString> TStringsResource::GetStrings() const {
    QList<TString> strings;
    // A string's ID follows from its place: in block 7 the first is (7 - 1) * 16 = 96, so the
    // string at i = 3 has ID 99. A block named by text counts from 0.
    const int first = Name().IsNumber ? (int(Name().Number) - 1) * 16 : 0;
    const qint64 size = m_data.size();
    qint64 pos = 0;
    // Data that end early between two strings are accepted, and the remaining strings count as
    // empty. An end inside a length or inside a text throws.
    for (int i = 0; i < 16 && pos < size; ++i) {
        if (pos + 2 > size)
            throw KitError(QStringLiteral("Invalid string resource %1").arg(ResourceName()));
        const qint64 length = ByteReader(m_data).u16At(pos);
        pos += 2;
        // The length counts UTF-16 units of two bytes, so a length of 5 needs 10 more bytes.
        if (length * 2 > size - pos)
            throw KitError(QStringLiteral("Invalid string resource %1").arg(ResourceName()));
        // Empty strings are left out of the result but still use up their place, so the IDs of
        // later ones stay right.
        if (length > 0) {
            const QString text =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(m_data.constData() + pos), length);
            strings.append({first + i, text});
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
    const QByteArray bytes = platform::text::encode(text);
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
    // Set before clear so that OnDeleteResource is not called for a module that is itself going
    // away. When LoadResources clears the list, the handler is called.
    m_destroying = true;
    clear();
}

void TResourceModule::clear() {
    while (!m_resources.isEmpty())
        delete m_resources.last(); // its destructor takes it off the list
}

void TResourceModule::removeResource(TResource* resource) {
    // Searches from the end because clear deletes the last resource first, which makes each of
    // those lookups short.
    const qsizetype index = m_resources.lastIndexOf(resource);
    if (index < 0)
        return;
    m_resources.removeAt(index);
    // Called from the resource's destructor, where its class is no longer known: any removal may
    // have been a group's.
    m_groupImagesValid = false;
    m_groupImages.clear();
    // The resource is already in its base destructor, so a handler that calls a virtual method on
    // it gets TResource's version, not that of the former class.
    if (!m_destroying && OnDeleteResource)
        OnDeleteResource(this, resource);
}

void TResourceModule::SetFileName(const QString& fileName) {
    // Setting the same name again does not reread the file; LoadResources does that.
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    LoadResources();
}

void TResourceModule::LoadResources() {
    clear();
    const QString suffix = QFileInfo(m_fileName).suffix().toUpper();
    // The suffix alone decides between the two formats, whatever its case, and SaveResources later
    // uses the same choice.
    m_isResourceFile = suffix == QLatin1String("RES") || suffix == QLatin1String("DCR");
    m_is32Bit = false;
    if (m_isResourceFile) {
        for (const TResEntry& e : ReadResFile(ReadResourceFileBytes(m_fileName), m_fileName, &m_is32Bit)) {
            // CreateResource has already called the handlers when the four fields below are filled
            // in, so OnAddResource sees their defaults. The resource must still exist when the
            // handlers return.
            TResource* r = CreateResource(e.Type, e.Name, e.Language, e.Data);
            r->MemoryFlags = e.MemoryFlags;
            r->DataVersion = e.DataVersion;
            r->Version = e.Version;
            r->Characteristics = e.Characteristics;
        }
        return;
    }
    QList<TResEntry> entries = ReadResFile(ReadProgramResourceBlock(m_fileName), m_fileName);
    // Sorting brings the languages of one resource together, and a stable sort keeps them in the
    // order of the block, so the first one there is the one kept.
    std::stable_sort(entries.begin(), entries.end(), [](const TResEntry& a, const TResEntry& b) {
        if (!sameId(a.Type, b.Type))
            return enumerationLess(a.Type, b.Type);
        return enumerationLess(a.Name, b.Name);
    });
    // A program's table holds one resource per type and name as the system lists them; another
    // language of the same one is not listed.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TResEntry& e = entries.at(i);
        // Comparing with the entry just before is enough even if that one was skipped: of three
        // languages in a row, the second matches the first and the third matches the second.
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
        // StoredType replaces the placeholder 0 with the type of the class, so the entry gets a
        // real type.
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
        // The new contents take the file's place at commit, so an error before that leaves the old
        // file as it was.
        platform::SaveFile out(m_fileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(block) != block.size() || !out.commit())
            throw KitError(QStringLiteral("%1: %2").arg(m_fileName, out.errorString()));
    } else {
        WriteProgramResourceBlock(m_fileName, entries.isEmpty() ? QByteArray() : block);
    }
    // Reached after a successful write; an exception above leaves the Modified marks in place.
    for (TResource* r : std::as_const(m_resources))
        r->Modified = false;
}

TResource* TResourceModule::CreateResource(const TResourceId& type, const TResourceId& name, quint16 language,
                                           const QByteArray& data) {
    TResource* r = nullptr;
    const TResourceId none;
    // A text type is mapped to 0xFFFF and so falls to the default case, where a plain TResource
    // keeps the type it was given.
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
        // Raw data are told apart by name first and by content second, so an entry named
        // PACKAGEINFO is parsed as package information even if it starts with "TPF0". That
        // signature by itself is not enough; at least one byte must follow it.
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
    // Set before the resource is added, so that OnAddResource handlers already see the language.
    r->Language = language;
    AddResource(r);

    // An image that a group already listed refers to changes that group's set of images.
    const quint16 t = r->ResourceType();
    if ((t == TCursorResource::kResourceType || t == TBitmapResource::kResourceType ||
         t == TIconResource::kResourceType) &&
        name.IsNumber && OnChangeResource) {
        // The index is built here and not during loading, so a module without an OnChangeResource
        // handler does not pay for it. The new resource is already listed at this point.
        if (!m_groupImagesValid) {
            m_groupImages.clear();
            m_groupImagesValid = true;
            for (TResource* candidate : std::as_const(m_resources))
                indexGroup(candidate);
        }
        // The key has the image type in its upper half and the ID in its lower: icon 5 gives 3 *
        // 65536 + 5 = 196613. The groups are copied into a list of their own, so a handler that
        // makes the index change does not disturb the loop.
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
    // From here on the module owns the resource and clear will delete it.
    m_resources.append(resource);
    // A valid index is extended at once; a stale one can wait, since its rebuild goes through the
    // whole list. Both happen before the handler runs.
    if (m_groupImagesValid)
        indexGroup(resource);
    if (OnAddResource)
        OnAddResource(this, resource);
}

void TResourceModule::indexGroup(TResource* resource) {
    auto* group = dynamic_cast<TGroupResource*>(resource);
    if (!group)
        return;
    // Subtracting 11 turns the group's type into its images' type, 12 into 1 and 14 into 3, which
    // matches the key that CreateResource looks up.
    const quint32 imageType = quint32(group->ResourceType() - 11) << 16;
    QSet<int> seen;
    for (int i = 0; i < group->EntryCount(); ++i) {
        const int id = group->EntryImageId(i);
        // A group that lists the same image twice is entered once, so one new image causes one
        // notification for it.
        if (!seen.contains(id)) {
            seen.insert(id);
            m_groupImages.insert(imageType | quint32(id), group);
        }
    }
}

// Finds the lowest number that no resource of any type uses as its name: with 0, 1 and 3 taken it
// returns 2. Text names are ignored. The number is not reserved, so a second call before the new
// resource is added returns the same one.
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
