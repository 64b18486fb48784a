#include "modules/WindowsMidi/MidiScriptFunctions.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "logging/SystemLogIntf.h"
#include "modules/WindowsMidi/MidiModuleIntf.h"

namespace {

TRef<IMidiModule> Module(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    return modules->Find<IMidiModule>(true);
}

} // namespace

void MidiOutOpen(IInstanceData* iInstance, int iDevice)
{
    Module(iInstance)->AcquireOutputDevice(iDevice);
}

void MidiOutClose(IInstanceData* iInstance, int iDevice)
{
    Module(iInstance)->ReleaseOutputDevice(iDevice);
}

void MidiOut(IInstanceData* iInstance, int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2)
{
    Module(iInstance)->MidiOut(iDevice, iStatus, iData1, iData2);
}

void MidiOutSysEx(IInstanceData* iInstance, int iDevice, const QByteArray& iData)
{
    Module(iInstance)->MidiOutSysEx(iDevice, iData);
}

void MidiOutListDevices(IInstanceData* iInstance)
{
    const TRef<IStrings> devices = Module(iInstance)->GetOutputDevices();
    ISystemLog* log = iInstance->GetSystemLog();
    for (int index = 0; log && index < devices->GetCount(); ++index)
        log->Log(lcInfo, QStringLiteral("Device %1: %2").arg(index).arg(devices->GetItem(index)));
}

quint32 midiOutGetNumDevs(IInstanceData* iInstance)
{
    return static_cast<quint32>(Module(iInstance)->GetOutputDevices()->GetCount());
}

// ---- TMidiNotificationScriptPlugin ----

KV_DEFINE_CLASS(TMidiNotificationScriptPlugin, [](TClassInfoBuilder<TMidiNotificationScriptPlugin>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TMidiNotificationScriptPlugin::TMidiNotificationScriptPlugin(IInstanceData* iInstance, TOnMidiMessage iOnMidiMessage,
                                                             TOnMidiSysex iOnMidiSysex)
    : TUpdateObject(iInstance)
    , fOnMidiMessage(std::move(iOnMidiMessage))
    , fOnMidiSysex(std::move(iOnMidiSysex))
{
}

TMidiNotificationScriptPlugin::~TMidiNotificationScriptPlugin() = default;

void TMidiNotificationScriptPlugin::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    if (TMessageQueue* queue = MessageQueue()) {
        queue->SubscribeToMessage(MSG_MIDI_MESSAGE);
        queue->SubscribeToMessage(MSG_MIDI_SYSEX);
    }
}

void TMidiNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    const TVariantArray& data = iMessage.Data;
    if (fOnMidiMessage && iMessage.MessageType == MSG_MIDI_MESSAGE && data.size() >= 4) {
        fOnMidiMessage(data.at(0).toInt(), quint8(data.at(1).toInt()), quint8(data.at(2).toInt()),
                       quint8(data.at(3).toInt()));
    } else if (fOnMidiSysex && iMessage.MessageType == MSG_MIDI_SYSEX && data.size() >= 2) {
        // The bytes as text, one character per byte.
        fOnMidiSysex(data.at(0).toInt(), QString::fromLatin1(data.at(1).toByteArray()));
    }
}
