#pragma once

// The action that generates the hour playlists of a library database ahead
// of time: for the next Hours hours of the database's default station and
// one sub-playlist it looks up the hour, music and transition templates
// assigned to each hour, runs the playlist generator and stores the result.
// Hours that already have a playlist are kept (unless Overwrite, or
// OverwriteErrors and the stored one fails its error check); an unbroken
// run of stored hours at the start is skipped in one step. Progress goes to
// the system log; each hour is stored as soon as it is made, so a run that
// fails half-way keeps what it stored.
//
// Stored after the database action's fields, each omitted at its default:
// "Hours" (1), "IncludeCurrent", "Overwrite", "OverwriteErrors", "DebugLog"
// (all false). With DebugLog the generator writes its decision log to
// "SchedulerLog-<database ID>-<station>-<yyyymmdd-hhnnss>.txt" in the
// scheduler log folder (else the instance's root folder), one per run.

#include "Actions/DatabaseActions.h"
#include "DB/DBTypes.h"
#include "Foundation/DateTimeTools.h"

#include <QString>

class IDBAccess;
class IDBPlaylistGenerator;

// An action on the program's own library databases.
class IDBAction : public virtual IDatabaseAction
{
    KV_INTERFACE_ID("{E94D3D18-BAC4-427D-906B-E931F755716F}")
protected:
    ~IDBAction() override = default;
};

class IDBGeneratePlaylistsAction : public virtual IDBAction
{
    KV_INTERFACE_ID("{22EA6D74-934C-43C5-B3D0-50F7475FCDA9}")
protected:
    ~IDBGeneratePlaylistsAction() override = default;
};

class TBaseDBAction : public TBaseDatabaseAction, public virtual IDBAction
{
    KV_CLASS(TBaseDBAction, TBaseDatabaseAction)

public:
    using TBaseDatabaseAction::TBaseDatabaseAction;

protected:
    ~TBaseDBAction() override = default;
};

class TDBGeneratePlaylistsAction : public TBaseDBAction, public virtual IDBGeneratePlaylistsAction
{
    KV_CLASS(TDBGeneratePlaylistsAction, TBaseDBAction)

public:
    explicit TDBGeneratePlaylistsAction(IInstanceData* iInstance);

    qint32 GetHours() const;
    void SetHours(qint32 iValue);
    bool GetIncludeCurrent() const;
    void SetIncludeCurrent(bool iValue);
    bool GetOverwrite() const;
    void SetOverwrite(bool iValue);
    bool GetOverwriteErrors() const;
    void SetOverwriteErrors(bool iValue);
    bool GetDebugLog() const;
    void SetDebugLog(bool iValue);

    // The decision log of a run starting at iStartTime (local clock):
    // iFolder (ending in a path delimiter) and
    // "SchedulerLog-<database ID>-<station>-<yyyymmdd-hhnnss>.txt", where
    // every character of the ID and the station that is not safe in a file
    // name (path separators included) becomes "_". The name always lies
    // directly in iFolder.
    static QString DecisionLogFileName(const QString& iFolder, const QString& iDatabaseID, const QString& iStation,
                                       TDateTime iStartTime);

protected:
    ~TDBGeneratePlaylistsAction() override;

    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

    // The generator of one run (the playlist generator; tests put in their own).
    virtual TRef<IDBPlaylistGenerator> CreateGenerator(IDBAccess* iDatabase, const QString& iStation,
                                                       TDateTime iReferenceSlot, const TDBSeasonConfigArray& iSeasons,
                                                       const QString& iLogFileName);
    // The plain local clock, which names the decision log.
    virtual TDateTime LocalNow() const;

private:
    qint32 fHours = 1;
    bool fIncludeCurrent = false;
    bool fOverwrite = false;
    bool fOverwriteErrors = false;
    bool fDebugLog = false;
};
