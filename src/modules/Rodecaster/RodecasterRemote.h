#pragma once

// The RODECaster Pro, Pro II and Duo remotes: the mixer's MIDI output
// starts and stops players. A fader raised from 0 on an unmuted channel
// starts the players assigned to it, pulling it down or muting the channel
// stops (or pauses) them, the channel's PFL key switches their PFL, and
// SMART pads set up as CC triggers on MIDI channel 16 start and stop cart
// players. The device reports key presses, not states, so the remote keeps
// its own copy of each channel's level, mute and PFL, starting at switch-on
// from a stored default; the form corrects that copy without commands.
// Nothing is sent to the device.
//
// RodecasterMidiCommands is the mapping itself, on a state it is handed.

#include "Remotes/Core/PlayerConfigArray.h"
#include "modules/Rodecaster/RodecasterTypes.h"
#include "modules/WindowsMidi/MidiInputRemote.h"

#include <QStringList>

#include <array>

inline constexpr int cRodecasterTrackedFaders = 8;

struct TRodecasterFaderState
{
    // The last fader value, 0 .. 127; 0 is closed.
    quint8 Level = 0;
    bool Mute = true;
    bool PFL = false;

    bool IsOpen() const { return Level > 0 && !Mute; }

    friend bool operator==(const TRodecasterFaderState&, const TRodecasterFaderState&) = default;
};

// Faders 1 .. 8 (MIDI channels 1 .. 8), whatever the model's count.
using TRodecasterFaderStateArray = std::array<TRodecasterFaderState, cRodecasterTrackedFaders>;

struct TRodecasterProRemotePlayerConfig
{
    // 1 .. 8; 0 none.
    int Fader = 0;
    TRodecasterPlayerOptions Options{rpoUsePause};

    // "Fader", "UsePause".
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);

    friend bool operator==(const TRodecasterProRemotePlayerConfig&, const TRodecasterProRemotePlayerConfig&) = default;
};

struct TRodecasterProRemoteCartwallConfig
{
    // Kept and edited; no command depends on it.
    int Fader = 0;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);

    friend bool operator==(const TRodecasterProRemoteCartwallConfig&,
                           const TRodecasterProRemoteCartwallConfig&) = default;
};

struct TRodecasterProRemoteConfigData
{
    TPlayerConfigArray<TRodecasterProRemotePlayerConfig> PlayerConfig;
    TRodecasterProRemoteCartwallConfig CartwallConfig;
    // The channels' state at switch-on; only mute and PFL are stored.
    TRodecasterFaderStateArray DefaultFaderState{};

    // The players of iPlayout, "CartwallFader", "Fader_%d_DefaultMute" and
    // "Fader_%d_DefaultPFL"; a missing default keeps its value.
    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);

    friend bool operator==(const TRodecasterProRemoteConfigData&, const TRodecasterProRemoteConfigData&) = default;
};

// The commands one MIDI short message gives; ioState follows it.
// oFaderMessage: it was a control change of channels 1 .. 8, which the
// observers hear of whether or not anything changed.
QStringList RodecasterMidiCommands(int iStatus, int iData1, int iData2, const TRodecasterProRemoteConfigData& iConfig,
                                   const TPlayoutConfig& iPlayout, TRodecasterFaderStateArray& ioState,
                                   bool& oFaderMessage);

class IRodecasterRemote : public virtual IMidiInputOutputRemote
{
    KV_INTERFACE_ID("{A6D04E3B-7C21-48F9-B5E0-19C2F6D83A75}")
public:
    virtual TRodecasterProRemoteConfigData GetConfigData() const = 0;
    // A remote that does not run takes the new default state at once.
    virtual void SetConfigData(const TRodecasterProRemoteConfigData& iValue) = 0;
    virtual int GetFaderCount() const = 0;
    virtual int GetSmartPadCount() const = 0;
    virtual int GetSmartPadBankCount() const = 0;
    virtual TRodecasterFaderStateArray GetFaderState() const = 0;
    // Channel 1 .. 8 (others are ignored); no player command follows, the
    // observers get MSG_RODECASTER_FADERSTATE_CHANGE.
    virtual void SetFaderStateMute(int iChannel, bool iValue) = 0;
    virtual void SetFaderStatePFL(int iChannel, bool iValue) = 0;

protected:
    ~IRodecasterRemote() override = default;
};

// One interface per model, so that a script or a form can ask for the model
// itself; they add no operations to the common one.
class IRodecasterProRemote : public virtual IRodecasterRemote
{
    KV_INTERFACE_ID("{C9D605ED-7780-4219-8738-556171EEB112}")

protected:
    ~IRodecasterProRemote() override = default;
};

class IRodecasterPro2Remote : public virtual IRodecasterRemote
{
    KV_INTERFACE_ID("{1A380031-9D84-47B8-86CB-CDF2DC302B8A}")

protected:
    ~IRodecasterPro2Remote() override = default;
};

class IRodecasterDuoRemote : public virtual IRodecasterRemote
{
    KV_INTERFACE_ID("{3B2E7507-6FDC-4CC8-A914-74A472428732}")

protected:
    ~IRodecasterDuoRemote() override = default;
};

class TBaseRodecasterRemote : public TBaseMidiInputRemote, public virtual IRodecasterRemote
{
    KV_CLASS(TBaseRodecasterRemote, TBaseMidiInputRemote)

public:
    explicit TBaseRodecasterRemote(IInstanceData* iInstance);

    TRodecasterProRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TRodecasterProRemoteConfigData& iValue) override;
    TRodecasterFaderStateArray GetFaderState() const override;
    void SetFaderStateMute(int iChannel, bool iValue) override;
    void SetFaderStatePFL(int iChannel, bool iValue) override;

protected:
    ~TBaseRodecasterRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoMidiMessage(int iStatus, int iData1, int iData2) override;

private:
    void ResetToDefaultUnlessRunning();

    TRodecasterProRemoteConfigData fConfigData;
    TRodecasterFaderStateArray fFaderState{};
};

class TRodecasterProRemote final : public TBaseRodecasterRemote, public virtual IRodecasterProRemote
{
    KV_CLASS(TRodecasterProRemote, TBaseRodecasterRemote)

public:
    using TBaseRodecasterRemote::TBaseRodecasterRemote;
    int GetFaderCount() const override { return 8; }
    int GetSmartPadCount() const override { return 8; }
    int GetSmartPadBankCount() const override { return 6; }

protected:
    ~TRodecasterProRemote() override = default;
};

class TRodecasterPro2Remote final : public TBaseRodecasterRemote, public virtual IRodecasterPro2Remote
{
    KV_CLASS(TRodecasterPro2Remote, TBaseRodecasterRemote)

public:
    using TBaseRodecasterRemote::TBaseRodecasterRemote;
    int GetFaderCount() const override { return 6; }
    int GetSmartPadCount() const override { return 8; }
    int GetSmartPadBankCount() const override { return 6; }

protected:
    ~TRodecasterPro2Remote() override = default;
};

class TRodecasterDuoRemote final : public TBaseRodecasterRemote, public virtual IRodecasterDuoRemote
{
    KV_CLASS(TRodecasterDuoRemote, TBaseRodecasterRemote)

public:
    using TBaseRodecasterRemote::TBaseRodecasterRemote;
    int GetFaderCount() const override { return 4; }
    int GetSmartPadCount() const override { return 6; }
    int GetSmartPadBankCount() const override { return 8; }

protected:
    ~TRodecasterDuoRemote() override = default;
};
