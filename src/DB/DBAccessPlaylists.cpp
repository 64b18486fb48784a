// The facade's hour playlists, folders and the jobs built on them
// (generating one playlist, refreshing the advertising of stored hours).

#include "DB/DBAccess.h"
#include "DB/Generator/DBPlaylistGenerator.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/NetworkMessageSenderIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBTools.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// Turns calls about hour playlists and folders into requests on paths below /playlists, /folders
// and /items, and the replies back into playlists, attribute lines and version data. Loading and
// saving mirror each other: a loaded playlist gets this database's unique ID on its items and its
// filenames translated forward, and a save undoes the translation on a copy and drops references
// to other databases. The advertising update runs load, change and save for one hour after the
// other. An empty station name ends up as the default station. Creating a folder drops the cached
// folders that the folder attributes are collected from.
const QString cGet = QStringLiteral("GET");
const QString cPost = QStringLiteral("POST");
const QString cPut = QStringLiteral("PUT");

// The lookup runs in the context "Kestrova"; a text without a translation comes back unchanged.
// Callers fill in %1 and %2 afterwards, so a translation has to keep these markers.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Throws for a null instance as well as for one without a factory, so callers can use the result
// without a check.
IFactory& FactoryOf(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("The instance has no factory"));
    return *factory;
}

// "/playlists/yyyy/mm/dd/hh/n".
QString PlaylistPath(TDateTime iSlot, int iSubPlaylist)
{
    // Minutes and seconds are left out, so every time within an hour leads to the same path:
    // 2024-03-05 07:30 with sub-playlist 0 gives "/playlists/2024/03/05/07/0".
    const TDateTimeParts parts = iSlot.Decode();
    return QStringLiteral("/playlists/%1/%2/%3/%4/%5")
        .arg(parts.Year, 4, 10, QLatin1Char('0'))
        .arg(parts.Month, 2, 10, QLatin1Char('0'))
        .arg(parts.Day, 2, 10, QLatin1Char('0'))
        .arg(parts.Hour, 2, 10, QLatin1Char('0'))
        .arg(iSubPlaylist);
}

// The slot of the network message, without milliseconds.
QString MessageSlot(TDateTime iSlot)
{
    // Unlike the path, the message keeps minutes and seconds: 2024-03-05 07:30 becomes
    // "2024-03-05T07:30:00".
    const TDateTimeParts parts = iSlot.Decode();
    return QStringLiteral("%1-%2-%3T%4:%5:%6")
        .arg(parts.Year, 4, 10, QLatin1Char('0'))
        .arg(parts.Month, 2, 10, QLatin1Char('0'))
        .arg(parts.Day, 2, 10, QLatin1Char('0'))
        .arg(parts.Hour, 2, 10, QLatin1Char('0'))
        .arg(parts.Minute, 2, 10, QLatin1Char('0'))
        .arg(parts.Second, 2, 10, QLatin1Char('0'));
}

// A missing reply, or one that is no object, becomes a new empty object. Callers can read fields
// at once and then find none, instead of having to test for null.
TRef<IPersistentObject> ObjectOf(const TRef<IPersistentStorage>& iReply)
{
    if (iReply && iReply->GetType() == ptObject)
        return iReply->AsObject();
    return CreatePersistentObject();
}

// A string comes back without quotes, a missing or null value as empty text, and anything else as
// its JSON text, so the number 5 reads as "5".
QString TextOf(const TRef<IPersistentStorage>& iValue)
{
    if (!iValue)
        return {};
    switch (iValue->GetType()) {
    case ptString:
        return iValue->AsString()->GetValue();
    case ptNull:
        return {};
    default:
        return iValue->AsJSon(false, false);
    }
}

// For parameters that are a bare word such as "add", without a name and an equals sign. The
// callers' temporary reference keeps the list alive until their request statement ends.
TRef<IStrings> SingleParameter(const QString& iLine)
{
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->Add(iLine);
    return parameters;
}

} // namespace

// ---- hour playlists ----

TPlaylistVersionInfo TDBAccess::GetPlaylistVersionInfo(const QString& iStation, TDateTime iSlot, int iSubPlaylist)
{
    const QString station = iStation.isEmpty() ? GetDefaultStation() : iStation;
    // Asks for the version data alone, so a caller can check an hour without loading its items.
    const TRef<IPersistentStorage> reply = ProcessRequestForStation(
        cGet, PlaylistPath(iSlot, iSubPlaylist) + QStringLiteral("/versioninfo"), station, nullptr, nullptr, nullptr);
    return PlaylistVersionInfoFromObject(ObjectOf(reply).Get());
}

TRef<IPlaylist> TDBAccess::GetPlaylist(TDateTime iSlot, const QString& iStation, int iSubPlaylist,
                                       TPlaylistVersionInfo& oVersionInfo)
{
    const QString station = iStation.isEmpty() ? GetDefaultStation() : iStation;
    // Created before the request, so an instance without a factory fails before anything is sent.
    const TRef<IPlaylist> playlist = FactoryOf(Instance()).CreatePlaylist();
    const TRef<IPersistentObject> reply = ObjectOf(
        ProcessRequestForStation(cGet, PlaylistPath(iSlot, iSubPlaylist), station, nullptr, nullptr, nullptr));
    playlist->Load(reply.Get());

    const QString uniqueID = GetDatabaseUniqueID();
    // Marks the items that have an ID as belonging to this database. SavePlaylistEx compares
    // against this mark and clears the ID of an item that lacks it, so without this pass a loaded
    // playlist would lose its references when saved.
    playlist->Traverse([&](IPlaylistItem* iItem) {
        if (!iItem->GetDatabaseID().isEmpty())
            iItem->SetDatabase(uniqueID);
    });
    playlist->Traverse([&](IPlaylistItem* iItem) { TranslatePlaylistItemFilenames(iItem, true); });

    TRef<IPersistentObject> version;
    // Assigned in both cases: a reply without version data resets the caller's variable to the
    // default instead of leaving an older value in it.
    oVersionInfo = reply->FindObject(QStringLiteral("VersionInfo"), version) ? PlaylistVersionInfoFromObject(version.Get())
                                                                              : TPlaylistVersionInfo();
    // For sub-playlist 0 the base time is the full hour, so a slot of 07:30 gives 07:00. Other
    // sub-playlists keep what Load left them with.
    if (iSubPlaylist == 0)
        playlist->SetBaseTime(TruncToHour(iSlot));
    return playlist;
}

// For callers that do not track versions: a default version goes out, "force=true" goes with it,
// and the version that comes back is dropped.
void TDBAccess::SavePlaylist(const QString& iStation, TDateTime iSlot, int iSubPlaylist, IPlaylist* iPlaylist)
{
    TPlaylistVersionInfo version;
    SavePlaylistEx(iStation, iSlot, iSubPlaylist, iPlaylist, version, true);
}

// The version passed in travels with the playlist, and the one from the reply replaces it, so the
// caller can use it for its next save. If the request throws, the caller's version stays as it was
// and no change message goes out.
void TDBAccess::SavePlaylistEx(const QString& iStation, TDateTime iSlot, int iSubPlaylist, IPlaylist* iPlaylist,
                               TPlaylistVersionInfo& ioVersionInfo, bool iForce)
{
    if (!iPlaylist)
        throw EArgumentOutOfRangeException(QStringLiteral("No playlist to save"));
    const QString station = iStation.isEmpty() ? GetDefaultStation() : iStation;

    // A copy: the caller's playlist keeps its references and names.
    const TRef<IPlaylist> copy = QueryForced<IPlaylist>(iPlaylist->CloneList().Get());
    const QString uniqueID = GetDatabaseUniqueID();
    // An ID means something only together with its database, so both are cleared on items of
    // another database and on items that name none.
    copy->Traverse([&](IPlaylistItem* iItem) {
        if (iItem->GetDatabase() != uniqueID) {
            iItem->SetDatabase(QString());
            iItem->SetDatabaseID(QString());
        }
    });
    // The reverse of the translation in GetPlaylist, so the stored names have the form that a
    // later load expects.
    copy->Traverse([&](IPlaylistItem* iItem) { TranslatePlaylistItemFilenames(iItem, false); });

    const TRef<IPersistentObject> body = copy->Save(0);
    // Added after Save has built the object, so the version sits beside the playlist's own fields,
    // under the name GetPlaylist looks for.
    body->SetObject(QStringLiteral("VersionInfo"), PlaylistVersionInfoToObject(ioVersionInfo));
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    if (iForce)
        parameters->Add(QStringLiteral("force=true"));
    const TRef<IPersistentStorage> reply = ProcessRequestForStation(cPut, PlaylistPath(iSlot, iSubPlaylist), station,
                                                                    parameters.Get(), body.Get(), nullptr);
    ioVersionInfo = PlaylistVersionInfoFromObject(ObjectOf(reply).Get());

    // Sent once the request has returned, with the new version rather than the one passed in. An
    // instance that offers no message sender just skips this step.
    if (const TRef<INetworkMessageSender> sender = Query<INetworkMessageSender>(Instance())) {
        const TRef<IPersistentObject> message = CreatePersistentObject();
        message->SetString(QStringLiteral("Database"), GetDatabaseID());
        message->SetString(QStringLiteral("Slot"), MessageSlot(iSlot));
        message->SetNumber(QStringLiteral("SubPlaylist"), iSubPlaylist);
        message->SetObject(QStringLiteral("VersionInfo"), PlaylistVersionInfoToObject(ioVersionInfo));
        sender->SendNetworkMessage(cDBPlaylistChangeMessage, message.Get());
    }
}

// The attributes belong to the hour as a whole and are read under sub-playlist 0.
TRef<IStrings> TDBAccess::GetPlaylistAttributes(const QString& iStation, TDateTime iSlot)
{
    const QString station = iStation.isEmpty() ? GetDefaultStation() : iStation;
    const TRef<IPersistentObject> reply = ObjectOf(ProcessRequestForStation(
        cGet, PlaylistPath(iSlot, 0) + QStringLiteral("/attributes"), station, nullptr, nullptr, nullptr));
    const TRef<IStrings> attributes = MakeRef<TStringsAdapter>();
    // One "name=value" line per field; a field Jingle with the number 3 becomes "Jingle=3".
    for (const QString& name : reply->GetNamesArray())
        attributes->Add(name + u'=' + TextOf(reply->GetValue(name)));
    return attributes;
}

void TDBAccess::SavePlaylistAttributes(const QString& iStation, TDateTime iSlot, IStrings* iAttributes)
{
    const QString station = iStation.isEmpty() ? GetDefaultStation() : iStation;
    const TRef<IPersistentObject> body = CreatePersistentObject();
    // Lines without a name are left out, and a null list sends an empty object. Values go out as
    // strings, so a number read by GetPlaylistAttributes returns as text.
    if (iAttributes)
        for (int i = 0; i < iAttributes->GetCount(); ++i)
            if (!iAttributes->GetName(i).isEmpty())
                body->SetString(iAttributes->GetName(i), iAttributes->GetValueFromIndex(i));
    ProcessRequestForStation(cPut, PlaylistPath(iSlot, 0) + QStringLiteral("/attributes"), station, nullptr,
                             body.Get(), nullptr);
}

// ---- folders ----

QString TDBAccess::CreateFolder(const QString& iName, const QString& iParent)
{
    const TRef<IPersistentObject> body = CreatePersistentObject();
    body->SetString(QStringLiteral("Name"), iName);
    body->SetString(QStringLiteral("Parent"), iParent);
    const TRef<IPersistentObject> reply =
        ObjectOf(ProcessRequest(cPost, QStringLiteral("/folders"), nullptr, body.Get(), nullptr));
    // Comes after the request, so the next read of the folders fetches the new one too. If the
    // request throws, the cached data stays.
    InvalidateConfigCache(TDBAccessCachedConfigParts{ccpFolders, ccpFolderConfig});
    // TextOf accepts an ID sent as a string or as a number. Without an ID the result is empty,
    // which CreateStorageSyncFolder takes as a failure.
    return TextOf(reply->FindValue(QStringLiteral("ID")));
}

TRef<IPlaylist> TDBAccess::GetFolderContent(const QString& iID)
{
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->Add(QStringLiteral("folder=") + iID);
    parameters->Add(QStringLiteral("icons=true"));
    const TRef<IPersistentStorage> reply =
        ProcessRequest(cGet, QStringLiteral("/items"), parameters.Get(), nullptr, nullptr);
    // Created before the reply is checked: a reply that is no array yields an empty playlist, not
    // null.
    const TRef<IPlaylist> playlist = FactoryOf(Instance()).CreatePlaylist();
    if (!reply || reply->GetType() != ptArray)
        return playlist;
    const TRef<IPersistentArray> items = reply->AsArray();
    for (int i = 0; i < items->GetCount(); ++i) {
        const TRef<IPersistentStorage> element = items->GetItem(i);
        // Elements that are no objects are skipped; the others keep the order of the reply.
        if (element && element->GetType() == ptObject)
            playlist->Add(DeserializePlaylistItem(element->AsObject().Get()).Get());
    }
    return playlist;
}

void TDBAccess::AddItemToFolder(const QString& iItemID, const QString& iFolder)
{
    // The body is an array even for one item. MoveItemToFolder sends the same request with "move"
    // in place of "add".
    const TRef<IPersistentArray> body = CreatePersistentArray();
    body->AddString(iItemID);
    ProcessRequest(cPost, QStringLiteral("/folders/%1/items").arg(iFolder), SingleParameter(QStringLiteral("add")).Get(),
                   body.Get(), nullptr);
}

void TDBAccess::MoveItemToFolder(const QString& iItemID, const QString& iFolder)
{
    const TRef<IPersistentArray> body = CreatePersistentArray();
    body->AddString(iItemID);
    ProcessRequest(cPost, QStringLiteral("/folders/%1/items").arg(iFolder),
                   SingleParameter(QStringLiteral("move")).Get(), body.Get(), nullptr);
}

void TDBAccess::DeleteAllItemsFromFolder(const QString& iFolder)
{
    ProcessRequest(cPost, QStringLiteral("/folders/%1/items").arg(iFolder),
                   SingleParameter(QStringLiteral("deleteall")).Get(), nullptr, nullptr);
}

TRef<IStandardAttributeList> TDBAccess::GetFolderStandardAttributes(const QString& iFolder)
{
    TRef<IStandardAttributeList> result;
    RunInUpdate([&] {
        LoadCachedFolders();
        // The path from the folder up to its top folder; a parent chain
        // that comes back to a folder ends there.
        QStringList path;
        // With A below B and B below A, a start at A collects B and A, then meets A again and
        // stops; without the set the loop would not end.
        QSet<QString> seen;
        QString id = iFolder;
        while (!seen.contains(id)) {
            const auto folder = std::find_if(fCachedFolders.cbegin(), fCachedFolders.cend(),
                                             [&](const TDBFolderInfo& iInfo) { return iInfo.ID == id; });
            // Also the normal end, at a parent ID that is not in the list. An unknown iFolder
            // stops here at once and gives an attribute list with nothing merged into it.
            if (folder == fCachedFolders.cend())
                break;
            seen.insert(id);
            // Prepending puts the top folder first, so the requested folder is merged last.
            path.prepend(id);
            id = folder->Parent;
        }
        result = NewAttributeList();
        const QString station = GetDefaultStation();
        for (const QString& folder : path) {
            const QString text =
                GetFolderConfig(folder, station)->ReadString(QStringLiteral("StandardAttributes"), QString());
            if (text.isEmpty())
                continue;
            // The text is read into a list of its own, so one that fails halfway leaves the
            // attributes merged so far untouched.
            try {
                const TRef<IStandardAttributeList> own = NewAttributeList();
                own->Load(JSONToPersistentStorage(text).Get());
                result->Merge(own.Get());
            } catch (const std::exception&) {
                // A value that does not read adds nothing.
            }
        }
    });
    return result;
}

// ---- generation and advertising ----

TRef<IPlaylist> TDBAccess::GeneratePlaylist(const QString& iStation, const QString& iTemplateID,
                                            const QString& iMusicTemplateID, const QString& iTransitionTemplateID,
                                            double iTargetDuration)
{
    const QString station = iStation.isEmpty() ? GetDefaultStation() : iStation;
    TDBSeasonConfigArray seasons{};
    // The seasons come from the same resolved station that the generator is created for.
    LoadSeasonConfigs(GetAllStationConfigValues(station).Get(), seasons);
    const TRef<IDBPlaylistGenerator> generator = CreatePlaylistGenerator(station, seasons);
    return generator->GenerateSinglePlaylist(iTemplateID, iMusicTemplateID, iTransitionTemplateID, TDateTime(),
                                             iTargetDuration, nullptr);
}

// Hours are finished one by one: an exception ends the run, but hours saved before it stay saved.
// A count of zero or less does nothing.
void TDBAccess::AutoUpdateAdvertising(const QString& iStation, int iSubPlaylist, TDateTime iFirstHour, int iNumHours)
{
    for (int i = 0; i < iNumHours; ++i) {
        // Times count in days, so i = 6 adds 0.25. Starting from the first hour each time keeps
        // rounding errors from adding up.
        const TDateTime hour = iFirstHour + i / 24.0;
        TPlaylistVersionInfo version;
        const TRef<IPlaylist> playlist = GetPlaylist(hour, iStation, iSubPlaylist, version);
        const TAdvertisingUpdateResult result = UpdatePlaylistAdvertising(playlist.Get());
        if (IInstanceData* instance = Instance())
            if (ISystemLog* log = instance->GetSystemLog())
                log->Log(lcInfo, FormatDateTimeEx(QStringLiteral("ddddd ttttt"), false, hour) + QStringLiteral(": ")
                                     + Tr("Advertising containers inspected: %1, changed: %2")
                                           .arg(result.Inspected)
                                           .arg(result.Changed));
        // An hour without changes is logged but not written, so it causes no change message
        // either.
        if (result.Changed > 0)
            SavePlaylist(iStation, hour, iSubPlaylist, playlist.Get());
    }
}

TRef<IDBPlaylistGenerator> TDBAccess::CreatePlaylistGenerator(const QString& iStation,
                                                              const TDBSeasonConfigArray& iSeasons)
{
    // A single playlist on request: no statistics to start from, no decision log.
    return MakeRef<TDBPlaylistGenerator>(Instance(), this, iStation, TDateTime(), iSeasons, QString());
}

// True is for playlists just loaded, false for the copy about to be saved.
void TDBAccess::TranslatePlaylistItemFilenames(IPlaylistItem* iItem, bool iForward)
{
    if (iForward)
        TranslateFilenamesForward(iItem);
    else
        TranslateFilenamesBackwards(iItem);
}

// Changes the given playlist itself; AutoUpdateAdvertising relies on this when it saves the same
// object afterwards.
TAdvertisingUpdateResult TDBAccess::UpdatePlaylistAdvertising(IPlaylist* iPlaylist)
{
    return UpdateAdvertising(Instance(), iPlaylist, nullptr);
}
