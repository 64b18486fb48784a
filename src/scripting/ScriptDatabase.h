#pragma once

// TScriptDatabase ("ScriptDatabase"): a music database whose operations are
// routines of a script file ("Filename"). The script is loaded, compiled and
// its main block run at every connect (so a fixed file is picked up at the
// next retry of the connect thread) and dropped at disconnect. Operations
// call the routine of the same name: CreatePlaylistItem and
// SavePlaylistItem must exist ("Missing function or procedure: %s"), the
// others are optional and have defaults. Every item handed out carries the
// database's unique ID, "script:" plus the file name, as its database.
//
// One script, one thread at a time: every call into the script (connect,
// the alive check and the tick on the connect thread, the operations on
// their callers' threads, GetCapabilities too) runs under the database's
// update lock, and each call runs under the engine's time budget
// ("Kestrova" / "Options" / "BackgroundScriptTimeLimit", 30000 ms; 0: no
// limit), so a stuck routine ends with an error and cannot hold the lock.

#include "DB/BaseDatabase.h"
#include "scripting/Engine/ScriptValue.h"

#include <memory>
#include <vector>

class TKestrovaScript;

class IScriptDatabase : public virtual IDatabase
{
    KV_INTERFACE_ID("{6C1F0E52-8A3B-4D7E-9B24-5E8F1A7C3D90}")
public:
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;

protected:
    ~IScriptDatabase() override = default;
};

class TScriptDatabase : public TBaseAutoLockingDatabase, public virtual IScriptDatabase
{
    KV_CLASS(TScriptDatabase, TBaseAutoLockingDatabase)

public:
    explicit TScriptDatabase(IInstanceData* iInstance);

    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    // "script:" and the file name.
    QString GetUniqueID() const override;
    // The script's GetCapabilities; empty without it or without a script.
    TDatabaseCapabilities GetCapabilities() const override;

protected:
    ~TScriptDatabase() override;

    // "Script (<file name>)".
    QString GetDefaultDatabaseCaption() const override;
    bool DoCheckConnectionAlive() override;
    void DoConnect() override;
    void DoCloseConnection() override;
    void DoExecuteSQL(const QString& iSQL) override;
    void DoConnectedTick() override;
    TRef<IPlaylistItem> DoCreatePlaylistItem(const QString& iID) override;
    void DoSavePlaylistItem(IPlaylistItem* iItem) override;
    TRef<IPlaylist> DoGetPlaylist(TDateTime iSlot, int iSubPlaylist) override;
    TRef<IPlaylist> DoSearchItems(const QString& iTerm) override;
    void DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) override;
    TRef<IPlaylistItem> DoReverseLookup(const QString& iFilename) override;

private:
    // The routine's index in the script, or -1; raises for a required one.
    int Routine(const QString& iName, bool iRequired) const;
    TPSValue Call(int iRoutine, std::vector<TPSValue>& ioArguments) const;
    TRef<IPlaylist> NewPlaylist();
    void Stamp(IPlaylist* iPlaylist) const;
    void ReleaseScript();

    QString fFilename;
    std::unique_ptr<TKestrovaScript> fScript;
};
