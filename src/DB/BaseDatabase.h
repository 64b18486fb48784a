#pragma once

// TBaseDatabase: the base of every music database of the instance's
// database list. It keeps the connection state and runs one connect thread
// per database ("ConnectThread <unique ID>"), which connects while the
// database is turned on, checks a made connection and reconnects a lost
// one, a pass every 5 s or when woken. Every pass holds the object's update
// lock, so operations wait while a connect attempt runs. Connects and
// disconnects are announced to the observers (MSG_DATABASE_CONNECTED,
// MSG_DATABASE_DISCONNECTED) and written to the system log.
//
// TBaseAutoLockingDatabase is the variant for simple sources: its public
// operations take the update lock, check the connection and call one
// protected hook each.
//
// Stored: "CustomCaption" beside the configuration object's "Enabled".

#include "Classes/Config/ConfigObject.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/SystemLogEntry.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QString>

#include <atomic>
#include <memory>

// What SetState marks.
inline constexpr quint32 cdDatabaseState = 0x20000;

class TBaseDatabase : public TConfigObject, public virtual IDatabase, public virtual IItemLookup
{
    KV_CLASS(TBaseDatabase, TConfigObject)

public:
    explicit TBaseDatabase(IInstanceData* iInstance);

    void SetActiveSync() override;
    TDatabaseState GetState() const override;
    QString GetErrorMessage() const override;
    QString GetID() const override;
    // The custom caption when set, else GetDefaultDatabaseCaption.
    QString GetCaption() const override;
    TRef<IPlaylist> SearchItemsEx(IItemSearchQuery* iQuery) override;
    // Now is the instance's clock (FakeNow).
    TRef<IPlaylist> GetCurrentPlaylist(int iSubPlaylist) override;
    // The moment one hour from now, not the start of that hour.
    TRef<IPlaylist> GetNextPlaylist(int iSubPlaylist) override;
    // Under the update lock, connected only.
    void ExecuteSQL(const QString& iSQL) override;
    TDatabaseCapabilities GetCapabilities() const override;
    QString GetCustomCaption() const override;
    void SetCustomCaption(const QString& iValue) override;
    // One "Master Playlist" of 3600 s.
    TRef<IStrings> GetSubPlaylists() override;
    // The database's own list, not a copy.
    TRef<IStandardAttributeList> GetStandardAttributes() override;
    // A new empty list.
    TRef<IAutoMixRuleList> GetAutoMixRules() override;
    // By ID and internal ID: CreatePlaylistItem; by file name: ReverseLookup;
    // by external ID: "Not supported".
    TRef<IPlaylistItem> LookupByID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByExternalID(const QString& iID) override;
    TRef<IPlaylistItem> LookupByFilename(const QString& iFilename) override;

    // The connect thread's full name.
    QString ConnectThreadName() const;

protected:
    ~TBaseDatabase() override;

    // The thread is made here, where GetUniqueID answers for the real class.
    void AfterConstruction() override;
    // Stops the connect thread before the configuration object turns off.
    void BeforeDestroy() override;
    void DoTurnOn() override;
    void DoTurnOff() override;

    // The class description.
    virtual QString GetDefaultDatabaseCaption() const;
    // False (or raising) when a made connection is lost.
    virtual bool DoCheckConnectionAlive();
    // Opens the connection; raises on failure.
    virtual void DoConnect() = 0;
    virtual void DoCloseConnection() = 0;
    virtual void DoExecuteSQL(const QString& iSQL);
    // Raises ENotConnected ("Not connected.") unless connected.
    virtual void CheckConnected() const;
    // Once per pass of the connect thread while connected.
    virtual void DoConnectedTick();

    // One pass of the connect thread: the alive check of a made connection,
    // the connect attempt of a pending (or just lost) one, the tick.
    void ConnectPass();
    // Stores the state and marks cdDatabaseState; inside an update.
    void SetState(TDatabaseState iValue);
    // What GetErrorMessage answers.
    void SetErrorMessage(const QString& iValue);
    // The connect thread's pause after a pass: iTimeout ms or until woken.
    virtual void WaitForNextPass(TSimpleThread& iThread, quint32 iTimeout);

private:
    void ConnectThreadExecute(TSimpleThread& iThread);
    void LogSystem(TLogCategory iCategory, const QString& iMessage) const;

    QString fCustomCaption;
    QString fErrorMessage;
    TDatabaseState fState = dsDisconnected;
    std::unique_ptr<TSimpleThread> fConnectThread;
    TRef<IStandardAttributeList> fStandardAttributes;
    // SetActiveSync switches Active on without the background connect.
    bool fActivatingSync = false;
    std::atomic<bool> fDestroying{false};
};

class TBaseAutoLockingDatabase : public TBaseDatabase
{
    KV_CLASS(TBaseAutoLockingDatabase, TBaseDatabase)

public:
    using TBaseDatabase::TBaseDatabase;

    // Under the update lock and connected only, then the matching hook.
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, int iSubPlaylist) override;
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) override;
    TRef<IPlaylist> SearchItems(const QString& iTerm) override;
    void SavePlaylistItem(IPlaylistItem* iItem) override;
    void FillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) override;
    // No item while not connected, and none when the hook raises.
    TRef<IPlaylistItem> ReverseLookup(const QString& iFilename) override;

protected:
    ~TBaseAutoLockingDatabase() override = default;

    // Raise "not implemented".
    virtual TRef<IPlaylistItem> DoCreatePlaylistItem(const QString& iID);
    virtual void DoSavePlaylistItem(IPlaylistItem* iItem);
    // A new empty playlist of the factory.
    virtual TRef<IPlaylist> DoGetPlaylist(TDateTime iSlot, int iSubPlaylist);
    virtual TRef<IPlaylist> DoSearchItems(const QString& iTerm);
    // Adds nothing.
    virtual void DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData);
    // No item.
    virtual TRef<IPlaylistItem> DoReverseLookup(const QString& iFilename);
};
