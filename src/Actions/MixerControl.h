#pragma once

// The system mixer as scripts see it: one object per device, by its
// position in the device list (Actions/SystemMixer.h: the sound server's
// sinks). Destination 0 is the playback side, 1 the capture side; a
// connection is a stream of the destination, -1 the destination's own
// line. Volumes are 0 .. 65535.

#include "Foundation/Interface.h"

#include <QString>

class IMixer : public virtual IInterface
{
    KV_INTERFACE_ID("{6F0C2A41-9D38-4B7E-A5C6-1E82D4B9F307}")
public:
    virtual QString GetProductName() = 0;
    virtual int GetDestinationCount() = 0;
    virtual void Mute(int iDestination, int iConnection) = 0;
    virtual void Unmute(int iDestination, int iConnection) = 0;
    virtual bool IsMuted(int iDestination, int iConnection) = 0;
    virtual void GetVolume(int iDestination, int iConnection, int& oLeft, int& oRight) = 0;
    virtual void SetVolume(int iDestination, int iConnection, int iLeft, int iRight) = 0;

protected:
    ~IMixer() override = default;
};

// The number of the machine's mixers.
int MixerCount();
// A new control of mixer iIndex (0-based); EArgumentOutOfRangeException
// outside 0 .. MixerCount() - 1.
TRef<IMixer> CreateMixerControl(int iIndex);
