#pragma once

// IMidiModule: the machine's MIDI devices for the whole instance. An input
// device is open while somebody holds it (AcquireInputDevice); the module
// tells its observers about every message of an open input:
// MSG_MIDI_MESSAGE [device, status, data 1, data 2] and MSG_MIDI_SYSEX
// [device, the bytes]. Outputs are opened on request and send short and
// system-exclusive messages.

#include "Classes/Objects/Module.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QByteArray>
#include <QtGlobal>

class IStrings;

class IMidiModule : public virtual IModule
{
    KV_INTERFACE_ID("{C017CA16-A3EE-4C9C-944C-5CDB5D23E55A}")
public:
    // Device names in device-number order; a new list per call.
    virtual TRef<IStrings> GetInputDevices() = 0;
    virtual TRef<IStrings> GetOutputDevices() = 0;
    // "Invalid device" for a number outside the list.
    virtual void AcquireInputDevice(int iDevice) = 0;
    // A release without an acquire raises EAssertionFailed.
    virtual void ReleaseInputDevice(int iDevice) = 0;
    virtual void AcquireOutputDevice(int iDevice) = 0;
    virtual void ReleaseOutputDevice(int iDevice) = 0;
    // "MIDI device not open" unless the output is acquired.
    virtual void MidiOut(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2) = 0;
    virtual void MidiOutSysEx(int iDevice, const QByteArray& iData) = 0;

protected:
    ~IMidiModule() override = default;
};

// A remote that listens to one MIDI input device of the module.
class IMidiInputRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{5B3D7E10-92A4-4C6F-8E15-D04A7B2C96F8}")

protected:
    ~IMidiInputRemote() override = default;
};

// A MIDI input remote of a device that has an output too.
class IMidiInputOutputRemote : public virtual IMidiInputRemote
{
    KV_INTERFACE_ID("{E27A4C93-1F58-4B0D-A6E2-3C9B85D014A7}")

protected:
    ~IMidiInputOutputRemote() override = default;
};
