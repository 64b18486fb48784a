/*
 * Holds the stored description of where playlists come from and turns it into playlists. The
 * settings object guards its fields with the read and update helpers of its base, while the
 * manager works on a clone and so sees no later changes. For a slot, the manager asks the external
 * importer if one is named, otherwise it derives a file name and hands it to a file importer. Both
 * kinds of importer are created through the factory by class ID, configured once from the clone
 * and then cached, which relies on the clone staying unchanged.
 */
#include "Playlist/Importers/PlaylistImportSettings.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    // Qt looks the text up in the one context "Kestrova" and returns iText itself when it finds no
    // translation.
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

void RegisterPlaylistStorageEnumerations()
{
    // The initialiser of a function-local static runs once, even when several threads construct
    // settings at the same time. The value itself carries no information.
    static const bool registered = [] {
        // Skips an enumeration that already has a table, so a registration made elsewhere stays in
        // force. With the prefix cut off, smTitle is stored as "Title".
        if (!FindEnumTable(EnumTypeInfo<TPlaylistSplitMode>()))
            RegisterEnum<TPlaylistSplitMode>(QStringLiteral("sm"));
        if (!FindEnumTable(EnumTypeInfo<TPlaylistImportStyle>()))
            RegisterEnum<TPlaylistImportStyle>(QStringLiteral("is"));
        return true;
    }();
    Q_UNUSED(registered);
}

// Ties each field to the name it is stored under and to the text of its default. Enum defaults are
// keys without their prefix: "Day" stands for isDay and "None" for smNone, matching the initial
// values in the class. Renaming a key cuts off the values already stored under it.
KV_DEFINE_CLASS(TPlaylistImportSettings, [](TClassInfoBuilder<TPlaylistImportSettings>& b) {
    b.Implements<IPlaylistImportSettings>();
    b.Field("fExtSource", &TPlaylistImportSettings::fExtSource,
            PersistentStringAttribute(QStringLiteral("ExtSource"), QString()));
    b.Field("fExtConfig", &TPlaylistImportSettings::fExtConfig,
            PersistentStringsMapAttribute(QStringLiteral("ExtConfig"), QStringLiteral("Item"), QStringLiteral("Name"),
                                          QStringLiteral("Value"), false));
    b.Field("fImportStyle", &TPlaylistImportSettings::fImportStyle,
            PersistentEnumAttribute(QStringLiteral("ImportStyle"), QStringLiteral("Day")));
    b.Field("fHourSplitMode", &TPlaylistImportSettings::fHourSplitMode,
            PersistentEnumAttribute(QStringLiteral("HourSplitMode"), QStringLiteral("None")));
    b.Field("fHourSplitParameter", &TPlaylistImportSettings::fHourSplitParameter,
            PersistentStringAttribute(QStringLiteral("HourSplitParameter"), QString()));
    b.Field("fBlockSplitMode", &TPlaylistImportSettings::fBlockSplitMode,
            PersistentEnumAttribute(QStringLiteral("BlockSplitMode"), QStringLiteral("None")));
    b.Field("fBlockSplitParameter", &TPlaylistImportSettings::fBlockSplitParameter,
            PersistentStringAttribute(QStringLiteral("BlockSplitParameter"), QString()));
    b.Field("fFileFormat", &TPlaylistImportSettings::fFileFormat,
            PersistentStringAttribute(QStringLiteral("FileFormat"), QString()));
    b.Field("fSourceFolder", &TPlaylistImportSettings::fSourceFolder,
            PersistentStringAttribute(QStringLiteral("SourceFolder"), QString()));
    b.Field("fFilenameFormat", &TPlaylistImportSettings::fFilenameFormat,
            PersistentStringAttribute(QStringLiteral("FilenameFormat"), QString()));
    b.Field("fFileImportTasks", &TPlaylistImportSettings::fFileImportTasks,
            PersistentEnumSetAttribute(QStringLiteral("FileImportTasks"), QString(), QStringLiteral("All")));
    // "None" is no key of the item types, so the type stays unknown unless set.
    b.Field("fDefaultItemType", &TPlaylistImportSettings::fDefaultItemType,
            PersistentEnumAttribute(QStringLiteral("DefaultItemType"), QStringLiteral("None")));
    b.Field("fAudioFileFolder", &TPlaylistImportSettings::fAudioFileFolder,
            PersistentStringAttribute(QStringLiteral("AudioFileFolder"), QString()));
    b.Field("fAudioFileExtension", &TPlaylistImportSettings::fAudioFileExtension,
            PersistentStringAttribute(QStringLiteral("AudioFileExtension"), QString()));
})

TPlaylistImportSettings::TPlaylistImportSettings(IInstanceData* iInstance)
    : TBaseConfigObject(iInstance)
    , fExtConfig(MakeRef<TConfigStringList>())
{
    // The style and split mode fields are stored by key, so their tables have to exist before such
    // an object is loaded or saved.
    RegisterPlaylistStorageEnumerations();
}

TPlaylistImportSettings::~TPlaylistImportSettings() = default;

// Copies inside the read lock because fExtConfig is a live list: handing out the reference itself
// would let a caller read or change it outside the lock and without MarkChanged.
TRef<IConfigValues> TPlaylistImportSettings::GetExtConfig() const
{
    return RunInRead([&] {
        const TRef<IConfigValues> copy = MakeRef<TConfigStringList>();
        copy->Assign(fExtConfig.Get());
        return copy;
    });
}

void TPlaylistImportSettings::SetExtConfig(const IConfigValues* iValue)
{
    RunInUpdate([&] {
        // Null empties the list instead of dropping it, so GetExtConfig can copy from fExtConfig
        // without a null check.
        if (iValue)
            fExtConfig->Assign(iValue);
        else
            fExtConfig->Clear();
        MarkChanged(cAllChanges);
    });
}

QString TPlaylistImportSettings::GetSummary() const
{
    const QString folder = GetSourceFolder();
    return folder.isEmpty() ? Tr("not configured") : folder;
}

// ---- TPlaylistImportManager ----

TPlaylistImportManager::TPlaylistImportManager(IInstanceData* iInstance, IItemLookup* iItemLookup,
                                               IPlaylistImportSettings* iSettings)
    : fInstance(iInstance)
    , fSettings(QueryForced<IPlaylistImportSettings>(iSettings->Clone()))
    , fItemLookup(iItemLookup)
{
}

TPlaylistImportManager::~TPlaylistImportManager() = default;

// The region is narrowed to eight bits, so it has to lie between 0 and 255. GetPlaylist uses the
// result as the key of the importer cache, so slots that format to the same name share one
// importer.
QString TPlaylistImportManager::SourceFilename(int iBlock, int iRegion, TDateTime iSlot) const
{
    return FormatImportFileName(fInstance, fSettings->GetSourceFolder(), fSettings->GetFilenameFormat(),
                                static_cast<quint8>(iRegion), iBlock, iSlot);
}

TRef<IPlaylistImporter> TPlaylistImportManager::ImporterFor(const QString& iFilename)
{
    // QHash returns a default-constructed, null reference for a missing key, which counts as not
    // cached.
    if (const TRef<IPlaylistImporter> cached = fImporterCache.value(iFilename))
        return cached;
    // The file format setting is itself the class ID of the importer to create.
    const TRef<IPlaylistImporter> importer = QueryForced<IPlaylistImporter>(
        fInstance->GetFactory()->CreateObjectByClassID(IPlaylistImporter::InterfaceID(), fSettings->GetFileFormat()));
    importer->SetItemLookup(fItemLookup.Get());
    importer->SetFileImportTasks(fSettings->GetFileImportTasks());
    importer->SetDefaultItemType(fSettings->GetDefaultItemType());
    importer->SetHourSplitMode(fSettings->GetHourSplitMode());
    importer->SetHourSplitParameter(fSettings->GetHourSplitParameter());
    importer->SetBlockSplitMode(fSettings->GetBlockSplitMode());
    importer->SetBlockSplitParameter(fSettings->GetBlockSplitParameter());
    importer->SetAudioFileFolder(fSettings->GetAudioFileFolder());
    importer->SetAudioFileExtension(fSettings->GetAudioFileExtension());
    // The importer enters the cache only after all setters have run, so an exception on the way
    // leaves no half-configured entry and the next call starts afresh.
    fImporterCache.insert(iFilename, importer);
    return importer;
}

TRef<IPlaylist> TPlaylistImportManager::GetPlaylist(int iBlock, int iRegion, TDateTime iSlot)
{
    const QString extSource = fSettings->GetExtSource();
    // An external source takes precedence: the folder, name pattern, import style and split modes
    // then play no part.
    if (!extSource.isEmpty()) {
        TRef<IExtPlaylistImporter> importer = fExtImporterCache.value(extSource);
        if (!importer) {
            importer = QueryForced<IExtPlaylistImporter>(
                fInstance->GetFactory()->CreateObjectByClassID(IExtPlaylistImporter::InterfaceID(), extSource));
            // The configuration is handed over once, at creation, which is enough because
            // fSettings is the manager's own clone.
            importer->SetConfig(fSettings->GetExtConfig().Get());
            fExtImporterCache.insert(extSource, importer);
        }
        return importer->GetPlaylist(iSlot, iBlock, iRegion, fItemLookup.Get(), fSettings->GetFileImportTasks());
    }
    const QString filename = SourceFilename(iBlock, iRegion, iSlot);
    const TRef<IPlaylistImporter> importer = ImporterFor(filename);
    // What is requested depends on what one file holds. For 14:00 and block 2, a day file is asked
    // for hour 14 and block 2, an hour file for block 2 with -1 in place of the hour, and a block
    // file is loaded whole.
    switch (fSettings->GetImportStyle()) {
    case isHour:
        return importer->LoadPlaylistBlock(filename, -1, iBlock, nullptr);
    case isBlock:
        return importer->LoadPlaylist(filename, nullptr);
    case isDay:
    // A value outside the enumeration is treated like a day file.
    default:
        return importer->LoadPlaylistBlock(filename, iSlot.Decode().Hour, iBlock, nullptr);
    }
}
