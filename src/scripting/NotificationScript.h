#pragma once

// A background script: a script file that stays compiled while the program
// runs and whose event procedures react to program messages. Each one is a
// configuration object with a thread of its own; the file is loaded,
// compiled and run on it when the object is switched on (a switch from
// another thread loads it there, under the object's lock). A file of event
// procedures only is a whole script; a main block is never run. ONLOAD runs
// after loading, ONUNLOAD before the script goes.
//
// With the option "Automatically reload when changed on disk" the file's
// modification time is looked at every second, and a change turns the
// script off and on again (a reload that fails leaves it off until it is
// switched on by hand). An error of an event procedure is logged once per
// message with its line and column; the script keeps receiving later ones.
// Every call into the script runs under the engine's budget (setting
// "Kestrova" / "Options" / "BackgroundScriptTimeLimit", ms, default 30000,
// 0: none), so a runaway procedure ends with an error and the thread goes on.
// What the script's values hold counts across calls ("ScriptMemoryLimit",
// MiB, default 512): past it the script is unloaded with a log line, and
// its memory goes back.
//
// The list switches its scripts on at the instance's start-up in the
// playout run mode only, and off at shutdown, on a thread of its own (the
// scripts' ONLOAD runs there). It does not share its lock with its scripts,
// so one script's procedure never holds up another's.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"
#include "modules/Scripting/NotificationScriptIntf.h"
#include "scripting/Engine/ScriptValue.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TKestrovaNotificationScript;

// A background script's procedures called from other threads (REST
// requests): under the script object's lock, so never beside one of its
// event procedures or another caller, and under the engine's budget.
class IScriptProcedureHost : public virtual IInterface
{
    KV_INTERFACE_ID("{4D2A7E15-9C3B-4F81-A6E0-2B5D8C1F7A34}")
public:
    // Whether the loaded script declares the procedure (by name, letter
    // case ignored). Answers at once, also while the script runs.
    virtual bool HasProcedure(const QString& iName) const = 0;
    // Calls the procedure with the arguments, var parameters written back;
    // false when no script is loaded or it declares no such procedure.
    // Raises "Background script busy" when the lock is not free within
    // iTimeout ms; errors of the procedure pass on. iStop (may be null)
    // ends the call when set. A call the engine ends (its time limit, a
    // stop, the memory cap) is logged with the script and the procedure.
    virtual bool CallProcedure(const QString& iName, std::vector<TPSValue>& ioArguments, quint32 iTimeout,
                               const std::atomic<bool>* iStop = nullptr) = 0;

protected:
    ~IScriptProcedureHost() override = default;
};

class TNotificationScript : public TConfigObject, public virtual INotificationScript, public virtual IScriptProcedureHost
{
    KV_CLASS(TNotificationScript, TConfigObject)

public:
    static constexpr qint32 cFileAgeCheckInterval = 1000;
    static constexpr int cDefaultTimeLimit = 30000;

    explicit TNotificationScript(IInstanceData* iInstance);

    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    TNotificationScriptOptions GetOptions() const override;
    void SetOptions(TNotificationScriptOptions iValue) override;
    bool IsLoaded() const override;
    bool HasMethod(const QString& iName) const override;
    bool HasProcedure(const QString& iName) const override;
    bool CallProcedure(const QString& iName, std::vector<TPSValue>& ioArguments, quint32 iTimeout,
                       const std::atomic<bool>* iStop = nullptr) override;

protected:
    ~TNotificationScript() override;

    void AfterConstruction() override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void FreeScript();
    // Unloads a script that its runtime ended for good (past its memory cap).
    void EndIfExhausted();
    void CheckFileAge();
    void PostFileAgeCheck();
    void Deliver(const TMessageRec& iMessage);

    std::unique_ptr<TKestrovaNotificationScript> fScript;
    QString fFilename;
    TNotificationScriptOptions fOptions{nsoAutoReload};
    QDateTime fLastFileAge;
    bool fLastFileAgeSuccess = false;
    bool fIsLoaded = false;
    QStringList fExistingCachedMethods;
    // The procedures of the loaded script, read without the object's lock
    // (which a running procedure holds).
    mutable std::mutex fProceduresLock;
    QStringList fProcedures;
};

class TNotificationScriptList : public TConfigObjectList, public virtual INotificationScriptList
{
    KV_CLASS(TNotificationScriptList, TConfigObjectList)

public:
    explicit TNotificationScriptList(IInstanceData* iInstance);

    TRef<INotificationScript> GetScript(int iIndex) const;

protected:
    ~TNotificationScriptList() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
};
