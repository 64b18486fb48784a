#pragma once

// TDHDControlAPIRemote ("DHDControlAPI"): one DHD console through its
// Control API, JSON messages over a WebSocket ("ws", or "wss" with the
// console's certificate checked). Fader starts, PFL, fader levels, sources
// and logics the console reports become commands for players, the
// cartwall, voice tracking, cart players and the configured logic
// commands; player, cartwall, cart-player and global states go back as
// fader on/off and level, PFL, labels, logic values and the cartwall's
// button list on the console.
//
// The token, when set, authenticates the connection; it is never logged.
//
// Threads: the connect thread runs the start of each connection, the read
// thread the console's messages, the remote's own message thread the
// playout's changes. What they share (the sources on the faders, the
// states last reported and shown, the button list last sent) is under a
// mutex of its own, never the remote's lock; the mapping tables are the
// copy taken when the remote was turned on. Messages go out after that
// mutex is released.

#include "Remotes/Network/WebSocketRemote.h"
#include "modules/DHD/DHDControlAPIProtocol.h"
#include "modules/DHD/DHDRemoteIntf.h"

#include <QStringList>

#include <array>
#include <mutex>
#include <vector>

class ICartwallControl;
class IPersistentObject;

class TDHDControlAPIRemote final : public TBaseJSONWebSocketRemote, public virtual IDHDControlAPIRemote
{
    KV_CLASS(TDHDControlAPIRemote, TBaseJSONWebSocketRemote)

public:
    explicit TDHDControlAPIRemote(IInstanceData* iInstance);

    TDHDControlAPIRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TDHDControlAPIRemoteConfigData& iValue) override;
    void QueryNode(const QString& iPath) override;
    void SetNodeValue(const QString& iPath, const IPersistentStorage* iValue) override;
    void SetNodeValueString(const QString& iPath, const QString& iValue) override;
    void SetNodeValueNumber(const QString& iPath, float iValue) override;
    void SetNodeValueBoolean(const QString& iPath, bool iValue) override;

protected:
    ~TDHDControlAPIRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    QString GetURL() const override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoAfterConnect() override;
    void DoAfterDisconnect() override;
    void DoJSONMessage(IPersistentStorage* iData) override;

    void SetGlobalState(TRemoteGlobalState iState, bool iValue) override;
    void DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOldState, TPlayerState iNewState,
                             TPlayerState iCurrentState, IPlaylistItem* iItem, bool iAfterEOFWarning) override;
    void DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue) override;
    void DoCartwallOnAirModeChange(TCartwallOnAirMode iOldMode, TCartwallOnAirMode iNewMode) override;
    void DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState) override;

private:
    struct TPlayerInfo
    {
        bool FaderStartState = false;
        bool PFLState = false;
        TDHDPlayerState LastDHDState = psIdle;

        friend bool operator==(const TPlayerInfo&, const TPlayerInfo&) = default;
    };
    // Per mixer: the source last reported on each fader 1..96 (0: none)
    // and the fader 1..96 carrying each source 1..250 (0: none).
    struct TMixerInfo
    {
        std::array<int, cMaxDHDFader + 1> FaderSource{};
        std::array<int, cMaxDHDChannel + 1> SourceFader{};
    };
    // An element's fader, both numbers from 0.
    struct TFader
    {
        int Mixer = -1;
        int Fader = -1;
        bool IsValid() const { return Mixer >= 0; }
        friend bool operator==(const TFader&, const TFader&) = default;
    };
    using TMessages = std::vector<TRef<IPersistentObject>>;

    // Under fStateLock.
    TFader FaderOf(int iMixer, int iFaderChannel, int iFader) const;
    void Subscribe(TMessages& ioMessages) const;
    void BuildButtonList(TMessages& ioMessages);
    void UpdateCartPlayers(TMessages& ioMessages);
    void HandleLeaf(const QString& iPath, const IPersistentStorage& iValue, QStringList& ioCommands,
                    TMessages& ioMessages);
    void HandleLogic(int iLogic, bool iOn, QStringList& ioCommands);
    void HandleFaderStart(const TFader& iFader, bool iOn, QStringList& ioCommands);
    void HandlePFL(const TFader& iFader, bool iOn, QStringList& ioCommands);
    void HandleFaderLevel(const TFader& iFader, double iLevel, QStringList& ioCommands);
    void SetStateLogics(const TDHDStateLogics& iLogics, TDHDPlayerState iOld, TDHDPlayerState iNew, bool iAll,
                        TMessages& ioMessages) const;
    // "NOVT " for a player on a voice-tracking channel's fader.
    QString VTPrefix(const TFader& iFader) const;

    // Outside fStateLock: each message as one text; nothing while no
    // connection is up or the console has not accepted the token yet.
    void Send(const TMessages& iMessages);
    void SendAlways(const IPersistentObject* iMessage);
    bool IsReady() const;
    // "DHD Control API: Error: %s" with the message, its token left out.
    void LogError(const IPersistentStorage& iMessage) const;

    TDHDControlAPIRemoteConfigData fConfigData;

    // The run, taken when the remote is turned on.
    TDHDControlAPIRemoteConfigData fRun;
    TRef<ICartwallControl> fCartwall;

    mutable std::mutex fStateLock;
    bool fAuthSuccess = false;
    TPlayerConfigArray<TPlayerInfo> fPlayerInfo;
    bool fCartwallFaderStart = false;
    bool fCartwallPFL = false;
    // -1 before the first update of a connection.
    std::array<int, cDHDCartPlayerCount> fCartPlayerInfo{};
    std::array<TMixerInfo, cDHDControlAPIMixerCount> fMixerInfo{};
    QString fPreviousCartwallJSON;
};
