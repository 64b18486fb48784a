/*
 * Runs the commands of a list against the short messages of one MIDI input device. The remote
 * observes the module from AfterConstruction on, holds the device between DoTurnOn and DoTurnOff,
 * and offers each accepted message to its commands. The commands are saved as "Command" sections
 * and loaded from these and from the older numbered entries.
 */
#include "modules/WindowsMidi/MidiRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

const QString cCommandSection = QStringLiteral("Command");

TRef<IMidiModule> FindMidiModule(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    return modules->Find<IMidiModule>(true);
}

} // namespace

KV_DEFINE_CLASS(TMidiRemote, [](TClassInfoBuilder<TMidiRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MIDI")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Generic")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MIDI")));
    // DoSetConfig reads "Device" with the same default of 0; the two have to agree.
    b.Field("fDevice", &TMidiRemote::fDevice, PersistentIntegerAttribute(QStringLiteral("Device"), 0));
    b.Implements<IMidiRemote>();
})

TMidiRemote::TMidiRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
    , fModule(FindMidiModule(iInstance))
{
}

TMidiRemote::~TMidiRemote() = default;

void TMidiRemote::AfterConstruction()
{
    TBaseRemote::AfterConstruction();
    fCommands = MakeInstanceObject<TMidiCommandList>(Instance(), true);
    // The list works under the remote's own lock, so both are guarded by one lock rather than two
    // that would need a fixed order.
    fCommands->SetSharedLock(ObjectLock().Get());
    if (TMessageQueue* queue = MessageQueue())
        queue->BeginObserve(Query<IObservable>(fModule).Get());
}

int TMidiRemote::GetDevice() const
{
    return LockedRead(fDevice);
}

void TMidiRemote::SetDevice(int iValue)
{
    LockedWrite(fDevice, iValue);
}

TRef<IMidiCommandList> TMidiRemote::GetCommands() const
{
    return RunInRead([&] { return TRef<IMidiCommandList>(fCommands.Get()); });
}

void TMidiRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    // The remote stays an observer while it is off, so messages of a device held by others can
    // still arrive and are dropped here.
    if (iMessage.MessageType != MSG_MIDI_MESSAGE || !GetEnabled() || !GetActive())
        return;
    if (iMessage.Data.size() < 4 || iMessage.Data.at(0).toInt() != fDevice)
        return;
    const auto byte = [&](int iIndex) { return static_cast<quint8>(iMessage.Data.at(iIndex).toInt()); };
    const int count = fCommands->GetCount();
    // The loop does not stop at a match: every command gets the message, in list order.
    for (int index = 0; index < count; ++index)
        fCommands->GetItem(index)->ExecuteIfMatches(byte(1), byte(2), byte(3));
}

// Adds one section per command, in list order, to the base configuration. Commands that were
// loaded from the older entries are written in this form too.
TRef<IConfigValues> TMidiRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    const TRef<TConfigStringListList> commands = MakeRef<TConfigStringListList>();
    const int count = fCommands->GetCount();
    for (int index = 0; index < count; ++index)
        commands->Add(fCommands->GetItem(index)->GetConfig());
    config->WriteSubSection(cCommandSection, commands.Get());
    return config;
}

void TMidiRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    // Loading replaces the commands; without this, a second load would append to those already
    // there.
    fCommands->Clear();
    fDevice = iConfig->ReadInteger(QStringLiteral("Device"), 0);
    // Every item is a MIDI command, so the sections need no factory.
    const TRef<IConfigValuesList> sections = iConfig->ReadSubSection(cCommandSection);
    for (int index = 0; index < sections->GetCount(); ++index) {
        const TRef<TMidiCommand> command = MakeInstanceObject<TMidiCommand>(Instance());
        command->SetConfig(sections->Get(index).Get());
        fCommands->Add(command.Get());
    }
    // Reads the older pairs "Message0" and "Action0", "Message1" and "Action1" and so on, behind
    // the commands from the sections. The first missing or empty message ends the loop, so with no
    // "Message1" a "Message2" is not read. Text that is no valid message raises EConvertError out
    // of the load.
    for (int index = 0;; ++index) {
        const QString message = iConfig->ReadString(QStringLiteral("Message%1").arg(index), QString());
        if (message.isEmpty())
            break;
        int status = 0, data1 = 0, data2 = 0;
        TDataCondition condition = dcEquals;
        ParseLegacyMidiMessage(message, status, data1, data2, condition);
        const TRef<TMidiCommand> command = MakeInstanceObject<TMidiCommand>(Instance());
        command->SetStatus(status);
        command->SetData1(data1);
        command->SetData2(data2);
        command->SetData2Condition(condition);
        command->SetCommand(iConfig->ReadString(QStringLiteral("Action%1").arg(index), QString()));
        fCommands->Add(command.Get());
    }
}

void TMidiRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    // When this raises, fAcquiredDevice is not touched, so the failed device is not released
    // later.
    fModule->AcquireInputDevice(fDevice);
    // The device may be changed before the turn-off that releases it.
    fAcquiredDevice = fDevice;
}

void TMidiRemote::DoTurnOff()
{
    if (fAcquiredDevice >= 0) {
        const int device = fAcquiredDevice;
        // Reset before the release, so that a repeated turn-off, or one after a release that
        // raised, does not release twice.
        fAcquiredDevice = -1;
        fModule->ReleaseInputDevice(device);
    }
    TBaseRemote::DoTurnOff();
}
