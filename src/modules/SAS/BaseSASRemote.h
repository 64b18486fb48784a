#pragma once

// TBaseSASRemote: the transport-independent half of the SAS console remote.
// It keeps what the console reported of its sources and faders, turns the
// console's messages into commands (fader open and close start and stop the
// player whose source is on the fader, PFL keys pre-listen it, GPIs run
// their commands, the cartwall's and voice tracking's sources drive those)
// and sends PFL, fader and channel packets when players and the cartwall
// change. Its descendants only move bytes (SendData; ReceiveBytes with what
// arrived) and call LinkStart and LinkReset when the link comes and goes.
//
// Threads: received bytes, the link's start and end and the hooks of the
// playout run on the remote's own message thread, under its lock. The
// public operations may be called from any thread: they hold the read lock
// while they resolve the source and send.

#include "Remotes/Core/BaseRemote.h"
#include "modules/SAS/SASRemoteIntf.h"

#include <QHash>

#include <array>

class IPlayerControl;

class TBaseSASRemote : public TBaseRemote, public virtual ISASRemote
{
    KV_CLASS(TBaseSASRemote, TBaseRemote)

public:
    explicit TBaseSASRemote(IInstanceData* iInstance);

    TSASRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TSASRemoteConfigData& iValue) override;
    void SendCommand(quint16 iCommand, const QByteArray& iData) override;
    quint8 GetFader(const QString& iSourceName) const override;
    TRef<IStrings> GetAllSources() const override;
    void SetFaderInputGain(const QString& iSourceName, qint8 iLevel) override;
    void SetFaderLevel(const QString& iSourceName, qint8 iLevel, quint16 iFadeTime) override;
    void SetPrelisten1On(const QString& iSourceName) override;
    void SetPrelisten1Off(const QString& iSourceName) override;
    void SetGPI(quint8 iNumber, quint8 iValue) override;
    void SetFaderStart(const QString& iSourceName, quint8 iStatus) override;
    void SetFaderReady(const QString& iSourceName) override;
    void ResetFaderReady(const QString& iSourceName) override;
    void FetchFaderStatus(const QString& iSourceName) override;
    quint8 GetFaderStatus(const QString& iSourceName) const override;
    void FetchFaderLevel(const QString& iSourceName) override;
    qint8 GetFaderLevel(const QString& iSourceName) const override;

    // The most 40 ms steps a fade can take on the console.
    static constexpr int cMaxFadeSteps = 255;
    // How often the levels of voice tracking's players are asked for.
    static constexpr int cVTPollInterval = 100;

protected:
    ~TBaseSASRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void SetGlobalState(TRemoteGlobalState iState, bool iValue) override;
    void DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue) override;
    void DoCartwallOnAirModeChange(TCartwallOnAirMode iOldMode, TCartwallOnAirMode iNewMode) override;

    // Hands one packet's bytes to the transport; raises when it cannot.
    virtual void SendData(const QByteArray& iBytes) = 0;

    // On the message thread. The link came up: reset the console, forget
    // its faders and select every source anew.
    void LinkStart();
    // The link went down: forget the faders.
    void LinkReset();
    // Reads the bytes, answers every packet and handles the good ones.
    void ReceiveBytes(const QByteArray& iChunk);
    // Send failures of the link's own traffic go to the log.
    void TrySendPacket(quint16 iCommand, const QByteArray& iData);

private:
    struct TSASFaderInfo
    {
        QString SourceName;
        quint8 Status = 0;
        qint8 Level = 0;
        qint8 ManualLevel = 0;
        qint32 LevelSum = 0;
        qint8 InputGain = 0;
    };

    // Announces, encodes and sends one packet.
    void SendPacket(quint16 iCommand, const QByteArray& iData);
    // The fader of a source the console reported; raises otherwise.
    quint8 FaderOf(const QString& iSourceName) const;
    void SendToSource(const QString& iSourceName, quint16 iCommand, const QByteArray& iTail = {});
    void ClearFader(quint8 iFader);
    void ClearFaders();

    void HandlePacket(const TSASPacket& iPacket);
    void HandleFaderStatus(quint8 iFader, quint8 iStatus);
    void HandlePFL(quint8 iFader, bool iOn);
    void HandleGPI(int iNumber, bool iOn);
    void UpdateLevelSum(quint8 iFader);
    // The commands of the console's own sources go straight to the router.
    void RouteCommand(const QString& iCommand);
    TRef<IPlayerControl> FindPlayer(const QString& iSourceName, TSASPlayerOptions& oOptions) const;
    void PollVTLevels();

    TSASRemoteConfigData fConfigData;
    TSASPacketReader fReader;
    std::array<TSASFaderInfo, 256> fFaderInfo{};
    QHash<QString, quint8> fActiveSources;
    // At most one poll of voice tracking's levels is on its way.
    bool fVTPollPending = false;
};
