#pragma once

// The WheatNet-IP remotes as scripts and forms reach them: the mixing
// surface's input commands and the blade's software logic ports (SLIO).
// GetConfigData returns a copy under the read lock; SetConfigData stores
// under the update lock and marks the remote changed only when the value
// differs. The blade's operations send on the caller's thread and raise
// when no connection is up.

#include "Classes/Objects/Module.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "modules/WheatNet/WheatstoneTypes.h"

#include <QString>

#include <array>

inline constexpr int WHEATSTONE_MIXER_MAX_INPUT = 64;
inline constexpr int WHEATSTONE_BLADE_MAX_SLIO = 192;

// Per input 1..64 (at index - 1) one command per TWheatstoneInputCommand.
using TWheatstoneInputCommandConfig = std::array<std::array<QString, 4>, WHEATSTONE_MIXER_MAX_INPUT>;

struct TWheatNetMixerRemoteConfigData
{
    TWheatstoneInputCommandConfig InputCommands;

    const QString& Command(int iInput, TWheatstoneInputCommand iCommand) const
    {
        return InputCommands[std::size_t(iInput - 1)][std::size_t(iCommand)];
    }
    QString& Command(int iInput, TWheatstoneInputCommand iCommand)
    {
        return InputCommands[std::size_t(iInput - 1)][std::size_t(iCommand)];
    }
    friend bool operator==(const TWheatNetMixerRemoteConfigData&, const TWheatNetMixerRemoteConfigData&) = default;
};

struct TWheatNetSLIOCommands
{
    QString Off;
    QString On;
    friend bool operator==(const TWheatNetSLIOCommands&, const TWheatNetSLIOCommands&) = default;
};

struct TWheatNetBladeRemoteConfigData
{
    // SLIO 1..192 at index - 1.
    std::array<TWheatNetSLIOCommands, WHEATSTONE_BLADE_MAX_SLIO> SLIOCommands;
    friend bool operator==(const TWheatNetBladeRemoteConfigData&, const TWheatNetBladeRemoteConfigData&) = default;
};

class IWheatstoneModule : public virtual IModule
{
    KV_INTERFACE_ID("{377BBC54-4FCA-49B0-8162-B4C22C95A1EA}")

protected:
    ~IWheatstoneModule() override = default;
};

class IWheatNetMixerRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{0703809E-2678-448B-A2C5-BC3A77C39800}")
public:
    virtual TWheatNetMixerRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TWheatNetMixerRemoteConfigData& iValue) = 0;

protected:
    ~IWheatNetMixerRemote() override = default;
};

class IWheatNetBladeRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{0DD6BDA8-B129-4829-9D33-8BF9ADC5A1CF}")
public:
    virtual TWheatNetBladeRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TWheatNetBladeRemoteConfigData& iValue) = 0;
    // "<SLIOSUB:n|LVL:1>", no line end.
    virtual void SubscribeSLIO(int iIndex) = 0;
    // "<SLIO:n?LVL>", no line end.
    virtual void QuerySLIO(int iIndex) = 0;
    // The last level reported; an index outside 1..192 raises
    // EArgumentOutOfRangeException.
    virtual bool GetSLIOState(int iIndex) const = 0;
    // "<SLIO:n|LVL:1>" or "...LVL:0>" as a line.
    virtual void SetSLIO(int iIndex, bool iState) = 0;

protected:
    ~IWheatNetBladeRemote() override = default;
};
