#pragma once

// What the DHD remotes show of a player on the console, shared by the
// remote on packets and the Control API remote: when the player's channel
// is on, the state its logics show (a loaded cart player shows Idle), and
// the voice-tracking commands of the three channels (TDHDVTChannel order).

#include "Classes/Messaging/KestrovaTypes.h"
#include "modules/DHD/DHDTypes.h"

namespace DHDPlayerStates {

// Playing, fading and EOF, and paused when the player's channel stays on.
inline bool IsChannelOnState(TPlayerState iState, bool iPausedChannelOn)
{
    return iState == psPlaying || iState == psFading || iState == psEOF || (iState == psPaused && iPausedChannelOn);
}

inline TDHDPlayerState PlayerLogicState(TPlayerState iState)
{
    switch (iState) {
    case psPlaying:
    case psFading:
        return psActive;
    case psLoaded:
    case psPaused:
    case psStopped:
        return psReady;
    default:
        return psIdle;
    }
}

inline TDHDPlayerState CartPlayerLogicState(TPlayerState iState)
{
    return iState == psLoaded ? psIdle : PlayerLogicState(iState);
}

// [channel][0] when its start goes off, [channel][1] when on.
inline constexpr const char* cVTStartCommands[3][2] = {
    {"VT PLAYER A STOP", "VT PLAYER A START"},
    {"VT PLAYER B STOP", "VT PLAYER B START"},
    {"VT RECORD STOP", "VT RECORD START"},
};
inline constexpr const char* cVTVolumeCommands[3] = {"VT PLAYER A VOLUME %1", "VT PLAYER B VOLUME %1",
                                                     "VT MIC VOLUME %1"};

} // namespace DHDPlayerStates
