/*
 * Wraps one system mixer device in a reference-counted object. CreateMixerControl picks the device
 * by list position, and from then on the calls go to SystemMixerDevices with the device's own
 * number. No mixer state is kept here, so mute states, volumes and the destination count are asked
 * for afresh.
 */
#include "Actions/MixerControl.h"

#include "Actions/SystemMixer.h"
#include "Foundation/Exceptions.h"

namespace {

class TMixerControl final : public TRefCounted, public virtual IMixer
{
public:
    explicit TMixerControl(const TMixerDevice& iDevice) : fDevice(iDevice) {}

    QString GetProductName() override { return fDevice.Name; }
    int GetDestinationCount() override { return int(SystemMixerDevices().Destinations(fDevice.Number).size()); }
    void Mute(int iDestination, int iConnection) override
    {
        SystemMixerDevices().SetMute(fDevice.Number, iDestination, iConnection, true);
    }
    void Unmute(int iDestination, int iConnection) override
    {
        SystemMixerDevices().SetMute(fDevice.Number, iDestination, iConnection, false);
    }
    bool IsMuted(int iDestination, int iConnection) override
    {
        return SystemMixerDevices().IsMuted(fDevice.Number, iDestination, iConnection);
    }
    void GetVolume(int iDestination, int iConnection, int& oLeft, int& oRight) override
    {
        SystemMixerDevices().GetVolume(fDevice.Number, iDestination, iConnection, oLeft, oRight);
    }
    void SetVolume(int iDestination, int iConnection, int iLeft, int iRight) override
    {
        SystemMixerDevices().SetVolume(fDevice.Number, iDestination, iConnection, iLeft, iRight);
    }

private:
    // A copy taken at creation: the control keeps its device number even if positions in the
    // device list shift later.
    const TMixerDevice fDevice;
};

} // namespace

int MixerCount()
{
    return int(SystemMixerDevices().Devices().size());
}

TRef<IMixer> CreateMixerControl(int iIndex)
{
    // One snapshot serves both the range check and the access, so a list that changes meanwhile
    // cannot invalidate the index. With no devices, even index 0 raises.
    const QList<TMixerDevice> devices = SystemMixerDevices().Devices();
    if (iIndex < 0 || iIndex >= devices.size())
        throw EArgumentOutOfRangeException(QStringLiteral("Mixer %1 not found").arg(iIndex));
    return MakeRef<TMixerControl>(devices.at(iIndex));
}
