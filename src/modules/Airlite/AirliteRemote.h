#pragma once

// The D&R Airlite and Webstation remotes: the console over the network
// through its maker's library, loaded at run time from the setting
// "Library" (the maker's file name by default; none exists for this
// platform). The console's module reports (on, fader, start, cue,
// voice-track, source selection), cartwall buttons and special keys run
// player, cartwall and configured commands; the remote sends the players'
// PFL and track states to the modules and lights the cartwall buttons from
// the cart players' states. The library's callback only posts a message to
// the remote's own queue (the event's id, type and data pointer last, for
// the debug log); the rest runs on the remote's message thread.
//
// Event data the library points to: id 34 a 16-bit button mask (bit 0 =
// 1A ... bit 15 = 8B); ids 96, 98, 100, 106 and 111 eight 32-bit integers
// (modules 1 to 8), id 97 eleven (modules, aux, non-stop, air cue); ids
// 101, 102 and 105 one 32-bit integer.

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "Remotes/Devices/DeviceLibrary.h"
#include "modules/Airlite/AirliteTypes.h"

#include <QStringList>

#include <array>
#include <memory>

inline constexpr int cAirliteMaxModules = 8;
inline constexpr int cAirliteButtonCount = 16;
inline constexpr int cAirliteSwitchCount = int(AirliteTypes::alsSilenceDetection) + 1;
inline constexpr int cAirliteModuleCommandCount = int(AirliteTypes::mcVT) + 1;
inline constexpr int cAirlitePlayerStateCount = int(psOffAir) + 1;
inline constexpr int cAirliteLEDAll = 255;
inline constexpr const char* cAirliteDefaultLibrary = "airlite.dll";

// Console event ids.
inline constexpr int cAirliteEventCtrlSwitch = 34;
inline constexpr int cAirliteEventStateOn = 96;
inline constexpr int cAirliteEventStateCue = 97;
inline constexpr int cAirliteEventStateFader = 98;
inline constexpr int cAirliteEventSourceSelect = 100;
inline constexpr int cAirliteEventNonStop = 101;
inline constexpr int cAirliteEventMicOn = 102;
inline constexpr int cAirliteEventSilenceDetection = 105;
inline constexpr int cAirliteEventStateModule = 106;
inline constexpr int cAirliteEventStateVT = 111;

struct TAirliteModelConfig
{
    int ModuleCount = 0;
    int USBModuleCount = 0;
    int USBModuleOffset = 0;
    int ButtonRows = 0;
    AirliteTypes::TAirliteSwitches Switches;

    friend bool operator==(const TAirliteModelConfig&, const TAirliteModelConfig&) = default;
};

TAirliteModelConfig AirliteModel();
TAirliteModelConfig WebstationModel();

struct TAirlitePlayerConfig
{
    // 0 none, n the n-th USB module.
    int USBChannel = 0;
    AirliteTypes::TAirlitePlayerOptions Options{AirliteTypes::apoPFL, AirliteTypes::apoUsePause};

    // "USBChannel", "PFL", "UsePause", "TrackState", "DisableDuringVT", "DisableLine".
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TAirlitePlayerConfig&, const TAirlitePlayerConfig&) = default;
};

struct TAirliteColorConfig
{
    AirliteTypes::TAirliteColor Color = AirliteTypes::alcNone;
    bool Blink = false;
    AirliteTypes::TAirliteColor BlinkColor = AirliteTypes::alcNone;
    AirliteTypes::TAirliteBlinkSpeed BlinkSpeed = AirliteTypes::albsNormal;

    friend bool operator==(const TAirliteColorConfig&, const TAirliteColorConfig&) = default;
};

using TAirliteLEDConfigArray = std::array<TAirliteColorConfig, cAirlitePlayerStateCount>;
// [switch][0 released, 1 pressed].
using TAirliteSwitchCommands = std::array<std::array<QString, 2>, cAirliteSwitchCount>;
// [module - 1][command][0 off, 1 on].
using TAirliteModuleCommands =
    std::array<std::array<std::array<QString, 2>, cAirliteModuleCommandCount>, cAirliteMaxModules>;

struct TAirliteRemoteConfigData
{
    TAirliteRemoteConfigData();

    TPlayerConfigArray<TAirlitePlayerConfig> PlayerConfig;
    TAirliteLEDConfigArray CartwallLEDConfig{};
    TAirliteSwitchCommands SwitchCommands{};
    TAirliteModuleCommands ModuleCommands{};

    // The players of iPlayout, the stored lamp states, "Switch_%s_On/Off"
    // and "Module_%d_%s_On/Off" (modules 1 to iModuleCount) when not empty.
    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout, int iModuleCount) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout, int iModuleCount);
    friend bool operator==(const TAirliteRemoteConfigData&, const TAirliteRemoteConfigData&) = default;
};

// Button b (1 to 8 the A row, 9 to 16 the B row) to its cart player (from
// 1), -1 none; iRows is the model's ButtonRows.
int AirliteCartwallPlayerOfButton(AirliteTypes::TAirliteCartwallButtons iLayout, int iButton, int iRows);
// The inverse: cart player n to its button (1 to 16), -1 none.
int AirliteLampOfCartwallPlayer(AirliteTypes::TAirliteCartwallButtons iLayout, int iPlayer, int iRows);

struct TAirliteCallbackInfo
{
    IInstanceData* Instance = nullptr;
    TMessageHandle MessageHandle = 0;
};

class IAirliteRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{B83D5E07-41C9-4A2E-9F6B-3E07D1C8A529}")
public:
    virtual TAirliteModelConfig GetModelConfig() const = 0;
    virtual TAirliteRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TAirliteRemoteConfigData& iValue) = 0;
    // Every call below raises while the console is not connected.
    virtual void SetLED(int iNumber, AirliteTypes::TAirliteColor iColor) = 0;
    virtual void SetLEDBlink(int iNumber, AirliteTypes::TAirliteColor iOnColor, AirliteTypes::TAirliteColor iOffColor,
                             AirliteTypes::TAirliteBlinkSpeed iSpeed) = 0;
    virtual int RemoteOn(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) = 0;
    virtual int RemoteComm(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) = 0;
    virtual int RemoteCough(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) = 0;
    virtual int RemoteVT(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) = 0;
    virtual int RemoteCue(AirliteTypes::TAirliteCueType iCueType, AirliteTypes::TAirliteAction iAction) = 0;
    virtual int RemoteCueReset() = 0;
    virtual int RemoteAutoCueAnnouncer(AirliteTypes::TAirliteAction iAction) = 0;
    virtual int RemoteAutoCueCRM(AirliteTypes::TAirliteAction iAction) = 0;
    virtual int RemoteNonStop(AirliteTypes::TAirliteAction iAction) = 0;

protected:
    ~IAirliteRemote() override = default;
};

// The last known console states of modules 1 to 8.
struct TAirliteModuleFlags
{
    std::array<bool, cAirliteMaxModules> State{};
    bool Known = false;
};

class TBaseAirliteRemote : public TBaseRemote, public virtual IAirliteRemote
{
    KV_CLASS(TBaseAirliteRemote, TBaseRemote)

public:
    TBaseAirliteRemote(IInstanceData* iInstance, const TAirliteModelConfig& iModel, int iSendPort, int iReceivePort);

    TAirliteModelConfig GetModelConfig() const override { return fModelConfig; }
    TAirliteRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TAirliteRemoteConfigData& iValue) override;
    void SetLED(int iNumber, AirliteTypes::TAirliteColor iColor) override;
    void SetLEDBlink(int iNumber, AirliteTypes::TAirliteColor iOnColor, AirliteTypes::TAirliteColor iOffColor,
                     AirliteTypes::TAirliteBlinkSpeed iSpeed) override;
    int RemoteOn(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) override;
    int RemoteComm(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) override;
    int RemoteCough(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) override;
    int RemoteVT(AirliteTypes::TAirliteModuleType iModule, AirliteTypes::TAirliteAction iAction) override;
    int RemoteCue(AirliteTypes::TAirliteCueType iCueType, AirliteTypes::TAirliteAction iAction) override;
    int RemoteCueReset() override;
    int RemoteAutoCueAnnouncer(AirliteTypes::TAirliteAction iAction) override;
    int RemoteAutoCueCRM(AirliteTypes::TAirliteAction iAction) override;
    int RemoteNonStop(AirliteTypes::TAirliteAction iAction) override;

    QString GetHost() const { return RunInRead([&] { return fHost; }); }
    void SetHost(const QString& iValue) { RunInUpdate([&] { fHost = iValue; }); }
    int GetSendPort() const { return RunInRead([&] { return fSendPort; }); }
    void SetSendPort(int iValue) { RunInUpdate([&] { fSendPort = iValue; }); }
    int GetReceivePort() const { return RunInRead([&] { return fReceivePort; }); }
    void SetReceivePort(int iValue) { RunInUpdate([&] { fReceivePort = iValue; }); }
    bool GetCartwallEnabled() const { return RunInRead([&] { return fCartwallEnabled; }); }
    void SetCartwallEnabled(bool iValue) { RunInUpdate([&] { fCartwallEnabled = iValue; }); }
    int GetCartwallUSBChannel() const { return RunInRead([&] { return fCartwallUSBChannel; }); }
    void SetCartwallUSBChannel(int iValue) { RunInUpdate([&] { fCartwallUSBChannel = iValue; }); }
    AirliteTypes::TAirliteCartwallButtons GetCartwallButtons() const { return RunInRead([&] { return fCartwallButtons; }); }
    void SetCartwallButtons(AirliteTypes::TAirliteCartwallButtons iValue) { RunInUpdate([&] { fCartwallButtons = iValue; }); }
    QString GetLibrary() const { return RunInRead([&] { return fLibrary; }); }
    void SetLibrary(const QString& iValue) { RunInUpdate([&] { fLibrary = iValue; }); }
    bool IsOpen() const { return RunInRead([&] { return fAirliteHandle != 0; }); }

    static const QStringList& EntryPoints();

protected:
    ~TBaseAirliteRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOldState, TPlayerState iNewState,
                             TPlayerState iCurrentState, IPlaylistItem* iItem, bool iAfterEOFWarning) override;
    void DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue) override;
    void DoPlayerEOFWarning(int iPlaylist, int iPlayer) override;
    void DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState) override;

private:
    void RequireOpen() const;
    void CloseConsole();
    // With the debug mode option: the callback's id, type and data pointer
    // and the message it posted, as debug entries of the system log.
    void LogCallback(const TMessageRec& iMessage);
    void RunOnController(const QString& iCommand);
    int ModuleAction(const char* iEntryPoint, AirliteTypes::TAirliteModuleType iModule,
                     AirliteTypes::TAirliteAction iAction);
    int HandleAction(const char* iEntryPoint, AirliteTypes::TAirliteAction iAction);
    // The commands of a module state report; iStates holds modules 1 to 8.
    QStringList ModuleStateCommands(TMessageType iMessage, const std::array<bool, cAirliteMaxModules>& iStates);
    QStringList ButtonCommands(quint16 iMask);
    // The player's module index from 0, -1 when it has no USB channel.
    int ModuleIndexOf(const TAirlitePlayerConfig& iPlayer) const;
    void SendTrackState(int iPlaylist, int iPlayer, int iState);

    const TAirliteModelConfig fModelConfig;
    const int fModelSendPort;
    const int fModelReceivePort;
    QString fHost = QStringLiteral("127.0.0.1");
    int fSendPort = 19551;
    int fReceivePort = 19550;
    bool fCartwallEnabled = true;
    int fCartwallUSBChannel = 0;
    AirliteTypes::TAirliteCartwallButtons fCartwallButtons = AirliteTypes::acbAButtons;
    QString fLibrary = QString::fromLatin1(cAirliteDefaultLibrary);

    TAirliteRemoteConfigData fConfigData;
    std::shared_ptr<const TDeviceLibrary> fDevice;
    quint32 fAirliteHandle = 0;
    TAirliteCallbackInfo fCallbackInfo;
    TAirliteModuleFlags fLastModuleState;
    TAirliteModuleFlags fLastFaderState;
    TAirliteModuleFlags fLastOnState;
    TAirliteModuleFlags fLastCueState;
    TAirliteModuleFlags fLastVTState;
    std::array<bool, cAirliteMaxModules> fLastSourceUSBState{};
    quint16 fLastCtrlSwitchState = 0;
};

class TAirliteRemote final : public TBaseAirliteRemote
{
    KV_CLASS(TAirliteRemote, TBaseAirliteRemote)

public:
    explicit TAirliteRemote(IInstanceData* iInstance);

protected:
    ~TAirliteRemote() override = default;
};

class TWebstationRemote final : public TBaseAirliteRemote
{
    KV_CLASS(TWebstationRemote, TBaseAirliteRemote)

public:
    explicit TWebstationRemote(IInstanceData* iInstance);

protected:
    ~TWebstationRemote() override = default;
};
