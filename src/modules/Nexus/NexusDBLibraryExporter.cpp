/*
 * Exports library items to one Nexus connection in two stages: SetupInteractive stores the chosen
 * connection's URL and station ID in the settings, and ExportItems later finds the connection
 * again by them. The export first loads the songs that already carry an ID into a hash, then walks
 * the items and skips, updates or imports each one by whether its database ID is in that hash. The
 * concrete classes share this code and differ in fUpdateItems, which decides between skipping and
 * updating a known song.
 */
#include "modules/Nexus/NexusDBLibraryExporter.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/Nexus/NexusBackend.h"
#include "modules/Nexus/NexusConnectionChooser.h"

#include <QCoreApplication>
#include <QHash>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A sub-step of the running progress; none without a progress display.
TRef<IProgressIndicatorAccess> SubStep(IProgressIndicatorAccess* iParent, const QString& iTitle)
{
    // The null result can be passed on as the parent of further sub-steps, so callers nest steps
    // without a check of their own.
    if (!iParent)
        return {};
    const TRef<IProgressIndicator> indicator = iParent->CreateProgressIndicator(iTitle, true, acNever);
    return indicator ? indicator->StartProgress() : TRef<IProgressIndicatorAccess>();
}

} // namespace

KV_DEFINE_CLASS(TBaseNexusDBLibraryExporter, [](TClassInfoBuilder<TBaseNexusDBLibraryExporter>& b) {
    b.Implements<IDBLibrarySettingsExporter>();
    b.Attribute(FactoryClassGUIDAttribute(IDBLibrarySettingsExporter::InterfaceID()));
})

KV_DEFINE_CLASS(TNexusNewDBLibraryExporter, [](TClassInfoBuilder<TNexusNewDBLibraryExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusNew")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Nexus (new items only)")));
})

KV_DEFINE_CLASS(TNexusAllDBLibraryExporter, [](TClassInfoBuilder<TNexusAllDBLibraryExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusAll")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Nexus (new items and updates)")));
})

TBaseNexusDBLibraryExporter::TBaseNexusDBLibraryExporter(IInstanceData* iInstance) : TUpdateObject(iInstance)
{
    // Without the module fBackends stays empty and the constructor still succeeds; the failure
    // comes later, from SetupInteractive or FindConnection.
    IModuleList* modules = iInstance->GetModules();
    const TRef<INexusModule> module = modules ? modules->Find<INexusModule>(false) : TRef<INexusModule>();
    if (!module)
        return;
    const TRef<INexusBackendSettingsList> list = module->GetBackends();
    for (int i = 0; i < list->GetCount(); ++i) {
        const TRef<INexusBackendSettings> settings = list->GetItem(i);
        if (settings->GetEnabled())
            fBackends.append(settings);
    }
}

TBaseNexusDBLibraryExporter::~TBaseNexusDBLibraryExporter() = default;
TNexusNewDBLibraryExporter::~TNexusNewDBLibraryExporter() = default;

TNexusAllDBLibraryExporter::TNexusAllDBLibraryExporter(IInstanceData* iInstance)
    : TBaseNexusDBLibraryExporter(iInstance)
{
    fUpdateItems = true;
}

TNexusAllDBLibraryExporter::~TNexusAllDBLibraryExporter() = default;

bool TBaseNexusDBLibraryExporter::SetupInteractive(IStrings* iSettings)
{
    if (fBackends.isEmpty())
        throw EMessage(Tr("There are no Nexus backends configured."));
    // A single enabled connection is taken without asking, since chosen starts at 0. With several,
    // the one the settings already name is preselected; initial stays -1 when none matches.
    int chosen = 0;
    if (fBackends.size() > 1) {
        const QString url = iSettings->GetValue(cURLKey);
        const QString station = iSettings->GetValue(cStationKey);
        QStringList captions;
        int initial = -1;
        for (int i = 0; i < fBackends.size(); ++i) {
            captions.append(NexusConnectionChoiceCaption(fBackends[i].Get()));
            if (initial < 0 && fBackends[i]->GetURL() == url && NexusStationIDOf(fBackends[i].Get()) == station)
                initial = i;
        }
        // Cancel and a row outside the list both return before SetValue, so the earlier settings
        // stay as they were.
        if (!ChooseNexusConnection(Tr("Select Nexus API"), captions, initial, chosen) || chosen < 0
            || chosen >= fBackends.size())
            return false;
    }
    iSettings->SetValue(cURLKey, fBackends[chosen]->GetURL());
    iSettings->SetValue(cStationKey, NexusStationIDOf(fBackends[chosen].Get()));
    return true;
}

TRef<INexusBackendSettings> TBaseNexusDBLibraryExporter::FindConnection(const QString& iURL,
                                                                        const QString& iStationID) const
{
    for (const TRef<INexusBackendSettings>& settings : fBackends)
        if (settings->GetURL() == iURL && NexusStationIDOf(settings.Get()) == iStationID)
            return settings;
    // RaiseUnknownNexusAPI never returns, so no path leaves the method without a connection. The
    // comparison above is exact: a URL that differs only by a trailing slash does not match.
    RaiseUnknownNexusAPI(iURL, iStationID);
}

void TBaseNexusDBLibraryExporter::ExportItemsByID(IDBAccess* iDatabase, IStrings* iItemIDs,
                                                  IProgressIndicator* iProgress, IStrings* iSettings)
{
    const TRef<IPersistentArray> items = iDatabase->GetPlaylistItemDataMulti(iItemIDs, false, nullptr);
    ExportItems(iDatabase, items.Get(), iProgress, iSettings);
}

void TBaseNexusDBLibraryExporter::ExportItems(IDBAccess* iDatabase, IPersistentArray* iItems,
                                              IProgressIndicator* iProgress, IStrings* iSettings)
{
    const TRef<IProgressIndicatorAccess> progress = iProgress ? iProgress->StartProgress()
                                                              : TRef<IProgressIndicatorAccess>();
    const TRef<INexusBackendSettings> connection =
        FindConnection(iSettings->GetValue(cURLKey), iSettings->GetValue(cStationKey));
    // The Master station is used when it has an ID, otherwise the Default one. The settings name
    // the connection by its Default station ID in both cases.
    const TNexusStationType stationType =
        connection->GetStationConfig(nstMaster).ID.isEmpty() ? nstDefault : nstMaster;
    const int idField = connection->GetStationConfig(stationType).FixedFields[nffID];
    // Field number 0 means that the ID field is not mapped. Known songs could not be recognized
    // then, so the export stops before it sends a song.
    if (idField == 0)
        throw EMessage(QStringLiteral("ID field is not configured"));
    TNexusBackend backend(Instance(), connection.Get());

    QHash<QString, TSong> existing;
    {
        const TRef<IProgressIndicatorAccess> step = SubStep(progress.Get(), Tr("Retrieving existing songs..."));
        // Songs with a blank ID field cannot match an item, so the filter leaves them out.
        // Requesting the ID field alone is enough, as Data is replaced before a song is saved.
        const QList<TSong> songs = backend.QuerySongs(
            [idField](ISXMLNode* iQuery) {
                const TRef<ISXMLNode> filter = iQuery->AddChild(QStringLiteral("filters"), QString())
                                                   ->AddChild(QStringLiteral("filter"), QString());
                filter->SetAttribute(QStringLiteral("type"), QStringLiteral("fieldId"));
                filter->SetAttribute(QStringLiteral("target"), QString::number(idField));
                filter->SetAttribute(QStringLiteral("operator"), QStringLiteral("notblank"));
            },
            stationType, false, TNexusFixedFields{nffID});
        // A later song with the same ID replaces an earlier one.
        for (const TSong& song : songs)
            existing.insert(song.Data.Fixed(nffID), song);
    }

    const TRef<IProgressIndicatorAccess> step = SubStep(progress.Get(), Tr("Synchronize Library"));
    for (int i = 0; i < iItems->GetCount(); ++i) {
        const TRef<IPersistentObject> data = iItems->GetItem(i)->AsObject();
        const QString databaseID = data->FindString(QStringLiteral("DatabaseID"), QString());
        if (databaseID.isEmpty())
            throw EAssertionFailed(QStringLiteral("Exported item without database ID"));
        const auto found = existing.constFind(databaseID);
        const bool known = found != existing.constEnd();
        // The skip comes before the item is deserialized and converted. With A1 on the server and
        // the items A1 and A2, NexusNew imports only A2, while NexusAll updates A1 and imports A2.
        if (known && !fUpdateItems)
            continue;
        const TRef<IPlaylistItem> item = iDatabase->DeserializePlaylistItem(data.Get());
        TSongData songData = backend.PlaylistItemToSongData(item.Get());
        // Set after the conversion, so it overrides whatever the conversion put there. The next
        // export recognizes the song by this value; without it the item would be imported again.
        songData.FixedFieldValues[nffID] = databaseID;
        const TRef<IProgressIndicatorAccess> itemStep = SubStep(step.Get(), item->GetSummary());
        if (known) {
            // The copy keeps the song's identity on the server, such as its SongID; only Data is
            // exchanged.
            TSong song = found.value();
            song.Data = songData;
            backend.SaveSong(song, TNexusFixedFields::FromMask(TNexusBackend::cAllFixedFieldsMask), true, true);
            if (itemStep)
                itemStep->SetResult(Tr("Updated"));
        } else {
            backend.ImportSong(songData, TNexusFixedFields::FromMask(TNexusBackend::cAllFixedFieldsMask), true);
            if (itemStep)
                itemStep->SetResult(Tr("Added"));
        }
    }
}
