/*
 * Gives scripts plain functions over the output side of the MIDI module. Each call looks the
 * module up afresh and keeps no state, so open devices are counted in the module alone. Sending
 * needs the device to be held, normally by an earlier MidiOutOpen, and each open should be paired
 * with a MidiOutClose.
 */
#include "modules/WindowsMidi/MidiScriptFunctions.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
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
    // The numbers logged start at 0 and are the ones the other functions take as iDevice. Without
    // a system log nothing is written.
    const TRef<IStrings> devices = Module(iInstance)->GetOutputDevices();
    ISystemLog* log = iInstance->GetSystemLog();
    for (int index = 0; log && index < devices->GetCount(); ++index)
        log->Log(lcInfo, QStringLiteral("Device %1: %2").arg(index).arg(devices->GetItem(index)));
}

quint32 midiOutGetNumDevs(IInstanceData* iInstance)
{
    return static_cast<quint32>(Module(iInstance)->GetOutputDevices()->GetCount());
}
