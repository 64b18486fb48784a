#pragma once

// TBaseRemote: the base of every remote control. It hands text commands to
// the remote controller as MSG_REMOTE_COMMAND messages to its observers,
// keeps the five global states (on air, PFL, external PFL, automation of the
// first playlist, voice tracking) from the instance's messages and, for
// classes with ObservePlayoutAttribute(true), passes the playout's player,
// automation, voice-tracking and cartwall messages to one hook per kind.
//
// The remote keeps a copy of the instance's playout configuration (the
// counts of playlists, players and cart players) from its creation: console
// remotes store and map only the players it names (PlayerConfigArray.h).
//
// Messages are handled only while the remote runs (enabled and active);
// the hooks run on the remote's message queue thread, the shared "Default"
// dispatch thread unless a class declares another queue kind.

#include "Actions/RemoteTypes.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QString>
#include <QVariantList>

#include <array>

class IPlaylistItem;
class IPlayoutModule;
class IVTModule;

// True: the class receives the playout's messages (see TBaseRemote).
class ObservePlayoutAttribute : public TSingleAttribute<bool>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseRemoteClassConfig : public TSerializableObjectClassConfig
{
    KV_CLASS(TBaseRemoteClassConfig, TSerializableObjectClassConfig)

public:
    explicit TBaseRemoteClassConfig(TClass iClass);

    bool ObservePlayout() const { return fObservePlayout; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    bool fObservePlayout = false;
};

class TBaseRemote : public TConfigObject, public virtual IRemote
{
    KV_CLASS(TBaseRemote, TConfigObject)

public:
    explicit TBaseRemote(IInstanceData* iInstance);

    // Posts MSG_REMOTE_COMMAND [iCommand] to the observers (among them the
    // remote controller) and returns; nothing for an empty text. Any thread.
    void ExecuteCommand(const QString& iCommand);
    // iFormat with %1, %2 ... filled from iArgs.
    void ExecuteCommandFmt(const QString& iFormat, const QVariantList& iArgs);
    // "ON AIR"/"OFF AIR" for gsOnAir, "AUTOMATION 1 ON"/"... OFF" for
    // gsAutomation1; nothing for the other states.
    void ExecuteGlobalStateCommand(TRemoteGlobalState iState, bool iValue);

    const TBaseRemoteClassConfig& GetRemoteClassConfig() const;
    bool GetGlobalState(TRemoteGlobalState iState) const;
    // The copy taken at creation; never changes.
    const TPlayoutConfig& GetPlayoutConfig() const { return fPlayoutConfig; }

protected:
    ~TBaseRemote() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

    // The hooks, on the message thread; playlists and players count from 0.
    virtual void SetGlobalState(TRemoteGlobalState iState, bool iValue);
    virtual void DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOldState, TPlayerState iNewState,
                                     TPlayerState iCurrentState, IPlaylistItem* iItem, bool iAfterEOFWarning);
    virtual void DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue);
    virtual void DoPlayerEOFWarning(int iPlaylist, int iPlayer);
    // Stores iNewMode.
    virtual void DoCartwallOnAirModeChange(TCartwallOnAirMode iOldMode, TCartwallOnAirMode iNewMode);
    // iPlayer counts from 1, as the cartwall sends it.
    virtual void DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState);

    const TPlayoutConfig fPlayoutConfig;
    // Either may be empty.
    TRef<IPlayoutModule> fPlayoutModule;
    TRef<IVTModule> fVTModule;
    std::array<bool, 5> fGlobalStates{};
    TCartwallOnAirMode fLastCartwallOnAirMode = oamOnAir;

private:
    void DispatchPlayoutMessage(const TMessageRec& iMessage);
    TPlayerState CurrentPlayerState(int iPlaylist, int iPlayer, TPlayerState iFallback) const;
};
