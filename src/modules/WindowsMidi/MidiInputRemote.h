#pragma once

// TBaseMidiInputRemote: the base of remotes driven by one MIDI input device
// of the MIDI module. It holds the device ("InputDevice", -1 for none)
// while it runs and hands every short message of that device to
// DoMidiMessage on the remote's queue; system-exclusive data never gets
// there. It sends nothing to the device.
//
// A failed turn-on (no such device: "Invalid device") holds nothing, so the
// turn-off releases nothing; the device acquired is released even when the
// setting changed meanwhile.

#include "Remotes/Core/BaseRemote.h"
#include "modules/WindowsMidi/MidiModuleIntf.h"

#include <QtGlobal>

class TBaseMidiInputRemote : public TBaseRemote, public virtual IMidiInputRemote
{
    KV_CLASS(TBaseMidiInputRemote, TBaseRemote)

public:
    // Raises "Module not found" without a MIDI module.
    explicit TBaseMidiInputRemote(IInstanceData* iInstance);

    int GetInputDevice() const;
    void SetInputDevice(int iValue);
    // The MIDI module; the forms list its devices.
    IMidiModule* MidiModule() const { return fMidiModule.Get(); }

protected:
    ~TBaseMidiInputRemote() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoTurnOn() override;
    void DoTurnOff() override;

    // One short message of the configured device: status and two data bytes.
    virtual void DoMidiMessage(int iStatus, int iData1, int iData2);

    qint32 fInputDevice = -1;

private:
    TRef<IMidiModule> fMidiModule;
    int fCurrentInputDevice = -1;
    bool fInputAcquired = false;
};
