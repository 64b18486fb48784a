#pragma once

// IMidiModule: the machine's MIDI devices for the whole instance. An input
// device is open while somebody holds it (AcquireInputDevice); the module
// tells its observers about every message of an open input:
// MSG_MIDI_MESSAGE [device, status, data 1, data 2] and MSG_MIDI_SYSEX
// [device, the bytes]. Outputs are opened on request and send short and
// system-exclusive messages.

#include "Classes/Objects/Module.h"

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
