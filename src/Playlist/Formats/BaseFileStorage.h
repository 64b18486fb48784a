#pragma once

// The playlist file formats as program objects: the class attributes that
// describe a format (extensions, its writer, the parts it can read itself),
// the class configuration and the factory's view of such a class, the
// storage object with its warnings, and the exporter base.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QString>
#include <QStringList>

class IFactory;
class IStrings;

// Raised by a line parser for a line that carries no playlist entry.
KV_DECLARE_EXCEPTION(EInvalidLine, Exception)

// One file extension without the dot; repeatable.
class SupportsExtensionAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// On an importer: the exporter class that writes the same format back.
class HasExporterAttribute : public TSingleAttribute<TClass>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// The importer reads one hour (one block) of a file by itself.
class SupportsHourFilterAttribute : public TCustomAttribute
{
public:
    SupportsHourFilterAttribute() = default;
};

class SupportsBlockFilterAttribute : public TCustomAttribute
{
public:
    SupportsBlockFilterAttribute() = default;
};

class TBaseFileStorageClassConfig : public TUpdateObjectClassConfig
{
    KV_CLASS(TBaseFileStorageClassConfig, TUpdateObjectClassConfig)

public:
    explicit TBaseFileStorageClassConfig(TClass iClass);

    // Lower case, in declaration order (ancestors' first).
    const QStringList& SupportedExtensions() const { return fSupportedExtensions; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QStringList fSupportedExtensions;
};

// What the factory hands out for a storage class.
class TBaseFileStorageAdapter : public TInstanceObjectFactoryClassAdapter, public virtual IFileStorageClass
{
    KV_CLASS(TBaseFileStorageAdapter, TInstanceObjectFactoryClassAdapter)

public:
    explicit TBaseFileStorageAdapter(const TDefaultClassConfig& iClassConfig);

    TRef<IStrings> GetExtensions() const override;
    bool SupportsExtension(const QString& iExtension) const override;
    TRef<IStrings> GetFileFilter() const override;
    QString GetDefaultExtension() const override;

protected:
    ~TBaseFileStorageAdapter() override;

private:
    const QStringList& Extensions() const;
};

class TBaseFileStorage : public TUpdateObject, public virtual IFileStorage
{
    KV_CLASS(TBaseFileStorage, TUpdateObject)

public:
    explicit TBaseFileStorage(IInstanceData* iInstance);

    TRef<IStrings> GetWarnings() const override;

protected:
    ~TBaseFileStorage() override;

    void AddWarning(const QString& iMessage);
    IFactory& Factory() const;

private:
    TRef<IStrings> fWarnings;
};

class TBasePlaylistExporter : public TBaseFileStorage, public virtual IPlaylistExporter
{
    KV_CLASS(TBasePlaylistExporter, TBaseFileStorage)

public:
    using TBaseFileStorage::TBaseFileStorage;

protected:
    ~TBasePlaylistExporter() override = default;
};

// The class attribute A on iClass or an ancestor.
template <class A>
bool ClassOrAncestorHas(TClass iClass)
{
    for (TClass level = iClass; level; level = level->Parent()) {
        if (level->FindAttribute<A>())
            return true;
    }
    return false;
}

// A do-nothing indicator in place of a null one.
TRef<IProgressIndicator> ProgressOrDummy(IProgressIndicator* iProgress);
