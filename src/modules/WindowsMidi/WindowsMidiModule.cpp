/*
 * Shares the MIDI devices of a device layer among several users by counting them. The first
 * acquisition opens a device, the last release closes it, and sending is refused while the count
 * is 0. Initialize fills the device lists and starts input; Finalize stops input and closes
 * whatever is still open. Received messages take another path: the layer calls HandleInput on its
 * own thread, which passes them to the module's observers without touching the lists.
 */
#include "modules/WindowsMidi/WindowsMidiModule.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "modules/WindowsMidi/MidiInput.h"
#include "modules/WindowsMidi/MidiCommand.h"
#include "modules/WindowsMidi/MidiCommandConfigForm.h"
#include "modules/WindowsMidi/MidiRemote.h"
#include "modules/WindowsMidi/MidiRemoteConfigForm.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// Registers the module under its class ID together with the remote and command classes and their
// two forms.
KV_DEFINE_CLASS(TWindowsMidiModule, [](TClassInfoBuilder<TWindowsMidiModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MIDI")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MIDI remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TMidiRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TMidiCommand>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TMidiCommandConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TMidiRemoteConfigForm>(), 0));
    b.Implements<IMidiModule>();
})

TWindowsMidiModule::TWindowsMidiModule(IInstanceData* iInstance)
    : TWindowsMidiModule(iInstance, nullptr)
{
}

// A null layer is allowed and makes Initialize create the system's own; the other constructor
// relies on this.
TWindowsMidiModule::TWindowsMidiModule(IInstanceData* iInstance, std::unique_ptr<IMidiDeviceLayer> iLayer)
    : TModule(iInstance)
    , fLayer(std::move(iLayer))
{
}

TWindowsMidiModule::~TWindowsMidiModule()
{
    // The layer's thread may still hand on a message; it must not reach a
    // module that is going.
    if (fLayer)
        fLayer->SetInputHandler({});
}

void TWindowsMidiModule::Initialize()
{
    TModule::Initialize();
    RunInUpdate([&] {
        // A layer handed in, or kept from an earlier Initialize, is used again.
        if (!fLayer)
            fLayer = CreateMidiInput();
        // Cleared so that a second Initialize does not list devices twice. The position in these
        // lists is the device number, passed to the layer unchanged, so the layer's order must be
        // kept.
        fInputDevices.clear();
        fOutputDevices.clear();
        for (const QString& name : fLayer->InputDeviceNames())
            fInputDevices.append({name, 0});
        for (const QString& name : fLayer->OutputDeviceNames())
            fOutputDevices.append({name, 0});
        fLayer->SetInputHandler([this](int iDevice, const TMidiInputEvent& iEvent) { HandleInput(iDevice, iEvent); });
    });
}

void TWindowsMidiModule::Finalize()
{
    RunInUpdate([&] {
        if (fLayer) {
            // Input is cut off first, so that closing the devices passes nothing more to
            // observers.
            fLayer->SetInputHandler({});
            for (int device = 0; device < fInputDevices.size(); ++device) {
                // A device is closed once however many users it has: a count of 3 still gives one
                // CloseInput. The count then drops to 0, so a release that comes after this raises
                // an error.
                if (fInputDevices[device].UseCount > 0)
                    fLayer->CloseInput(device);
                fInputDevices[device].UseCount = 0;
            }
            for (int device = 0; device < fOutputDevices.size(); ++device) {
                if (fOutputDevices[device].UseCount > 0)
                    fLayer->CloseOutput(device);
                fOutputDevices[device].UseCount = 0;
            }
        }
    });
    TModule::Finalize();
}

// Builds a new list on each call, so what the caller gets is a snapshot and not the module's own
// data.
TRef<IStrings> TWindowsMidiModule::NamesOf(const QList<TDeviceInfo>& iDevices) const
{
    return RunInRead([&] {
        const TRef<IStrings> names = MakeRef<TStringsAdapter>();
        for (const TDeviceInfo& device : iDevices)
            names->Add(device.DeviceName);
        return names;
    });
}

TRef<IStrings> TWindowsMidiModule::GetInputDevices()
{
    return NamesOf(fInputDevices);
}

TRef<IStrings> TWindowsMidiModule::GetOutputDevices()
{
    return NamesOf(fOutputDevices);
}

void TWindowsMidiModule::AcquireInputDevice(int iDevice)
{
    RunInUpdate([&] {
        if (iDevice < 0 || iDevice >= fInputDevices.size())
            throw EMessage(Tr("Invalid device"));
        TDeviceInfo& device = fInputDevices[iDevice];
        // Opened before counting: if OpenInput raises, the count stays 0 and the next attempt
        // opens again. With two users the count goes 0 to 1, which opens, then 1 to 2, which does
        // not.
        if (device.UseCount == 0)
            fLayer->OpenInput(iDevice);
        ++device.UseCount;
    });
}

void TWindowsMidiModule::ReleaseInputDevice(int iDevice)
{
    RunInUpdate([&] {
        // A release without a matching acquisition raises an error, so the count cannot become
        // negative and close a device that a later user holds.
        if (iDevice < 0 || iDevice >= fInputDevices.size() || fInputDevices[iDevice].UseCount <= 0)
            throw EAssertionFailed(QStringLiteral("MIDI input %1 released without being acquired").arg(iDevice));
        TDeviceInfo& device = fInputDevices[iDevice];
        // Only the step from 1 to 0 closes the device; from 2 to 1 the other user keeps receiving.
        if (--device.UseCount == 0)
            fLayer->CloseInput(iDevice);
    });
}

void TWindowsMidiModule::AcquireOutputDevice(int iDevice)
{
    RunInUpdate([&] {
        if (iDevice < 0 || iDevice >= fOutputDevices.size())
            throw EMessage(Tr("Invalid device"));
        TDeviceInfo& device = fOutputDevices[iDevice];
        // Same rule as for inputs: the layer opens the device for the first user only, and a
        // failure leaves the count unchanged.
        if (device.UseCount == 0)
            fLayer->OpenOutput(iDevice);
        ++device.UseCount;
    });
}

void TWindowsMidiModule::ReleaseOutputDevice(int iDevice)
{
    RunInUpdate([&] {
        if (iDevice < 0 || iDevice >= fOutputDevices.size() || fOutputDevices[iDevice].UseCount <= 0)
            throw EAssertionFailed(QStringLiteral("MIDI output %1 released without being acquired").arg(iDevice));
        TDeviceInfo& device = fOutputDevices[iDevice];
        if (--device.UseCount == 0)
            fLayer->CloseOutput(iDevice);
    });
}

void TWindowsMidiModule::MidiOut(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2)
{
    // Sending only reads the counts, hence RunInRead. The range is checked before the count
    // because the number indexes the list. Any user's acquisition is enough, since the module does
    // not record who holds a device.
    RunInRead([&] {
        if (iDevice < 0 || iDevice >= fOutputDevices.size())
            throw EArgumentOutOfRangeException(QStringLiteral("Range check error: %1").arg(iDevice));
        if (fOutputDevices[iDevice].UseCount <= 0)
            throw EMessage(QStringLiteral("MIDI device not open"));
        fLayer->SendShort(iDevice, iStatus, iData1, iData2);
    });
}

void TWindowsMidiModule::MidiOutSysEx(int iDevice, const QByteArray& iData)
{
    RunInRead([&] {
        if (iDevice < 0 || iDevice >= fOutputDevices.size())
            throw EArgumentOutOfRangeException(QStringLiteral("Range check error: %1").arg(iDevice));
        if (fOutputDevices[iDevice].UseCount <= 0)
            throw EMessage(QStringLiteral("MIDI device not open"));
        // Checked last, so a closed device is reported before an empty message.
        if (iData.isEmpty())
            throw EArgumentOutOfRangeException(QStringLiteral("Range check error: empty system-exclusive message"));
        fLayer->SendSysEx(iDevice, iData);
    });
}

int TWindowsMidiModule::InputUseCount(int iDevice) const
{
    // A number out of range gives 0 instead of an error, unlike in the acquire and send methods.
    return RunInRead([&] { return iDevice >= 0 && iDevice < fInputDevices.size() ? fInputDevices[iDevice].UseCount : 0; });
}

// Both message types start with the device number, by which receivers tell inputs apart. A short
// message 128, 60, 0 from device 1 is sent as {1, 128, 60, 0}, while SysEx bytes follow as one
// array. Receivers such as the configuration form depend on this order.
void TWindowsMidiModule::HandleInput(int iDevice, const TMidiInputEvent& iEvent)
{
    // On the layer's thread: no lock of the module, only the posts.
    if (iEvent.SysEx)
        NotifyObservers(MSG_MIDI_SYSEX, TVariantArray{iDevice, iEvent.SysExData}, {});
    else
        NotifyObservers(MSG_MIDI_MESSAGE,
                        TVariantArray{iDevice, int(iEvent.Status), int(iEvent.Data1), int(iEvent.Data2)}, {});
}
