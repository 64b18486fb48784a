/*
 * Keeps a database connected from a background thread and gives descendants default answers for
 * the operations they don't supply. Turning the object on moves it from disconnected to connecting
 * and wakes the thread. Its passes then connect, check the connection and run the connected tick,
 * and a lost connection goes back to connecting. SetActiveSync does the same connect on the
 * caller's thread and raises the failure instead of retrying. State changes go through SetState,
 * and the connected and disconnected messages are sent after it. The auto-locking variant wraps
 * each operation in an update scope and a connection check before calling its Do hook.
 */
#include "DB/BaseDatabase.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBExceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

namespace {

constexpr quint32 cConnectInterval = 5000; // ms between passes of the connect thread
// Stored as the object of the sub-playlist entry that GetSubPlaylists returns.
constexpr int cSubPlaylistSeconds = 3600;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The program's exceptions give their message as UTF-8.
QString MessageOf(const std::exception& iError)
{
    return QString::fromUtf8(iError.what());
}

} // namespace

KV_DEFINE_CLASS(TBaseDatabase, [](TClassInfoBuilder<TBaseDatabase>& b) {
    b.Implements<IDatabase>();
    b.Implements<IItemLookup>();
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Database")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Database")));
    b.Attribute(ChangeMessageAttribute(MSG_DATABASE_CHANGE));
    b.Attribute(FactoryClassGUIDAttribute(IDatabase::InterfaceID()));
    b.Field("fCustomCaption", &TBaseDatabase::fCustomCaption,
            PersistentStringAttribute(QStringLiteral("CustomCaption"), QString()));
})

KV_DEFINE_CLASS(TBaseAutoLockingDatabase, [](TClassInfoBuilder<TBaseAutoLockingDatabase>&) {})

TBaseDatabase::TBaseDatabase(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fStandardAttributes(MakeInstanceObject<TStandardAttributeList>(iInstance, true))
{
}

TBaseDatabase::~TBaseDatabase() = default;

void TBaseDatabase::AfterConstruction()
{
    TConfigObject::AfterConstruction();
    // The unique ID known now: the configuration is not loaded yet.
    fConnectThread = std::make_unique<TSimpleThread>(
        true, [this] { ConnectThreadExecute(*fConnectThread); },
        QStringLiteral("ConnectThread %1").arg(GetUniqueID()));
    // Started only once fConnectThread is assigned, because the thread body dereferences that
    // pointer.
    fConnectThread->Start();
}

// The thread calls virtual hooks, so it is stopped here and not in the destructor, where the
// descendants' parts are already gone.
void TBaseDatabase::BeforeDestroy()
{
    // Set before the join, so the loop ends after the pass it is in and doesn't begin another.
    fDestroying.store(true, std::memory_order_release);
    // Joins the thread, which may be waiting for the lock: not held here.
    // Deleted before the pointer is cleared, since a body that starts only
    // now still reaches its thread through it (reset would clear it first).
    if (fConnectThread) {
        delete fConnectThread.get();
        (void)fConnectThread.release();
    }
    TConfigObject::BeforeDestroy();
}

QString TBaseDatabase::ConnectThreadName() const
{
    // Empty before AfterConstruction has made the thread and after BeforeDestroy has deleted it.
    return fConnectThread ? fConnectThread->Name() : QString();
}

void TBaseDatabase::ConnectThreadExecute(TSimpleThread& iThread)
{
    // The pass comes before the wait, so the first one runs as soon as the thread starts. The
    // destroying flag is tested as well as the thread's own termination.
    while (!iThread.IsTerminated() && !fDestroying.load(std::memory_order_acquire)) {
        ConnectPass();
        WaitForNextPass(iThread, cConnectInterval);
    }
}

void TBaseDatabase::WaitForNextPass(TSimpleThread& iThread, quint32 iTimeout)
{
    // The SignalEvent in DoTurnOn ends this wait early, so a newly activated database needn't sit
    // out the full interval.
    iThread.WaitForEvent(iTimeout);
}

void TBaseDatabase::SetErrorMessage(const QString& iValue)
{
    LockedWrite(fErrorMessage, iValue, 0);
}

void TBaseDatabase::ConnectPass()
{
    // One scope spans the whole pass, hooks included, so the state tested by each step is the one
    // the previous step left. A slow DoConnect therefore holds the scope for as long as it takes.
    const TUpdateScope<TBaseDatabase> update(*this);
    if (fState == dsConnected) {
        try {
            // A false result is turned into an exception, so a hook may report a dead connection
            // either way and both end in the handler below.
            if (!DoCheckConnectionAlive())
                throw ENotConnected(QStringLiteral("connection lost"));
        } catch (const std::exception& error) {
            // The state changes before observers are told, so one that asks for it already sees
            // connecting.
            SetState(dsConnecting);
            NotifyObservers(MSG_DATABASE_DISCONNECTED, TRef<IInterface>());
            LogSystem(lcError, Tr("Lost connection to %1: %2").arg(GetCaption(), MessageOf(error)));
        }
    }
    // A connection lost just now is tried again at once.
    if (fState == dsConnecting) {
        try {
            DoConnect();
            SetState(dsConnected);
            NotifyObservers(MSG_DATABASE_CONNECTED, TRef<IInterface>());
            LogSystem(lcInfo, Tr("Connected to %1").arg(GetCaption()));
        } catch (const std::exception& error) {
            // The state stays at connecting, so the next pass tries again, about 5 seconds later,
            // until a connect succeeds or the database is turned off.
            LogSystem(lcError, Tr("Error connecting to %1: %2").arg(GetCaption(), MessageOf(error)));
        }
    }
    // Tested afresh and not as an else branch, so the pass that connects also runs the first tick.
    if (fState == dsConnected) {
        try {
            DoConnectedTick();
        } catch (const std::exception& error) {
            // The thread goes on: the next pass checks the connection.
            LogSystem(lcError, QStringLiteral("%1: %2").arg(GetCaption(), MessageOf(error)));
        }
    }
}

// Marks the state as changed but sends no connected or disconnected message; callers do that
// themselves, since not every transition has one.
void TBaseDatabase::SetState(TDatabaseState iValue)
{
    RunInUpdate([&] {
        fState = iValue;
        MarkChanged(cdDatabaseState);
    });
}

void TBaseDatabase::LogSystem(TLogCategory iCategory, const QString& iMessage) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(iCategory, iMessage);
}

// Connects first and sets Active only on success, so a failed attempt leaves the object inactive.
// An object that is already active returns at once, even if the thread is still trying to connect.
void TBaseDatabase::SetActiveSync()
{
    const TUpdateScope<TBaseDatabase> update(*this);
    if (GetActive())
        return;
    try {
        if (!GetEnabled())
            throw EMessage(Tr("Cannot connect to database because connection is disabled."));
        DoConnect();
        SetState(dsConnected);
        NotifyObservers(MSG_DATABASE_CONNECTED, TRef<IInterface>());
    } catch (const std::exception& error) {
        // Kept for GetErrorMessage; the bare throw below then passes the original exception on
        // with its type intact.
        fErrorMessage = MessageOf(error);
        SetState(dsDisconnected);
        throw;
    }
    // Active without the background connect and its "Connecting" line.
    fActivatingSync = true;
    SetActive(true);
    fActivatingSync = false;
}

void TBaseDatabase::DoTurnOn()
{
    TConfigObject::DoTurnOn();
    // During SetActiveSync the connection is already open, and going on would put the state back
    // to connecting and make the thread connect a second time.
    if (fActivatingSync || fState != dsDisconnected)
        return;
    LogSystem(lcInfo, Tr("Connecting to %1").arg(GetCaption()));
    SetState(dsConnecting);
    if (fConnectThread)
        fConnectThread->SignalEvent();
}

void TBaseDatabase::DoTurnOff()
{
    TConfigObject::DoTurnOff();
    if (fState == dsDisconnected)
        return;
    // Also reached from connecting, so the hook must cope with a connection that was never opened.
    // Observers can likewise get the disconnected message twice: once when the connection is lost
    // and again here.
    DoCloseConnection();
    SetState(dsDisconnected);
    NotifyObservers(MSG_DATABASE_DISCONNECTED, TRef<IInterface>());
}

TDatabaseState TBaseDatabase::GetState() const
{
    return LockedRead(fState);
}

QString TBaseDatabase::GetErrorMessage() const
{
    return LockedRead(fErrorMessage);
}

QString TBaseDatabase::GetID() const
{
    return GetObjectClassID();
}

QString TBaseDatabase::GetCaption() const
{
    // The custom caption wins when it isn't empty. The default comes from a virtual method, so a
    // descendant can replace the class description.
    return RunInRead([&] { return fCustomCaption.isEmpty() ? GetDefaultDatabaseCaption() : fCustomCaption; });
}

QString TBaseDatabase::GetDefaultDatabaseCaption() const
{
    return GetObjectClassDescription();
}

QString TBaseDatabase::GetCustomCaption() const
{
    return LockedRead(fCustomCaption);
}

void TBaseDatabase::SetCustomCaption(const QString& iValue)
{
    LockedWrite(fCustomCaption, iValue, 0x1);
}

// The source is searched by the term alone and the query then filters that result, so a descendant
// without a richer search still honours the other conditions.
TRef<IPlaylist> TBaseDatabase::SearchItemsEx(IItemSearchQuery* iQuery)
{
    const TRef<IPlaylist> found = SearchItems(iQuery->GetTerm());
    return iQuery->FilterItems(found.Get());
}

TRef<IPlaylist> TBaseDatabase::GetCurrentPlaylist(int iSubPlaylist)
{
    return GetPlaylist(Instance()->FakeNow(), iSubPlaylist);
}

TRef<IPlaylist> TBaseDatabase::GetNextPlaylist(int iSubPlaylist)
{
    // Date values count in days, so 1.0 / 24 is one hour: 14:20 asks for the slot at 15:20, and
    // 23:30 for 00:30 on the next day.
    return GetPlaylist(TDateTime(Instance()->FakeNow().Value() + 1.0 / 24), iSubPlaylist);
}

void TBaseDatabase::ExecuteSQL(const QString& iSQL)
{
    const TUpdateScope<TBaseDatabase> update(*this);
    // Checked before the hook, so a disconnected database raises ENotConnected even where SQL
    // isn't supported at all.
    CheckConnected();
    DoExecuteSQL(iSQL);
}

void TBaseDatabase::DoExecuteSQL(const QString& /*iSQL*/)
{
    throw EDBNotSupported(QStringLiteral("not implemented"));
}

bool TBaseDatabase::DoCheckConnectionAlive()
{
    // Without an override a connection counts as alive, and ConnectPass never sees it as lost.
    return true;
}

void TBaseDatabase::CheckConnected() const
{
    // Connecting is refused too; only a completed connect passes.
    if (GetState() != dsConnected)
        throw ENotConnected(QStringLiteral("Not connected."));
}

void TBaseDatabase::DoConnectedTick()
{
}

TDatabaseCapabilities TBaseDatabase::GetCapabilities() const
{
    return {};
}

TRef<IStrings> TBaseDatabase::GetSubPlaylists()
{
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    result->AddObject(Tr("Master Playlist"), cSubPlaylistSeconds);
    return result;
}

TRef<IStandardAttributeList> TBaseDatabase::GetStandardAttributes()
{
    // Hands out the object's own list, not a copy, so callers share it. GetAutoMixRules below
    // makes a new list on each call.
    return fStandardAttributes;
}

TRef<IAutoMixRuleList> TBaseDatabase::GetAutoMixRules()
{
    return MakeInstanceObject<TAutoMixRuleList>(Instance());
}

TRef<IPlaylistItem> TBaseDatabase::LookupByID(const QString& iID)
{
    // By default the ID and the internal ID are both taken as the ID that CreatePlaylistItem
    // understands; an external ID has no such mapping and is refused.
    return CreatePlaylistItem(iID);
}

TRef<IPlaylistItem> TBaseDatabase::LookupByInternalID(const QString& iID)
{
    return CreatePlaylistItem(iID);
}

TRef<IPlaylistItem> TBaseDatabase::LookupByExternalID(const QString& /*iID*/)
{
    throw EDBNotSupported(QStringLiteral("Not supported"));
}

TRef<IPlaylistItem> TBaseDatabase::LookupByFilename(const QString& iFilename)
{
    return ReverseLookup(iFilename);
}

// ---- TBaseAutoLockingDatabase ----

TRef<IPlaylist> TBaseAutoLockingDatabase::GetPlaylist(TDateTime iSlot, int iSubPlaylist)
{
    // The scope opens before the check, so the connection state can't change between the check and
    // the hook. The other wrappers keep the same order.
    const TUpdateScope<TBaseAutoLockingDatabase> update(*this);
    CheckConnected();
    return DoGetPlaylist(iSlot, iSubPlaylist);
}

TRef<IPlaylistItem> TBaseAutoLockingDatabase::CreatePlaylistItem(const QString& iID)
{
    const TUpdateScope<TBaseAutoLockingDatabase> update(*this);
    CheckConnected();
    return DoCreatePlaylistItem(iID);
}

TRef<IPlaylist> TBaseAutoLockingDatabase::SearchItems(const QString& iTerm)
{
    const TUpdateScope<TBaseAutoLockingDatabase> update(*this);
    CheckConnected();
    return DoSearchItems(iTerm);
}

void TBaseAutoLockingDatabase::SavePlaylistItem(IPlaylistItem* iItem)
{
    const TUpdateScope<TBaseAutoLockingDatabase> update(*this);
    CheckConnected();
    DoSavePlaylistItem(iItem);
}

void TBaseAutoLockingDatabase::FillDatabaseTree(IDatabaseTree* iTree, quint32 iParent,
                                                const TDatabaseNodeData& iParentData)
{
    const TUpdateScope<TBaseAutoLockingDatabase> update(*this);
    CheckConnected();
    DoFillDatabaseTree(iTree, iParent, iParentData);
}

TRef<IPlaylistItem> TBaseAutoLockingDatabase::ReverseLookup(const QString& iFilename)
{
    const TUpdateScope<TBaseAutoLockingDatabase> update(*this);
    // Unlike the other wrappers this one doesn't raise when disconnected: null covers no
    // connection, a failed lookup and an unknown file alike, so callers must test the result.
    if (GetState() != dsConnected)
        return {};
    try {
        return DoReverseLookup(iFilename);
    } catch (const std::exception&) {
        // A file the source cannot look up is simply not one of its items.
        return {};
    }
}

TRef<IPlaylistItem> TBaseAutoLockingDatabase::DoCreatePlaylistItem(const QString& /*iID*/)
{
    // Creating and saving items raise by default, because an empty result could pass for success.
    // The playlist and search defaults return an empty playlist instead, which callers can use
    // without a null test.
    throw EDBNotSupported(QStringLiteral("not implemented"));
}

void TBaseAutoLockingDatabase::DoSavePlaylistItem(IPlaylistItem* /*iItem*/)
{
    throw EDBNotSupported(QStringLiteral("not implemented"));
}

TRef<IPlaylist> TBaseAutoLockingDatabase::DoGetPlaylist(TDateTime /*iSlot*/, int /*iSubPlaylist*/)
{
    return Instance()->GetFactory()->CreatePlaylist();
}

TRef<IPlaylist> TBaseAutoLockingDatabase::DoSearchItems(const QString& /*iTerm*/)
{
    return Instance()->GetFactory()->CreatePlaylist();
}

void TBaseAutoLockingDatabase::DoFillDatabaseTree(IDatabaseTree* /*iTree*/, quint32 /*iParent*/,
                                                  const TDatabaseNodeData& /*iParentData*/)
{
}

TRef<IPlaylistItem> TBaseAutoLockingDatabase::DoReverseLookup(const QString& /*iFilename*/)
{
    return {};
}
