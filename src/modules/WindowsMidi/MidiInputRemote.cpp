/*
 * Holds one input device of the MIDI module while the remote is on and filters the module's
 * messages down to that device. Observation starts in AfterConstruction and is independent of the
 * acquired device; messages then arrive through the queue in DoProcessMessage, which calls
 * DoMidiMessage for descendants to override.
 */
#include "modules/WindowsMidi/MidiInputRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

TRef<IMidiModule> FindMidiModule(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    return modules->Find<IMidiModule>(true);
}

} // namespace

KV_DEFINE_CLASS(TBaseMidiInputRemote, [](TClassInfoBuilder<TBaseMidiInputRemote>& b) {
    // The configuration form binds its device list to the same name "InputDevice", so the two have
    // to stay equal.
    b.Field("fInputDevice", &TBaseMidiInputRemote::fInputDevice,
            PersistentIntegerAttribute(QStringLiteral("InputDevice"), -1));
    b.Implements<IMidiInputRemote>();
})

TBaseMidiInputRemote::TBaseMidiInputRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
    , fMidiModule(FindMidiModule(iInstance))
{
}

TBaseMidiInputRemote::~TBaseMidiInputRemote() = default;

void TBaseMidiInputRemote::AfterConstruction()
{
    TBaseRemote::AfterConstruction();
    if (TMessageQueue* queue = MessageQueue())
        queue->BeginObserve(Query<IObservable>(fMidiModule).Get());
}

int TBaseMidiInputRemote::GetInputDevice() const
{
    return LockedRead(fInputDevice);
}

void TBaseMidiInputRemote::SetInputDevice(int iValue)
{
    LockedWrite(fInputDevice, iValue);
}

void TBaseMidiInputRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    // The number is kept apart from the setting, so that turn-off releases what was acquired here.
    // The flag follows the call because a raising acquire must leave nothing to release.
    fCurrentInputDevice = fInputDevice;
    fMidiModule->AcquireInputDevice(fCurrentInputDevice);
    fInputAcquired = true;
}

void TBaseMidiInputRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    if (fInputAcquired) {
        // Cleared before the release, so a second turn-off does not release the device again.
        fInputAcquired = false;
        fMidiModule->ReleaseInputDevice(fCurrentInputDevice);
    }
}

void TBaseMidiInputRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_MIDI_MESSAGE || iMessage.Data.size() < 4)
        return;
    // The module reports every open input to its observers, including those held by others. With
    // fInputDevice 2, the data [2, 144, 60, 100] leads to DoMidiMessage(144, 60, 100).
    if (iMessage.Data.at(0).toInt() != fInputDevice)
        return;
    DoMidiMessage(iMessage.Data.at(1).toInt(), iMessage.Data.at(2).toInt(), iMessage.Data.at(3).toInt());
}

void TBaseMidiInputRemote::DoMidiMessage(int /*iStatus*/, int /*iData1*/, int /*iData2*/)
{
}
