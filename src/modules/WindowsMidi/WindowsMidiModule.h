#pragma once

// TWindowsMidiModule (module "MIDI"): the instance's MIDI devices through a
// device layer (the ALSA sequencer unless a test hands in another), with a
// use count per device, and the MIDI remote and command classes for the
// factory.

#include "modules/WindowsMidi/MidiDeviceLayer.h"
#include "modules/WindowsMidi/MidiModuleIntf.h"

#include <QList>
#include <QString>

#include <memory>

class TWindowsMidiModule : public TModule, public virtual IMidiModule
{
    KV_CLASS(TWindowsMidiModule, TModule)

public:
    explicit TWindowsMidiModule(IInstanceData* iInstance);
    // Uses iLayer instead of the system's devices.
    TWindowsMidiModule(IInstanceData* iInstance, std::unique_ptr<IMidiDeviceLayer> iLayer);

    void Initialize() override;
    void Finalize() override;

    TRef<IStrings> GetInputDevices() override;
    TRef<IStrings> GetOutputDevices() override;
    void AcquireInputDevice(int iDevice) override;
    void ReleaseInputDevice(int iDevice) override;
    void AcquireOutputDevice(int iDevice) override;
    void ReleaseOutputDevice(int iDevice) override;
    void MidiOut(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2) override;
    void MidiOutSysEx(int iDevice, const QByteArray& iData) override;

    // Held by acquisitions now.
    int InputUseCount(int iDevice) const;

protected:
    ~TWindowsMidiModule() override;

private:
    struct TDeviceInfo
    {
        QString DeviceName;
        int UseCount = 0;
    };

    void HandleInput(int iDevice, const TMidiInputEvent& iEvent);
    TRef<IStrings> NamesOf(const QList<TDeviceInfo>& iDevices) const;

    std::unique_ptr<IMidiDeviceLayer> fLayer;
    QList<TDeviceInfo> fInputDevices;
    QList<TDeviceInfo> fOutputDevices;
};
