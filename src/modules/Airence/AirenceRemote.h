#pragma once

// TAirenceRemote ("Airence"): a D&R Airence USB console through its maker's
// device library, loaded at run time from the setting "Library" (the
// maker's file name by default; none exists for this platform). The
// console's switches start, stop and pre-listen the players assigned to its
// four USB channels, click cart players and run a command per switch; the
// encoder runs the commands of switch 39 with "$VALUE" filled in; the 24
// lamp buttons show the states of the cart players. The library's
// callbacks only post a message to the remote's own queue; everything else
// runs on the remote's message thread.
//
// The mapping (AirenceSwitchCommands and the two lamp tables) is free of
// the library, on the state it is handed.

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "Remotes/Devices/DeviceLibrary.h"
#include "modules/Airence/AirenceTypes.h"

#include <QStringList>

#include <array>
#include <memory>

inline constexpr int cAirenceSwitchMin = 1;
inline constexpr int cAirenceSwitchMax = 39;
inline constexpr int cAirenceLampCount = 24;
inline constexpr int cAirenceSwitchEncoder = 25;
inline constexpr int cAirenceSwitchNonStop = 26;
inline constexpr int cAirenceSwitchUSB1FaderStart = 27;
inline constexpr int cAirenceSwitchEncoderTurn = 39;
inline constexpr int cAirenceLEDAll = 255;
inline constexpr int cAirenceUSBChannelCount = 4;
inline constexpr int cAirencePlayerStateCount = int(psOffAir) + 1;
inline constexpr const char* cAirenceDefaultLibrary = "airence.dll";

struct TAirencePlayerConfig
{
    // 0 none, 1 .. 4 the USB channel.
    int USBChannel = 0;
    AirenceTypes::TAirencePlayerOptions Options{AirenceTypes::apoPFL, AirenceTypes::apoUsePause};

    // "USBChannel", "PFL", "UsePause".
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TAirencePlayerConfig&, const TAirencePlayerConfig&) = default;
};

struct TAirenceColorConfig
{
    AirenceTypes::TAirenceColor Color = AirenceTypes::acNone;
    bool Blink = false;
    AirenceTypes::TAirenceColor BlinkColor = AirenceTypes::acNone;
    AirenceTypes::TAirenceBlinkSpeed BlinkSpeed = AirenceTypes::absNormal;

    friend bool operator==(const TAirenceColorConfig&, const TAirenceColorConfig&) = default;
};

// One lamp set-up per player state.
using TAirenceLEDConfigArray = std::array<TAirenceColorConfig, cAirencePlayerStateCount>;
// [switch - 1][0 released, 1 pressed].
using TAirenceSwitchCommands = std::array<std::array<QString, 2>, cAirenceSwitchMax>;

struct TAirenceRemoteConfigData
{
    TAirenceRemoteConfigData();

    TPlayerConfigArray<TAirencePlayerConfig> PlayerConfig;
    TAirenceLEDConfigArray CartwallLEDConfig{};
    TAirenceSwitchCommands SwitchCommands{};

    // The players of iPlayout, "Cartwall<State><Color|Blink|BlinkSpeed|
    // BlinkColor>" for Empty, Loading, Playing, Fading, Error, Paused and
    // Stopped, "Switch_%d_On"/"Switch_%d_Off" when not empty.
    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TAirenceRemoteConfigData&, const TAirenceRemoteConfigData&) = default;
};

// [USB channel - 1][0 fader start, 1 channel on, 2 cue].
using TAirenceFaderStatus = std::array<std::array<bool, 3>, cAirenceUSBChannelCount>;

// The cart player (from 1) lamp button iSwitch (1 .. 24) clicks, -1 none.
int AirenceCartwallPlayerOfSwitch(AirenceTypes::TAirenceCartwallButtons iLayout, int iSwitch);
// The lamp (1 .. 24) of cart player iPlayer, -1 none; iPlayerCount is the
// number of cart players.
int AirenceLampOfCartwallPlayer(AirenceTypes::TAirenceCartwallButtons iLayout, int iPlayer, int iPlayerCount);

struct TAirenceCartwallSetup
{
    bool Enabled = true;
    AirenceTypes::TAirenceCartwallButtons Buttons = AirenceTypes::acbAButtons;
};

// The commands for the remote controller that a switch change gives, in
// order; ioStatus follows the USB channel contacts.
QStringList AirenceSwitchCommands(const TAirenceRemoteConfigData& iConfig, const TPlayoutConfig& iPlayout,
                                  const TAirenceCartwallSetup& iCartwall, int iSwitch, bool iState,
                                  TAirenceFaderStatus& ioStatus);
// The encoder's command for iDirection (+1 the on, -1 the off command of
// switch 39) with "$VALUE" filled; empty for other directions.
QString AirenceEncoderCommand(const TAirenceRemoteConfigData& iConfig, int iDirection, int iValue);

// What the library's callbacks get as user data: where to post.
struct TAirenceCallbackInfo
{
    IInstanceData* Instance = nullptr;
    TMessageHandle MessageHandle = 0;
};

class IAirenceRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{5C0E7A18-92D3-4B6F-A1E4-7D38F2B9C604}")
public:
    virtual TAirenceRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TAirenceRemoteConfigData& iValue) = 0;
    // Raise while the device is not open.
    virtual void SetLED(int iNumber, AirenceTypes::TAirenceColor iColor) = 0;
    virtual void SetLEDBlink(int iNumber, AirenceTypes::TAirenceColor iOnColor, AirenceTypes::TAirenceColor iOffColor,
                             AirenceTypes::TAirenceBlinkSpeed iSpeed) = 0;

protected:
    ~IAirenceRemote() override = default;
};

class TAirenceRemote final : public TBaseRemote, public virtual IAirenceRemote
{
    KV_CLASS(TAirenceRemote, TBaseRemote)

public:
    explicit TAirenceRemote(IInstanceData* iInstance);

    TAirenceRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TAirenceRemoteConfigData& iValue) override;
    void SetLED(int iNumber, AirenceTypes::TAirenceColor iColor) override;
    void SetLEDBlink(int iNumber, AirenceTypes::TAirenceColor iOnColor, AirenceTypes::TAirenceColor iOffColor,
                     AirenceTypes::TAirenceBlinkSpeed iSpeed) override;

    bool GetCartwallEnabled() const { return RunInRead([&] { return fCartwallEnabled; }); }
    void SetCartwallEnabled(bool iValue) { RunInUpdate([&] { fCartwallEnabled = iValue; }); }
    AirenceTypes::TAirenceCartwallButtons GetCartwallButtons() const { return RunInRead([&] { return fCartwallButtons; }); }
    void SetCartwallButtons(AirenceTypes::TAirenceCartwallButtons iValue) { RunInUpdate([&] { fCartwallButtons = iValue; }); }
    int GetReadMode() const { return RunInRead([&] { return fReadMode; }); }
    void SetReadMode(int iValue) { RunInUpdate([&] { fReadMode = iValue; }); }
    bool GetEnableLogging() const { return RunInRead([&] { return fEnableLogging; }); }
    void SetEnableLogging(bool iValue) { RunInUpdate([&] { fEnableLogging = iValue; }); }
    QString GetLibrary() const { return RunInRead([&] { return fLibrary; }); }
    void SetLibrary(const QString& iValue) { RunInUpdate([&] { fLibrary = iValue; }); }
    // Whether the device is open (between a turn-on and its turn-off).
    bool IsOpen() const { return RunInRead([&] { return fOpen; }); }

    // The library's entry points, all resolved before the first call.
    static const QStringList& EntryPoints();

protected:
    ~TAirenceRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState) override;

private:
    // Raises unless the device is open; under the read lock.
    void RequireOpen() const;
    void RunOnController(const QString& iCommand);
    void CloseDevice();

    bool fCartwallEnabled = true;
    AirenceTypes::TAirenceCartwallButtons fCartwallButtons = AirenceTypes::acbAButtons;
    int fReadMode = 1000;
    bool fEnableLogging = false;
    QString fLibrary = QString::fromLatin1(cAirenceDefaultLibrary);

    TAirenceRemoteConfigData fConfigData;
    TAirenceCallbackInfo fCallbackInfo;
    TAirenceFaderStatus fFaderStatus{};
    std::shared_ptr<const TDeviceLibrary> fDevice;
    bool fOpen = false;
};
