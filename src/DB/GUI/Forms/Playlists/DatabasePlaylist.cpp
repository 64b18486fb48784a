/*
 * Implements the database playlists as three layers: backtiming options at the bottom, then a
 * connection with a current station, then timed refreshing of dynamic content. The public getters
 * and setters go through RunInRead and RunInUpdate, while the Do methods read the fields directly
 * without entering either. The refresh works on a timer thread, so the timer starts after
 * construction and stops before the base class is torn down. The refresh interval is read from the
 * configuration once, in the constructor.
 */
#include "DB/GUI/Forms/Playlists/DatabasePlaylist.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleThread.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <algorithm>

namespace {

const QString cDynamicContentTimerName = QStringLiteral("DynamicContentTimer DBMain");

// Seconds; a day at most, as a timer further apart is no timer.
int ReadUpdateInterval(IInstanceData* iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    const int seconds = config ? config->ReadInteger(QStringLiteral("Kestrova"), QStringLiteral("DynamicContent"),
                                                     QStringLiteral("UpdateInterval"), 0)
                               : 0;
    // A negative setting becomes 0, which means no timer. The upper bound also keeps the later
    // conversion to milliseconds within quint32: 86400 * 1000 is 86,400,000.
    return std::clamp(seconds, 0, 86400);
}

} // namespace

// ---- TDatabasePlaylist ----

KV_DEFINE_CLASS(TDatabasePlaylist, [](TClassInfoBuilder<TDatabasePlaylist>&) {})

TDatabasePlaylist::TDatabasePlaylist(IInstanceData* iInstance, const QString& iDatabase)
    : TPlaylist(iInstance)
    , fDatabase(iDatabase)
{
}

TDatabasePlaylist::~TDatabasePlaylist() = default;

TBacktimingOptions TDatabasePlaylist::GetBacktimingOptions() const
{
    return RunInRead([&] { return fBacktimingOptions; });
}

void TDatabasePlaylist::SetBacktimingOptions(TBacktimingOptions iValue)
{
    RunInUpdate([&] {
        if (fBacktimingOptions == iValue)
            return;
        fBacktimingOptions = iValue;
        MarkChanged(cdPLBacktiming);
    });
}

TBacktimingOptions TDatabasePlaylist::DoGetBacktimingOptions() const
{
    return fBacktimingOptions;
}

TRef<IBaseList> TDatabasePlaylist::CreateEmpty() const
{
    return MakeInstanceObject<TDatabasePlaylist>(Instance(), fDatabase);
}

// ---- TDBPlaylist ----

KV_DEFINE_CLASS(TDBPlaylist, [](TClassInfoBuilder<TDBPlaylist>&) {})

TDBPlaylist::TDBPlaylist(IInstanceData* iInstance, IDBAccess* iAccess)
    : TDatabasePlaylist(iInstance, iAccess->GetDatabaseUniqueID())
    , fDBAccess(iAccess)
{
}

TDBPlaylist::~TDBPlaylist() = default;

void TDBPlaylist::SetCurrentStation(const QString& iValue)
{
    // No time depends on the station: no change to report.
    RunInUpdate([&] { fCurrentStation = iValue; });
}

QString TDBPlaylist::CurrentStation() const
{
    return RunInRead([&] { return fCurrentStation; });
}

TRef<IBaseList> TDBPlaylist::CreateEmpty() const
{
    // TDBMainPlaylist inherits this method, so its copies are plain lists without a refresh timer.
    const QString station = CurrentStation();
    const TRef<TDBPlaylist> copy = MakeInstanceObject<TDBPlaylist>(Instance(), fDBAccess.Get());
    copy->SetCurrentStation(station);
    return copy;
}

TRef<IAutoMixRuleList> TDBPlaylist::DoGetAutoMixRules() const
{
    const TRef<IAutoMixRuleList> station = fDBAccess->GetAutoMixRulesForStation(fCurrentStation);
    // The instance's rules are appended to a clone, so the list the connection hands out does not
    // grow with each call. Without a station list an empty one takes its place, and the result is
    // never null.
    const TRef<IAutoMixRuleList> rules = station ? QueryForced<IAutoMixRuleList>(station->CloneList())
                                                 : TRef<IAutoMixRuleList>(MakeInstanceObject<TAutoMixRuleList>(Instance()));
    if (IAutoMixRuleList* global = Instance()->GetAutoMixRules())
        rules->Append(global, true);
    return rules;
}

// ---- TDBMainPlaylist ----

KV_DEFINE_CLASS(TDBMainPlaylist, [](TClassInfoBuilder<TDBMainPlaylist>&) {})

TDBMainPlaylist::TDBMainPlaylist(IInstanceData* iInstance, IDBAccess* iAccess)
    : TDBPlaylist(iInstance, iAccess)
    , fDynamicContentInterval(quint32(ReadUpdateInterval(iInstance)) * 1000u)
{
}

TDBMainPlaylist::~TDBMainPlaylist() = default;

void TDBMainPlaylist::AfterConstruction()
{
    TDBPlaylist::AfterConstruction();
    if (fDynamicContentInterval == 0)
        return;
    fDynamicContentTimer = std::make_unique<TSimpleTimer>(
        fDynamicContentInterval,
        [this] {
            // This runs on the timer's thread, where no caller could handle an Exception. It ends
            // here and is logged if the instance has a log.
            try {
                HandleDynamicContent(false);
            } catch (const Exception& e) {
                if (ISystemLog* log = Instance()->GetSystemLog())
                    log->Log(lcError, e.Message());
            }
        },
        cDynamicContentTimerName);
}

void TDBMainPlaylist::BeforeDestroy()
{
    // Outside the list's lock: a refresh in progress may be waiting for it.
    fDynamicContentTimer.reset();
    // The timer callback holds a bare this, so the base class is torn down only once the timer is
    // gone.
    TDBPlaylist::BeforeDestroy();
}

void TDBMainPlaylist::DynamicContentUpdated(int iIndex)
{
    TDBPlaylist::DynamicContentUpdated(iIndex);
    // An index without an item is skipped.
    if (IPlaylistItem* item = DoGetPlaylistItem(iIndex))
        item->SetCustomized(true);
}
