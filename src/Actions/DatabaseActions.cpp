/*
 * Works out which clock hours are wanted, fetches a playlist for each from a database and hands
 * the joined result to a playback control. The playlist actions differ in the mode they pass to
 * FetchAndApply, which calls FetchHour for each hour it doesn't skip and then changes the control
 * in one step. FetchHour applies the options of an hour in a fixed order, because later steps
 * build on the list the earlier ones leave. Failures travel as exceptions, except in the
 * advertising refresh and, unless an option says otherwise, the script, where they are logged and
 * the hour is kept. The sync action shares just the database lookup and leaves the rest to the
 * control.
 */
#include "Actions/DatabaseActions.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"
#include "modules/Scripting/ScriptingModuleIntf.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <ctime>

using namespace DatabaseAction;

namespace {

// Date values count in days, so an hour is 1/24. That has no exact binary form, and repeated
// adding drifts; FetchAndApply therefore rounds the slot in each pass.
constexpr double cHour = 1.0 / 24;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// False for a wall time the clocks skip when they go forward; the C
// library's zone decides.
bool WallTimeExists(TDateTime iTime)
{
    // mktime normalises what it gets, so a time inside the gap comes back changed. Where the
    // clocks jump from 02:00 to 03:00, 02:00 returns with another hour and the final comparison
    // fails, while 04:00 returns as it went in.
    const TDateTimeParts parts = iTime.Decode();
    std::tm fields{};
    fields.tm_year = parts.Year - 1900;
    fields.tm_mon = parts.Month - 1;
    fields.tm_mday = parts.Day;
    fields.tm_hour = parts.Hour;
    fields.tm_min = parts.Minute;
    fields.tm_sec = parts.Second;
    // A negative value lets the library find out whether daylight saving applies. A fixed 0 or 1
    // could move an existing time by an hour and make it look skipped.
    fields.tm_isdst = -1;
    const std::time_t time = std::mktime(&fields);
    std::tm back{};
    // A time the library can't convert counts as existing, so the caller keeps its slot instead of
    // stepping on.
    if (time == static_cast<std::time_t>(-1) || !localtime_r(&time, &back))
        return true;
    return back.tm_hour == parts.Hour && back.tm_min == parts.Minute && back.tm_mday == parts.Day;
}

void Log(IInstanceData* iInstance, TLogCategory iCategory, const QString& iMessage)
{
    // Without a system log the message is dropped; logging never stops an action.
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(iCategory, iMessage);
}

// "ddddd t": the short date and the short time.
QString SlotText(TDateTime iSlot)
{
    const QDateTime time = iSlot.ToQDateTime();
    return QLocale().toString(time.date(), QLocale::ShortFormat) + u' ' +
           QLocale().toString(time.time(), QLocale::ShortFormat);
}

// Called after the list was changed. A running control moves on to its next item, an idle one
// starts.
void Start(IPlaybackControl* iControl)
{
    if (iControl->IsPlaying())
        iControl->AutomationNext();
    else
        iControl->AutomationPlay();
}

} // namespace

// The attribute names are the keys under which an action is stored, so renaming one loses the
// value in existing data. The defaults repeat the member initialisers in the header, and the two
// must stay equal.
KV_DEFINE_CLASS(TBaseDatabaseAction, [](TClassInfoBuilder<TBaseDatabaseAction>& b) {
    b.Implements<IDatabaseAction>();
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Database")));
    b.Field("fDatabaseID", &TBaseDatabaseAction::fDatabaseID,
            PersistentStringAttribute(QStringLiteral("DatabaseID"), QString()));
    b.Field("fSubPlaylist", &TBaseDatabaseAction::fSubPlaylist,
            PersistentIntegerAttribute(QStringLiteral("SubPlaylist"), 0));
})

KV_DEFINE_CLASS(TBaseDatabasePlaylistAction, [](TClassInfoBuilder<TBaseDatabasePlaylistAction>& b) {
    b.Implements<IDatabasePlaylistAction>();
    b.Field("fHours", &TBaseDatabasePlaylistAction::fHours, PersistentIntegerAttribute(QStringLiteral("Hours"), 1));
    b.Field("fPlaylistOptions", &TBaseDatabasePlaylistAction::fPlaylistOptions,
            PersistentEnumSetAttribute(QStringLiteral("PlaylistOptions"), QStringLiteral("PlaylistOption"),
                                       QString()));
    b.Field("fPostprocessingScript", &TBaseDatabasePlaylistAction::fPostprocessingScript,
            PersistentStringAttribute(QStringLiteral("PostprocessingScript"), QString()));
})

#define KV_DEFINE_LEAF(Name, ClassID, Description)                                                                     \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) {                                                             \
        b.Attribute(ClassIDAttribute(QStringLiteral(ClassID)));                                                        \
        b.Attribute(ClassDescriptionAttribute(QStringLiteral(Description)));                                           \
    })

KV_DEFINE_LEAF(TDatabaseLoadPlaylistAction, "DatabaseLoadPlaylist", "Load database playlist")
KV_DEFINE_LEAF(TDatabaseLoadAndPlayPlaylistAction, "DatabaseLoadAndPlayPlaylist", "Load and play database playlist")
KV_DEFINE_LEAF(TDatabaseInsertPlaylistAction, "DatabaseInsertPlaylist", "Insert database playlist")
KV_DEFINE_LEAF(TDatabaseInsertAndPlayPlaylistAction, "DatabaseInsertAndPlayPlaylist",
               "Insert and play database playlist")
KV_DEFINE_LEAF(TDatabaseAppendPlaylistAction, "DatabaseAppendPlaylist", "Append database playlist")
KV_DEFINE_LEAF(TDatabaseSyncAction, "DatabaseSync", "Update playlist from database")

#undef KV_DEFINE_LEAF

// ---- TBaseDatabaseAction ----

TBaseDatabaseAction::TBaseDatabaseAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TBaseDatabaseAction::~TBaseDatabaseAction() = default;

// The accessors of this class and the next go through LockedRead and LockedWrite. The working
// methods use the getters too, so a setting changed during a run can take effect from the next
// hour on.
QString TBaseDatabaseAction::GetDatabaseID() const
{
    return LockedRead(fDatabaseID);
}

void TBaseDatabaseAction::SetDatabaseID(const QString& iValue)
{
    LockedWrite(fDatabaseID, iValue);
}

qint32 TBaseDatabaseAction::GetSubPlaylist() const
{
    return LockedRead(fSubPlaylist);
}

void TBaseDatabaseAction::SetSubPlaylist(qint32 iValue)
{
    LockedWrite(fSubPlaylist, iValue);
}

// Never returns null: it either finds a database or throws. A missing database list is treated
// like an empty one.
TRef<IDatabase> TBaseDatabaseAction::GetDatabase() const
{
    IDatabaseList* databases = Instance()->GetDatabases();
    const QString id = GetDatabaseID();
    if (!id.isEmpty()) {
        // A configured ID that isn't found is an error, with no fallback to an active database, as
        // that could load another database's hours. A database named by ID isn't tested for being
        // active.
        const TRef<IDatabase> database = databases ? databases->FindByUniqueID(id) : TRef<IDatabase>();
        if (!database)
            throw EMessage(Tr("Unknown database: %1").arg(id));
        return database;
    }
    const int count = databases ? databases->GetCount() : 0;
    for (int index = 0; index < count; ++index) {
        const TRef<IDatabase> database = databases->GetItem(index);
        if (database->GetActive())
            return database;
    }
    throw EMessage(Tr("No active database connection found."));
}

// ---- TBaseDatabasePlaylistAction ----

TBaseDatabasePlaylistAction::TBaseDatabasePlaylistAction(IInstanceData* iInstance)
    : TBaseDatabaseAction(iInstance)
{
}

TBaseDatabasePlaylistAction::~TBaseDatabasePlaylistAction() = default;

TPlaylistActionOptions TBaseDatabasePlaylistAction::GetPlaylistOptions() const
{
    return LockedRead(fPlaylistOptions);
}

void TBaseDatabasePlaylistAction::SetPlaylistOptions(TPlaylistActionOptions iValue)
{
    LockedWrite(fPlaylistOptions, iValue);
}

qint32 TBaseDatabasePlaylistAction::GetHours() const
{
    return LockedRead(fHours);
}

void TBaseDatabasePlaylistAction::SetHours(qint32 iValue)
{
    LockedWrite(fHours, iValue);
}

QString TBaseDatabasePlaylistAction::GetPostprocessingScript() const
{
    return LockedRead(fPostprocessingScript);
}

void TBaseDatabasePlaylistAction::SetPostprocessingScript(const QString& iValue)
{
    LockedWrite(fPostprocessingScript, iValue);
}

// Runs in three stages: find the first hour, collect the hours in a separate playlist, then change
// the control. An exception in the first two leaves the control's items as they were.
void TBaseDatabasePlaylistAction::FetchAndApply(int iDefaultPlaylist, double iTimeOffset, TMode iMode)
{
    const TPlaylistActionOptions options = GetPlaylistOptions();
    // Both offsets are in seconds and are added before the hour is cut off, so they can move the
    // slot. At 13:50 with 900 seconds the time is 14:05 and the slot 14:00; with paoNextPlaylist
    // it becomes 15:00.
    const double now = Instance()->FakeNow().Value() + (iTimeOffset + GetTimeOffset()) / cSecondsPerDay;
    TDateTime slot(std::trunc(now * 24) / 24);
    if (options.Contains(paoNextPlaylist))
        slot += cHour;
    const TDateTime firstSlot = slot;

    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    const TRef<IPlaylist> result = Instance()->GetFactory()->CreatePlaylist();
    // Counts fetched hours, not items: an hour without items counts as well.
    int loaded = 0;
    const int hours = GetHours();
    // Each pass uses up one of the hours, even if it is skipped as already loaded: three hours
    // with one present fetch two. An hour missing from the clock uses none: two hours from 01:00
    // with no 02:00 give 01:00 and 03:00. The inner limit of 24 steps keeps the search finite.
    // Zero or negative hours fetch nothing.
    for (int hour = 0; hour < hours; ++hour) {
        // An hour the clocks skip is replaced by the next one that exists.
        for (int step = 0; step < 24 && !WallTimeExists(slot); ++step)
            slot += cHour;
        // Takes out the drift from adding cHour, so the lookup, the fetch and the recorded version
        // all use the same exact hour.
        slot = RoundToHour(slot);
        if (options.Contains(paoSkipExistingHours) && control->ContainsSlot(slot)) {
            Log(Instance(), lcInfo, Tr("Playlist for %1 is already loaded, skipping").arg(SlotText(slot)));
            slot += cHour;
            continue;
        }
        QString version;
        const TRef<IPlaylist> playlist = FetchHour(slot, version);
        control->SetLastKnownDatabasePlaylistVersion(slot, version);
        result->Append(playlist.Get(), true);
        ++loaded;
        slot += cHour;
    }
    // Reached with no hours to fetch or with all of them present. Returning here matters for the
    // load modes, where Assign would otherwise replace the content with an empty list.
    if (loaded == 0) {
        Log(Instance(), lcInfo, Tr("No playlists were loaded"));
        return;
    }
    // Hours were fetched but hold no items. Without the option the empty result is still applied,
    // which in the load modes means assigning an empty list.
    if (options.Contains(paoErrorIfEmpty) && result->GetCount() == 0)
        throw EMessage(Tr("The retrieved database playlist is empty."));
    if (options.Contains(paoSkipToCurrentTime))
        SkipToCurrentTime(firstSlot, result.Get());

    // The scope lasts to the end of the method, so the change of the list and a following start
    // share one update bracket.
    const TUpdateScope update(*control);
    switch (iMode) {
    case TMode::Load:
        control->Assign(result.Get());
        break;
    case TMode::LoadAndPlay:
        control->Assign(result.Get());
        Start(control.Get());
        break;
    case TMode::Insert:
    case TMode::InsertAndPlay:
        // A negative next index becomes 0, which puts the new items at the front.
        control->InsertList(std::max(control->GetNextIndex(), 0), result.Get(), true);
        if (iMode == TMode::InsertAndPlay)
            Start(control.Get());
        break;
    case TMode::Append:
        control->Append(result.Get(), true);
        break;
    }
}

// The order of the steps matters. Advertising is refreshed before empty containers are removed, so
// one that has just been filled stays. The fixed time comes after the removal, or it could land on
// an item that is then deleted. The script sees the finished list, and the warnings count what it
// leaves behind.
TRef<IPlaylist> TBaseDatabasePlaylistAction::FetchHour(TDateTime iSlot, QString& oVersion)
{
    const TPlaylistActionOptions options = GetPlaylistOptions();
    const TRef<IDatabase> database = GetDatabase();
    TRef<IPlaylist> playlist;
    // Only a database that offers IDBConnection reports a version and has a default station.
    // Others are asked directly and give an empty version.
    if (const TRef<IDBConnection> connection = Query<IDBConnection>(database)) {
        const TRef<IDBAccess> access = connection->CreateAccess(true);
        TPlaylistVersionInfo info;
        playlist = access->GetPlaylist(iSlot, connection->GetDefaultStation(), GetSubPlaylist(), info);
        oVersion = info.Version;
    } else {
        playlist = database->GetPlaylist(iSlot, GetSubPlaylist());
        oVersion.clear();
    }
    // An hour without a playlist becomes an empty one, so the steps below need no null test and
    // the caller can append the result.
    if (!playlist)
        playlist = Instance()->GetFactory()->CreatePlaylist();

    if (options.Contains(paoUpdateAdvertising))
        RefreshAdvertising(database.Get(), iSlot, playlist.Get());
    if (options.Contains(paoRemoveEmptyAdvertising)) {
        const TUpdateScope<IPlaylist> update(*playlist);
        int index = 0;
        // After a deletion the next item moves to the same index, so the index advances only past
        // items that stay. Two empty containers in a row are both removed this way.
        while (index < playlist->GetCount()) {
            const TRef<IPlaylistItem> item = playlist->GetItem(index);
            const bool advertising =
                Supports<IAdContainerPlaylistItem>(item.Get()) || Supports<IAdRegionContainerPlaylistItem>(item.Get());
            if (advertising && item->IsContentEmpty(false))
                playlist->Delete(index);
            else
                ++index;
        }
    }
    // SetFixedTime reads item 0, so an empty hour must not get there.
    if (options.Contains(paoFixedTime) && playlist->GetCount() > 0)
        SetFixedTime(iSlot, playlist.Get());
    RunPostprocessingScript(playlist.Get());
    if (options.Contains(paoSystemLogWarnings)) {
        if (const int errors = playlist->GetErrorCount(); errors > 0)
            Log(Instance(), lcWarning, Tr("Playlist has %1 errors").arg(errors));
        if (const int underruns = playlist->GetUnderrunCount(); underruns > 0)
            Log(Instance(), lcWarning, Tr("Playlist has %1 underruns").arg(underruns));
    }
    return playlist;
}

// Neither failure leaves this method: an hour with old advertising, or one that couldn't be saved,
// is still played. Refresh and save have separate handlers, so a failed save keeps the refreshed
// list in memory.
void TBaseDatabasePlaylistAction::RefreshAdvertising(IDatabase* iDatabase, TDateTime iSlot, IPlaylist* iPlaylist)
{
    TAdvertisingUpdateResult update;
    try {
        update = UpdateAdvertising(Instance(), iPlaylist);
        for (const QString& message : update.Errors)
            Log(Instance(), lcError, message);
        Log(Instance(), lcInfo,
            Tr("Advertising containers inspected: %1, changed: %2").arg(update.Inspected).arg(update.Changed));
    } catch (const Exception& error) {
        Log(Instance(), lcWarning, Tr("Error updating advertising: %1").arg(error.Message()));
        SaveBugReport(Instance(), false);
        return;
    }
    // Writes back only if a container really changed. This happens before FetchHour removes
    // containers, sets the fixed time or runs the script, so none of those changes reach the
    // database.
    if (!GetPlaylistOptions().Contains(paoUpdateAdvertisingSave) || update.Changed <= 0)
        return;
    try {
        const TRef<IDBConnection> connection = Query<IDBConnection>(iDatabase);
        if (!connection)
            throw EMessage(QStringLiteral("Invalid database type"));
        connection->CreateAccess(false)->SavePlaylist(connection->GetDefaultStation(), iSlot, GetSubPlaylist(),
                                                      iPlaylist);
    } catch (const Exception& error) {
        Log(Instance(), lcWarning, Tr("Error saving playlist: %1").arg(error.Message()));
        SaveBugReport(Instance(), false);
    }
}

// Needs a playlist with at least one item. The start time goes to whatever is at index 0, which is
// the dummy if that option is set; the hour's own first item then keeps its timing.
void TBaseDatabasePlaylistAction::SetFixedTime(TDateTime iSlot, IPlaylist* iPlaylist) const
{
    const TPlaylistActionOptions options = GetPlaylistOptions();
    if (options.Contains(paoFixedTimeDummy)) {
        const TRef<IPlaylistItem> dummy = Instance()->GetFactory()->CreateDummyPlaylistItem();
        QString title = Tr("Top of the hour");
        // The translated title serves as the default, and stands as it is without a configuration.
        if (IConfiguration* config = Instance()->GetConfig())
            title = config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                       QStringLiteral("FixTimeDummyTitle"), title);
        dummy->SetTitle(title);
        iPlaylist->Insert(0, dummy.Get());
    }
    const TRef<IPlaylistItem> first = iPlaylist->GetItem(0);
    first->SetTiming(options.Contains(paoSoftFixedTime) ? timSoft : timHard);
    // Only the time of day is stored: a slot of 14:00 on some date gives 14:00.
    first->SetFixTime(iSlot.TimePart());
}

// The script works on the playlist object itself, so its changes show in the hour without a result
// being passed back.
void TBaseDatabasePlaylistAction::RunPostprocessingScript(IPlaylist* iPlaylist) const
{
    const QString script = GetPostprocessingScript();
    if (script.isEmpty())
        return;
    try {
        IModuleList* modules = Instance()->GetModules();
        if (!modules)
            throw EMessage(QStringLiteral("Module not found"));
        modules->Find<IScriptingModule>(true)->RunScript(script, {}, iPlaylist);
    } catch (const Exception& error) {
        Log(Instance(), lcError, error.Message());
        // Rethrowing ends the whole run before the control's list is changed, also for hours
        // already fetched. Otherwise the hour continues with the list as it stands.
        if (GetPlaylistOptions().Contains(paoErrorIfPostprocessingFails))
            throw;
    }
}

// Looks for the first item that starts after the current time and marks those before it as
// skipped, apart from the one directly before. If item 5 is the first later one, items 0 to 3 are
// skipped and item 4 stays. With a match at 0 or 1, or none at all, nothing is marked.
void TBaseDatabasePlaylistAction::SkipToCurrentTime(TDateTime iFirstSlot, IPlaylist* iPlaylist) const
{
    iPlaylist->SetBaseTime(iFirstSlot);
    const TDateTime now = Instance()->FakeNow();
    const TUpdateScope<IPlaylist> update(*iPlaylist);
    for (int index = 0; index < iPlaylist->GetCount(); ++index) {
        const TRef<IPlaylistItemMetadata> metadata = iPlaylist->GetMetadata(index);
        const TPlaylistItemStatusFlags flags = metadata->GetStatusFlags();
        // Only normal items flagged as realtime and not as overflow can mark the place; the others
        // are passed over in the search, but can still be skipped once a later item matches.
        if (metadata->GetState() != pisNormal || flags.Contains(pisfOverflow) || !flags.Contains(pisfRealtime) ||
            !(metadata->GetStartTime() > now))
            continue;
        // The item before it runs at the current time and keeps its state.
        for (int skipped = 0; skipped <= index - 2; ++skipped)
            iPlaylist->GetMetadata(skipped)->SetState(pisSkipped);
        return;
    }
}

// ---- the kinds ----

#define KV_DATABASE_PLAYLIST_ACTION_BODY(Name, Mode)                                                                   \
    Name::Name(IInstanceData* iInstance) : TBaseDatabasePlaylistAction(iInstance) {}                                   \
    void Name::DoExecute(int iDefaultPlaylist, double iTimeOffset)                                                     \
    {                                                                                                                  \
        FetchAndApply(iDefaultPlaylist, iTimeOffset, Mode);                                                            \
    }

// These kinds share all their behaviour and differ only in the mode; a new kind also needs its
// class in the header.
KV_DATABASE_PLAYLIST_ACTION_BODY(TDatabaseLoadPlaylistAction, TMode::Load)
KV_DATABASE_PLAYLIST_ACTION_BODY(TDatabaseLoadAndPlayPlaylistAction, TMode::LoadAndPlay)
KV_DATABASE_PLAYLIST_ACTION_BODY(TDatabaseInsertPlaylistAction, TMode::Insert)
KV_DATABASE_PLAYLIST_ACTION_BODY(TDatabaseInsertAndPlayPlaylistAction, TMode::InsertAndPlay)

#undef KV_DATABASE_PLAYLIST_ACTION_BODY

void TDatabaseAppendPlaylistAction::AfterConstruction()
{
    TBaseDatabasePlaylistAction::AfterConstruction();
    // Adds the option to the defaults instead of replacing them. A new action run at 13:50 thus
    // appends the 14:00 hour, not the one already running.
    TPlaylistActionOptions options = GetPlaylistOptions();
    SetPlaylistOptions(options.Include(paoNextPlaylist));
}

void TDatabaseAppendPlaylistAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    FetchAndApply(iDefaultPlaylist, iTimeOffset, TMode::Append);
}

// The time offset has no effect, as no slot is worked out here. The database is looked up before
// the control is called, so an unknown one throws with the control untouched.
void TDatabaseSyncAction::DoExecute(int iDefaultPlaylist, double /*iTimeOffset*/)
{
    const TRef<IPlaybackControl> control = GetTargetPlaybackControl(iDefaultPlaylist);
    control->SyncDatabasePlaylists(GetDatabase().Get());
}
