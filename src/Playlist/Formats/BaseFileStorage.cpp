/*
 * Gives every playlist file format its description and its common storage behaviour. The class
 * configuration gathers the extensions from a format's attributes, the adapter answers questions
 * about them from that configuration without needing a storage object, and the storage object
 * collects the warnings of its own work. The attributes on TBaseFileStorage tie the three
 * together.
 */
#include "Playlist/Formats/BaseFileStorage.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TBaseFileStorageClassConfig, [](TClassInfoBuilder<TBaseFileStorageClassConfig>&) {})

TBaseFileStorageClassConfig::TBaseFileStorageClassConfig(TClass iClass)
    : TUpdateObjectClassConfig(iClass)
{
}

void TBaseFileStorageClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    // Extensions are kept in lower case because SupportsExtension lowers only the text it is asked
    // about: "M3U" finds an entry declared as "M3u".
    TInherited::HandleAttribute(iAttribute);
    if (const auto* extension = AttributeAs<SupportsExtensionAttribute>(iAttribute))
        fSupportedExtensions.append(extension->Value().toLower());
}

// ---- TBaseFileStorageAdapter ----

KV_DEFINE_CLASS(TBaseFileStorageAdapter, [](TClassInfoBuilder<TBaseFileStorageAdapter>&) {})

TBaseFileStorageAdapter::TBaseFileStorageAdapter(const TDefaultClassConfig& iClassConfig)
    : TInstanceObjectFactoryClassAdapter(iClassConfig)
{
}

TBaseFileStorageAdapter::~TBaseFileStorageAdapter() = default;

const QStringList& TBaseFileStorageAdapter::Extensions() const
{
    // Static, because a reference is returned and must outlive the call when the configuration is
    // of another type.
    static const QStringList cNone;
    const auto* config = dynamic_cast<const TBaseFileStorageClassConfig*>(&ClassConfig());
    return config ? config->SupportedExtensions() : cNone;
}

TRef<IStrings> TBaseFileStorageAdapter::GetExtensions() const
{
    return MakeRef<TStringsAdapter>(Extensions());
}

bool TBaseFileStorageAdapter::SupportsExtension(const QString& iExtension) const
{
    return Extensions().contains(iExtension.toLower());
}

TRef<IStrings> TBaseFileStorageAdapter::GetFileFilter() const
{
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    // One "description (*.ext)=*.ext" entry per extension. Both values go into a single arg call,
    // so a percent sequence inside the class description is not replaced in turn.
    for (const QString& extension : Extensions())
        result->Add(QStringLiteral("%1 (*.%2)=*.%2").arg(GetClassDescription(), extension));
    return result;
}

QString TBaseFileStorageAdapter::GetDefaultExtension() const
{
    // An empty string when the class declares no extension; otherwise the first one in the
    // configuration's order.
    return Extensions().value(0);
}

// ---- TBaseFileStorage ----

KV_DEFINE_CLASS(TBaseFileStorage, [](TClassInfoBuilder<TBaseFileStorage>& b) {
    b.Implements<IFileStorage>();
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseFileStorageClassConfig>()));
    b.Attribute(FactoryClassAdapterClassAttribute(ClassOf<TBaseFileStorageAdapter>()));
})

TBaseFileStorage::TBaseFileStorage(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
    , fWarnings(iInstance->GetFactory()->CreateStrings())
{
}

TBaseFileStorage::~TBaseFileStorage() = default;

TRef<IStrings> TBaseFileStorage::GetWarnings() const
{
    // Callers get a snapshot: warnings added later do not appear in it, and changing it leaves
    // fWarnings as it is.
    const TRef<IStrings> copy = MakeRef<TStringsAdapter>();
    copy->Assign(fWarnings.Get());
    return copy;
}

IFactory& TBaseFileStorage::Factory() const
{
    return *Instance()->GetFactory();
}

void TBaseFileStorage::AddWarning(const QString& iMessage)
{
    fWarnings->Add(iMessage);
}

KV_DEFINE_CLASS(TBasePlaylistExporter, [](TClassInfoBuilder<TBasePlaylistExporter>& b) {
    b.Implements<IPlaylistExporter>();
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Playlist file export filter")));
})

TRef<IProgressIndicator> ProgressOrDummy(IProgressIndicator* iProgress)
{
    // Either way the caller holds a reference and can report progress without a null check.
    if (iProgress)
        return TRef<IProgressIndicator>(iProgress);
    return MakeRef<TDummyProgressIndicator>();
}
