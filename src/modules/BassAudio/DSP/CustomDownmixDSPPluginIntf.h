#pragma once

// The sound processing plug-ins as their configuration dialogs reach them:
// the switch every plug-in has, and the matrix of the custom downmix, which
// mixes any set of up to 30 input channels into each of 30 output channels.

#include "Foundation/Interface.h"

#include <array>

inline constexpr int cDownmixChannels = 30;

// [output][input], both zero-based: input c + 1 is mixed into output r + 1.
// The plug-in's default is the identity.
using TDownmixMatrix = std::array<std::array<bool, cDownmixChannels>, cDownmixChannels>;

inline TDownmixMatrix IdentityDownmixMatrix()
{
    TDownmixMatrix matrix{};
    for (int k = 0; k < cDownmixChannels; ++k)
        matrix[size_t(k)][size_t(k)] = true;
    return matrix;
}

class IBassDSPPlugin : public virtual IInterface
{
    KV_INTERFACE_ID("{0E6C9A27-5D48-4B13-A8F2-7C1D3E9B4F60}")
public:
    // Live: the running chain follows at once.
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool iValue) = 0;

protected:
    ~IBassDSPPlugin() override = default;
};

class ICustomDownmixDSPPlugin : public virtual IBassDSPPlugin
{
    KV_INTERFACE_ID("{6C75C323-E3E7-4889-9896-D7810401FC0A}")
public:
    virtual TDownmixMatrix GetMatrix() const = 0;
    // Applied to the running plug-in at once; marks the plug-in changed
    // (it stores the matrix as 30 channel masks "Channel1" .. "Channel30").
    virtual void SetMatrix(const TDownmixMatrix& iValue) = 0;

protected:
    ~ICustomDownmixDSPPlugin() override = default;
};
