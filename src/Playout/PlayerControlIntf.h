#pragma once

// A player as the rest of the program asks it: the state of what it holds.

#include "Classes/KestrovaTypes.h"
#include "Foundation/Interface.h"

class IPlayerControl : public virtual IInterface
{
    KV_INTERFACE_ID("{B7E2C4A9-5D31-4F86-9A0E-3C6D8F1B2E47}")
public:
    virtual TPlayerState GetState() const = 0;

protected:
    ~IPlayerControl() override = default;
};

// A player owned by a playlist's playback control.
class IPlaylistPlayerControl : public virtual IPlayerControl
{
    KV_INTERFACE_ID("{4A9D1E6C-2B73-4C58-8F0A-7E5B3D9C1A62}")

protected:
    ~IPlaylistPlayerControl() override = default;
};
