#pragma once

#include "kit/core/ResourceFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// The resources of a program file or of a compiled resource file (".RES", ".DCR") as a list of typed
// resource objects that can be changed and written back; the format itself is kit/core/ResourceFile.h.
//
// Every failure raises kit::KitError.
namespace kit {

class TResourceModule;

// One resource of a module, owned by the module's list: deleting it removes it from the list.
class TResource {
public:
    static constexpr quint16 kResourceType = 0;

    TResource(TResourceModule* module, const TResourceId& type, const QByteArray& data, const TResourceId& name);
    TResource(const TResource&) = delete;
    TResource& operator=(const TResource&) = delete;
    virtual ~TResource();

    // "Unknown resource type - %8.8x" with the type number.
    virtual QString TypeName() const;
    // A numeric name as at least three digits ("007"), a text name as it is.
    virtual QString ResourceName() const;
    // The class's type number; 0 for a resource of a type the module does not know.
    virtual quint16 ResourceType() const { return kResourceType; }

    TResourceModule* Module() const { return m_module; }
    const TResourceId& Name() const { return m_name; }
    // The type as found for a resource of an unknown type; empty (number 0) for the typed classes.
    const TResourceId& Type() const { return m_type; }
    // The type under which the resource is stored: Type() when it has one, else ResourceType().
    TResourceId StoredType() const;

    const QByteArray& Data() const { return m_data; }
    void SetData(const QByteArray& data);

    quint16 Language = 0;
    quint16 MemoryFlags = 0;
    quint32 DataVersion = 0;
    quint32 Version = 0;
    quint32 Characteristics = 0;
    bool Modified = false; // the data were replaced by a new picture and not saved yet

protected:
    // Tells the module that a group's list of images may have changed.
    void groupChanged();

    QByteArray m_data;

private:
    TResourceModule* m_module;
    TResourceId m_type;
    TResourceId m_name;
};

// A resource that can be made new and exported.
class TWriteableResource : public TResource {
public:
    using TResource::TResource;

    virtual void ExportToStream(QIODevice& stream) const = 0;
    // The file dialog filter for an export ("" when there is none).
    virtual QString FileFilter() const { return {}; }
    // Gives a new resource its default data, then adds it to the module.
    virtual void InitNew();
};

class TMenuResource : public TWriteableResource {
public:
    static constexpr quint16 kResourceType = 4;
    using TWriteableResource::TWriteableResource;
    QString TypeName() const override { return QStringLiteral("Menu"); }
    quint16 ResourceType() const override { return kResourceType; }
    void ExportToStream(QIODevice& stream) const override; // "Not yet implemented"
};

class TAcceleratorResource : public TWriteableResource {
public:
    static constexpr quint16 kResourceType = 9;
    using TWriteableResource::TWriteableResource;
    QString TypeName() const override { return QStringLiteral("Accelerator"); }
    quint16 ResourceType() const override { return kResourceType; }
    void ExportToStream(QIODevice& stream) const override; // "Not yet implemented"
};

class TRCDataResource : public TResource {
public:
    static constexpr quint16 kResourceType = 10;
    using TResource::TResource;
    QString TypeName() const override { return QStringLiteral("RC Data"); }
    quint16 ResourceType() const override { return kResourceType; }
};

// RC data named "PACKAGEINFO": flags, the required packages and the contained units.
class TPackageResource : public TRCDataResource {
public:
    struct TUnit {
        QString Name;
        quint8 Flags = 0;
    };

    // Parses the data; damaged data raise KitError.
    TPackageResource(TResourceModule* module, const TResourceId& type, const QByteArray& data, const TResourceId& name);

    quint32 Flags() const { return m_flags; }
    const QStringList& Requires() const { return m_requires; }
    const QList<TUnit>& Contains() const { return m_contains; }

private:
    quint32 m_flags = 0;
    QStringList m_requires;
    QList<TUnit> m_contains;
};

// RC data named "DESCRIPTION".
class TDescriptionResource : public TRCDataResource {
public:
    using TRCDataResource::TRCDataResource;
};

// RC data holding a stored form ("TPF0..."); kept as its bytes.
class TComponentResource : public TRCDataResource {
public:
    using TRCDataResource::TRCDataResource;
};

class TDialogResource : public TResource {
public:
    static constexpr quint16 kResourceType = 5;
    using TResource::TResource;
    QString TypeName() const override { return QStringLiteral("Dialog"); }
    quint16 ResourceType() const override { return kResourceType; }
};

class TToolbarResource : public TResource {
public:
    static constexpr quint16 kResourceType = 241;
    using TResource::TResource;
    QString TypeName() const override { return QStringLiteral("Toolbar"); }
    quint16 ResourceType() const override { return kResourceType; }
};

// A block of 16 strings, each a 16-bit length and that many UTF-16 characters. Block n holds the
// strings (n - 1) * 16 to (n - 1) * 16 + 15.
class TStringsResource : public TWriteableResource {
public:
    static constexpr quint16 kResourceType = 6;

    struct TString {
        int Id = 0;
        QString Text;
        bool operator==(const TString&) const = default;
    };

    using TWriteableResource::TWriteableResource;
    // A new, empty block; a text name raises "String resources must have numeric IDs".
    static TStringsResource* CreateNew(TResourceModule* module, const TResourceId& id);

    QString TypeName() const override { return QStringLiteral("Strings"); }
    quint16 ResourceType() const override { return kResourceType; }
    // The ID of the block's first string.
    QString ResourceName() const override;
    void InitNew() override;

    // The non-empty strings with their IDs. A block shorter than its
    // lengths say raises KitError.
    QList<TString> GetStrings() const;
    // "STRINGTABLE FIXED IMPURE", "BEGIN", four blanks + ID + tab + text per string, "END"; CR LF lines.
    void ExportToStream(QIODevice& stream) const override;
};

// A non-visual component: the resources of one file, in load order.
class TResourceModule {
public:
    using TResourceEvent = std::function<void(TResourceModule* sender, TResource* resource)>;

    TResourceModule() = default;
    TResourceModule(const TResourceModule&) = delete;
    TResourceModule& operator=(const TResourceModule&) = delete;
    ~TResourceModule();

    TResourceEvent OnAddResource;
    TResourceEvent OnChangeResource; // a group whose set of images changed
    TResourceEvent OnDeleteResource;

    const QString& FileName() const { return m_fileName; }
    // Stores a different name and loads its resources at once; the same name again does nothing.
    void SetFileName(const QString& fileName);

    // Replaces the list by the resources of FileName: a ".RES"/".DCR" file (any case) is read as a
    // compiled resource file, any other file as a program with its appended block.
    void LoadResources();
    // Writes every resource of the list back into FileName (a program: its appended block; a compiled
    // resource file: the whole file), then clears the modified flags. A failure leaves the file as it was.
    void SaveResources();

    int ResourceCount() const { return int(m_resources.size()); }
    TResource* Resources(int index) const { return m_resources.at(index); }
    // True when FileName was read as a compiled resource file; Is32Bit when that opened with the empty entry.
    bool IsResourceFile() const { return m_isResourceFile; }
    bool Is32Bit() const { return m_is32Bit; }

    // Makes the resource of the class the type asks for, adds it and returns it.
    TResource* CreateResource(const TResourceId& type, const TResourceId& name, quint16 language,
                              const QByteArray& data);
    // Appends the resource (the module owns it from now) and raises OnAddResource.
    void AddResource(TResource* resource);
    // The smallest number from 0 up that no resource uses as its numeric name.
    int GetUniqueResourceId() const;

private:
    friend class TResource;
    void removeResource(TResource* resource);
    void clear();
    void indexGroup(TResource* resource);

    // Which groups list which image: (image type << 16 | image ID) -> group, in list order. Kept as
    // groups are added, so that loading many images and groups stays linear; rebuilt after a group
    // changed or left.
    QMultiHash<quint32, TResource*> m_groupImages;
    bool m_groupImagesValid = true;

    QString m_fileName;
    QList<TResource*> m_resources;
    bool m_isResourceFile = false;
    bool m_is32Bit = false;
    bool m_destroying = false;
};

} // namespace kit
