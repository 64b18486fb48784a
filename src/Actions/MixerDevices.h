#pragma once

// The sound-card mixers the mixer actions and their form use, as a small
// interface that tests replace with a double (this is the only place that
// speaks to the mixer API).
//
// A device is an ALSA card, by card number. Its lines are the simple mixer
// elements with a mute switch, taken in ALSA's order: destination 0 is the
// playback side, destination 1 the capture side, and each destination is its
// side's first element (the card's main control, "Master" or "Capture"),
// whose sources are the side's other elements ("PCM", "Mic", "Line" ...).
// Source -1 is the destination's own line. Muting acts on all channels of
// the line. A side without elements has no destination.

#include "Foundation/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

KV_DECLARE_EXCEPTION(EMixerError, Exception)

struct TMixerDevice
{
    // The ALSA card number: the actions' Device.
    int Number = 0;
    QString Name;
};

struct TMixerDestination
{
    QString Name;
    QStringList Sources;
};

class IMixerDevices
{
public:
    virtual ~IMixerDevices() = default;
    // In card order.
    virtual QList<TMixerDevice> Devices() = 0;
    // Raises EMixerError when the device cannot be opened.
    virtual QList<TMixerDestination> Destinations(int iDevice) = 0;
    // Raises EMixerError when the device cannot be opened or the indices
    // name no line of it (a destination, or source -1 .. count-1).
    virtual void SetMute(int iDevice, int iDestination, int iSource, bool iMute) = 0;
    // The same lines; volumes per channel in 0 .. 65535 (a mono line gives
    // one value twice). A double that does not offer them raises EMixerError.
    virtual bool IsMuted(int iDevice, int iDestination, int iSource);
    virtual void GetVolume(int iDevice, int iDestination, int iSource, int& oLeft, int& oRight);
    virtual void SetVolume(int iDevice, int iDestination, int iSource, int iLeft, int iRight);
};

// The machine's mixers, unless a test set another (not owned; null restores).
IMixerDevices& MixerDevices();
void SetMixerDevices(IMixerDevices* iDevices);
