#pragma once

// The events of every background script: program announcements (on air, a
// player starts, an item stops, a command arrives ...) call the script
// procedure of the matching name with the announced values, and four timer
// procedures let a script ask for MSG_SCRIPT_TIMER messages on its own
// queue. All calls come on the owning background script's thread.
//
// A timer fires every Interval ms measured from the end of its previous
// handler until it is disabled; enabling it again starts a fresh chain (the
// message of the old one carries an old random value and is dropped).

#include "scripting/BaseScriptPlugin.h"

#include <QHash>
#include <QString>

#include <mutex>

class TCoreNotificationScriptPlugin : public TBaseNotificationScriptPlugin
{
    KV_CLASS(TCoreNotificationScriptPlugin, TBaseNotificationScriptPlugin)

public:
    // The ID of the simple timer.
    static constexpr const char* cSimpleTimerID = "$TIMER$";

    // iMessageHandle: the queue of the owning background script.
    TCoreNotificationScriptPlugin(IInstanceData* iInstance, TMessageHandle iMessageHandle);

    void OnCompile(IScript* iScript) override;

    // The script procedures in declaration order.
    static QStringList EventNames();

    void EnableTimerEx(const QString& iID, int iInterval);
    void DisableTimerEx(const QString& iID);

protected:
    ~TCoreNotificationScriptPlugin() override;

    void BindMethods(TScriptMethodBinder& ioBinder) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    struct TTimerInfo
    {
        int RandomValue = 0;
        int Interval = 0;
    };

    void HandleTimer(const TMessageRec& iMessage);
    void PostTimer(const QString& iID, int iRandomValue, int iInterval) const;

    TScriptRoutine fOnOnAir;
    TScriptRoutine fOnOffAir;
    TScriptRoutine fOnAutomationOn;
    TScriptRoutine fOnAutomationOff;
    TScriptRoutine fOnPlayerStart;
    TScriptRoutine fOnPlayerStop;
    TScriptRoutine fOnPlayerEOFWarning;
    TScriptRoutine fOnPlayerStateChange;
    TScriptRoutine fOnPlayerPFLOn;
    TScriptRoutine fOnPlayerPFLOff;
    TScriptRoutine fOnPlaylistChange;
    TScriptRoutine fOnCartwallPlayerStart;
    TScriptRoutine fOnCartwallPlayerStop;
    TScriptRoutine fOnCartwallPlayerEOFWarning;
    TScriptRoutine fOnCartwallOnAirModeChange;
    TScriptRoutine fOnCartwallPlayerStateChange;
    TScriptRoutine fOnCartwallPlayerStateChangeEx;
    TScriptRoutine fOnCartwallActivePageChange;
    TScriptRoutine fOnItemStart;
    TScriptRoutine fOnItemStop;
    TScriptRoutine fOnItemCueMarker;
    TScriptRoutine fOnItemMetadata;
    TScriptRoutine fOnPFLOn;
    TScriptRoutine fOnPFLOff;
    TScriptRoutine fOnExtPFLOn;
    TScriptRoutine fOnExtPFLOff;
    TScriptRoutine fOnPlaylistEmpty;
    TScriptRoutine fOnExecuteCommand;
    TScriptRoutine fOnTimerEx;
    TScriptRoutine fOnTimer;
    TScriptRoutine fOnRuntimeDataChange;
    TScriptRoutine fOnSerialData;
    TScriptRoutine fOnSystemLog;
    TScriptRoutine fOnAfterEditPlaylistItem;

    TMessageHandle fMessageHandle;
    // Script procedures may be declared from any thread's compile, but are
    // called on the owner's; the lock only guards the table.
    mutable std::mutex fTimersLock;
    QHash<QString, TTimerInfo> fTimers;
};
