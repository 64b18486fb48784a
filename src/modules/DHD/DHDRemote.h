#pragma once

// TDHDRemote ("DHD", formerly "RM4200D"): one DHD mixing console (ECP
// series, RM4200D, RM3200D) over TCP or a serial port. Console logics
// start and stop players, cart players, voice tracking, the cartwall mode
// and global states, and run the commands configured per logic; player,
// cartwall, cart-player and global states go back to the console as
// logics, fader on/off and levels, PFL and channel labels.
//
// Threads: everything runs on the remote's own message thread. The TCP
// client's read thread only cuts the bytes into packets and posts each to
// that thread (MSG_DHD_RECEIVE from the remote itself), and its connect
// thread posts the start of a connection (MSG_DATA_READY from the remote
// itself); neither takes the remote's lock, which turning off holds while
// it waits for them. Serial data reaches the message thread as the port's
// MSG_COMPORT_DATA. Sends may come from any thread (scripts, actions):
// they read the settings under the read lock and write to the connection
// or queue to the port at once.

#include "Remotes/Core/BaseRemote.h"
#include "modules/DHD/DHDPacketProtocol.h"
#include "modules/DHD/DHDRemoteIntf.h"

#include <QElapsedTimer>
#include <QMap>

#include <atomic>
#include <memory>
#include <mutex>

class ICartwallControl;
class IComPort;
class TSimpleBufferedAsyncTCPClient;

class TDHDRemote final : public TBaseRemote, public virtual IDHDRemote
{
    KV_CLASS(TDHDRemote, TBaseRemote)

public:
    explicit TDHDRemote(IInstanceData* iInstance);

    TDHDConsoleType GetConsoleType() const override;
    void SetConsoleType(TDHDConsoleType iValue) override;
    TCommunicationMode GetCommunicationMode() const override;
    void SetCommunicationMode(TCommunicationMode iValue) override;
    QString GetSerialPort() const override;
    void SetSerialPort(const QString& iValue) override;
    QString GetHostname() const override;
    void SetHostname(const QString& iValue) override;
    qint32 GetTCPPort() const override;
    void SetTCPPort(qint32 iValue) override;
    TDHDLevelNotification GetLevelNotification() const override;
    void SetLevelNotification(TDHDLevelNotification iValue) override;
    TRef<IStrings> GetToolboxLogicIDs() const override;
    TRef<IStrings> GetToolboxAudioIDs() const override;
    TRef<IStrings> GetToolboxFaderChannels() const override;
    // The three lists of the configuration tool's export at once (the
    // remote dialog's import); a list that is the same changes nothing.
    void SetToolboxLists(const QStringList& iLogicIDs, const QStringList& iAudioIDs, const QStringList& iFaderChannels);
    TDHDRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TDHDRemoteConfigData& iValue) override;
    TRef<IConfigValues> GetConsoleConfig() const override;
    void SetConsoleConfig(IConfigValues* iValue) override;

    void SendPacket(quint32 iID, const QByteArray& iData) override;
    void SendPacketRaw(quint32 iID, qint32 iLength, quint8 iData0, quint8 iData1, quint8 iData2, quint8 iData3,
                       quint8 iData4, quint8 iData5, quint8 iData6, quint8 iData7) override;
    void SetMonitorChannel(quint8 iNumber, quint16 iLeft, quint16 iRight) override;
    void SetPFL(quint16 iChannel, bool iValue, bool iAutoMute) override;
    void SetAllPFLOff() override;
    void SetFaderOn(quint16 iChannel, bool iValue) override;
    void SetFaderLevel(quint16 iFader, qint16 iValue) override;
    void SetLogic(quint16 iAddress, bool iValue) override;
    void RequestLogic(quint16 iAddress) override;
    void SetChannelInputNumber(quint16 iFader, quint16 iChannel) override;
    void SetOutputRouting(quint32 iOutput, quint32 iInput) override;
    void SetChannelDisplay(quint16 iChannel, const QString& iText) override;
    void ResetChannelDisplay(quint16 iChannel) override;
    void RequestChannelInputNumber(quint16 iFader) override;
    void RequestFaderOn(quint16 iFader) override;
    void RequestFaderLevel(quint16 iFader) override;
    QList<TDHDChannelInfo> GetChannels() const override;
    bool TryGetChannelState(qint32 iChannel, TDHDChannelState& oState) const override;

protected:
    ~TDHDRemote() override;

    void AfterConstruction() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

    void SetGlobalState(TRemoteGlobalState iState, bool iValue) override;
    void DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOldState, TPlayerState iNewState,
                             TPlayerState iCurrentState, IPlaylistItem* iItem, bool iAfterEOFWarning) override;
    void DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue) override;
    void DoCartwallOnAirModeChange(TCartwallOnAirMode iOldMode, TCartwallOnAirMode iNewMode) override;
    void DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState) override;

private:
    // What the console last reported of a player's logics, and the state
    // its logics show.
    struct TPlayerRunState
    {
        bool StartLogicState = false;
        bool PFLLogicState = false;
        TDHDPlayerState LastDHDState = psIdle;

        friend bool operator==(const TPlayerRunState&, const TPlayerRunState&) = default;
    };
    struct TChannelEntry
    {
        TDHDChannelInfo Info;
        TDHDChannelState State;
    };

    TDHDCommandPackets Packets() const { return TDHDCommandPackets(fConsoleType); }
    // Frames, announces and writes; raises.
    void WritePacket(const TDHDPacket& iPacket);
    // Builds and writes the packets; failures go to the log as
    // "DHD: Cannot send packet: %s".
    template <class F>
    void TrySend(F&& iBuild);
    bool IsConnected() const;

    // Read thread of the TCP client.
    void TCPDataReceived(const QByteArray& iData);
    void LogReceiveError(const TDHDReadResult::TError& iError) const;
    // Message thread.
    void SerialDataReceived(const QByteArray& iData);
    void HandleReadResult(const TDHDReadResult& iResult);
    void HandlePacket(const TDHDPacket& iPacket);
    void HandleLogic(int iLogic, bool iOn);
    void HandleLevel(bool iChannel, int iNumber, double iLevel);
    void RunOnConnect();
    void UpdateCartPlayerLogics();
    void SetStateLogics(const TDHDStateLogics& iLogics, TDHDPlayerState iOld, TDHDPlayerState iNew, bool iAll);
    void SwitchLogicsOff();
    bool IsAutomation(int iPlaylist) const;
    // "NOVT " when the start logic is one of the voice-tracking channels'.
    QString VTPrefix(int iStartLogic) const;

    // Settings.
    TDHDConsoleType fConsoleType = ctFirmware7;
    TCommunicationMode fCommunicationMode = cmTCP;
    QString fSerialPort;
    QString fHostname;
    qint32 fTCPPort = 2008;
    TDHDLevelNotification fLevelNotification = lnNone;
    TRef<IStrings> fToolboxLogicIDs;
    TRef<IStrings> fToolboxAudioIDs;
    TRef<IStrings> fToolboxFaderChannels;
    TDHDRemoteConfigData fConfigData;
    TRef<IConfigValues> fConsoleConfig;

    // Run state, on the message thread (under the object's lock).
    bool fRunning = false;
    TPlayerConfigArray<TPlayerRunState> fPlayerStates;
    bool fCartwallStartLogicState = false;
    bool fCartwallPFLLogicState = false;
    // The state each cart player's logics show; -1 before the first update.
    std::array<int, cDHDCartPlayerCount> fCartPlayerStates{};
    QMap<int, TChannelEntry> fChannels;
    TRef<ICartwallControl> fCartwall;
    IComPort* fComPort = nullptr;
    TDHDFirmwareFrameReader fFirmwareReader;
    TDHDRM3200DFrameReader fRM3200DReader;

    // The TCP side: the client and its reader (read thread only).
    std::unique_ptr<TSimpleBufferedAsyncTCPClient> fTCPClient;
    TDHDTCPFrameReader fTCPReader;
    std::atomic<TMessageHandle> fOwnHandle{0};

    // The RM3200D wants 10 ms of quiet after each frame.
    std::mutex fSerialSendLock;
    QElapsedTimer fLastRM3200DSend;
};
