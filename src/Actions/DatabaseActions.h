#pragma once

// The actions that bring the hour playlists of a database into a playlist:
// load, load and play, insert, insert and play or append the playlists of
// one or more hours (with advertising refresh, fixed start time,
// post-processing script and reports), and the synchronisation of a
// playlist with its database hours. Scheduled events use them to prepare
// the next hour.
//
// The hours are fetched on the caller's thread outside the playback
// control's lock; only the final change is made inside its update bracket,
// and the playing test of the kinds that start is made after it. When a
// fetch fails nothing reaches the control, but the versions of the hours
// fetched before were recorded.
//
// Stored after the base action's fields: "DatabaseID", "SubPlaylist", then
// for the playlist kinds "Hours", "PlaylistOptions" (one "PlaylistOption"
// element per member) and "PostprocessingScript".

#include "Actions/BaseAction.h"
#include "Actions/DatabaseActionTypes.h"

#include <QString>

class IDatabase;
class IPlaylist;

class IDatabaseAction : public virtual IInterface
{
    KV_INTERFACE_ID("{C81F4A3E-7B25-4D90-9E6A-2F05D8B1C734}")
public:
    // The unique ID of the database; empty: the first active one.
    virtual QString GetDatabaseID() const = 0;
    virtual void SetDatabaseID(const QString& iValue) = 0;
    virtual qint32 GetSubPlaylist() const = 0;
    virtual void SetSubPlaylist(qint32 iValue) = 0;

protected:
    ~IDatabaseAction() override = default;
};

class IDatabasePlaylistAction : public virtual IInterface
{
    KV_INTERFACE_ID("{5D0B7E92-A1C4-4F36-8B7D-E93A62F0154C}")
public:
    virtual DatabaseAction::TPlaylistActionOptions GetPlaylistOptions() const = 0;
    virtual void SetPlaylistOptions(DatabaseAction::TPlaylistActionOptions iValue) = 0;

protected:
    ~IDatabasePlaylistAction() override = default;
};

class TBaseDatabaseAction : public TBaseAction, public virtual IDatabaseAction
{
    KV_CLASS(TBaseDatabaseAction, TBaseAction)

public:
    explicit TBaseDatabaseAction(IInstanceData* iInstance);

    QString GetDatabaseID() const override;
    void SetDatabaseID(const QString& iValue) override;
    qint32 GetSubPlaylist() const override;
    void SetSubPlaylist(qint32 iValue) override;

protected:
    ~TBaseDatabaseAction() override;

    // The database of DatabaseID ("Unknown database: %s"), or without one
    // the first active database ("No active database connection found.").
    TRef<IDatabase> GetDatabase() const;

private:
    QString fDatabaseID;
    qint32 fSubPlaylist = 0;
};

class TBaseDatabasePlaylistAction : public TBaseDatabaseAction, public virtual IDatabasePlaylistAction
{
    KV_CLASS(TBaseDatabasePlaylistAction, TBaseDatabaseAction)

public:
    explicit TBaseDatabasePlaylistAction(IInstanceData* iInstance);

    DatabaseAction::TPlaylistActionOptions GetPlaylistOptions() const override;
    void SetPlaylistOptions(DatabaseAction::TPlaylistActionOptions iValue) override;
    qint32 GetHours() const;
    void SetHours(qint32 iValue);
    QString GetPostprocessingScript() const;
    void SetPostprocessingScript(const QString& iValue);

protected:
    enum class TMode { Load, LoadAndPlay, Insert, InsertAndPlay, Append };

    ~TBaseDatabasePlaylistAction() override;

    // Fetches Hours hours from the current (or next) one and hands them to
    // the playlist as iMode says.
    void FetchAndApply(int iDefaultPlaylist, double iTimeOffset, TMode iMode);

private:
    // The hour's playlist with the options applied; oVersion its database version.
    TRef<IPlaylist> FetchHour(TDateTime iSlot, QString& oVersion);
    void RefreshAdvertising(IDatabase* iDatabase, TDateTime iSlot, IPlaylist* iPlaylist);
    void SetFixedTime(TDateTime iSlot, IPlaylist* iPlaylist) const;
    void RunPostprocessingScript(IPlaylist* iPlaylist) const;
    void SkipToCurrentTime(TDateTime iFirstSlot, IPlaylist* iPlaylist) const;

    qint32 fHours = 1;
    DatabaseAction::TPlaylistActionOptions fPlaylistOptions;
    QString fPostprocessingScript;
};

#define KV_DATABASE_PLAYLIST_ACTION(Name)                                                                              \
    class Name final : public TBaseDatabasePlaylistAction                                                              \
    {                                                                                                                  \
        KV_CLASS(Name, TBaseDatabasePlaylistAction)                                                                    \
                                                                                                                       \
    public:                                                                                                            \
        explicit Name(IInstanceData* iInstance);                                                                       \
                                                                                                                       \
    protected:                                                                                                         \
        ~Name() override = default;                                                                                    \
        void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;                                             \
    };

// Replaces the content.
KV_DATABASE_PLAYLIST_ACTION(TDatabaseLoadPlaylistAction)
// Replaces the content and starts.
KV_DATABASE_PLAYLIST_ACTION(TDatabaseLoadAndPlayPlaylistAction)
// Inserts at the next position.
KV_DATABASE_PLAYLIST_ACTION(TDatabaseInsertPlaylistAction)
// Inserts at the next position and starts.
KV_DATABASE_PLAYLIST_ACTION(TDatabaseInsertAndPlayPlaylistAction)

#undef KV_DATABASE_PLAYLIST_ACTION

// Appends at the end; made new with NextPlaylist.
class TDatabaseAppendPlaylistAction final : public TBaseDatabasePlaylistAction
{
    KV_CLASS(TDatabaseAppendPlaylistAction, TBaseDatabasePlaylistAction)

public:
    using TBaseDatabasePlaylistAction::TBaseDatabasePlaylistAction;

protected:
    ~TDatabaseAppendPlaylistAction() override = default;
    // After the fields got their defaults; a stored action loads its own.
    void AfterConstruction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

// Brings the playlist's database hours up to their newest versions.
class TDatabaseSyncAction final : public TBaseDatabaseAction
{
    KV_CLASS(TDatabaseSyncAction, TBaseDatabaseAction)

public:
    using TBaseDatabaseAction::TBaseDatabaseAction;

protected:
    ~TDatabaseSyncAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};
