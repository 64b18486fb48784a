#pragma once

// What scripts reach of MIDI: the output functions of the MIDI module
// (the module's errors reach the script as they are). Received messages
// reach scripts through the notification plug-in of the bindings library
// (Bindings/MidiNotificationScriptPlugin.h).

#include <QByteArray>
#include <QString>

class IInstanceData;

void MidiOutOpen(IInstanceData* iInstance, int iDevice);
void MidiOutClose(IInstanceData* iInstance, int iDevice);
void MidiOut(IInstanceData* iInstance, int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2);
void MidiOutSysEx(IInstanceData* iInstance, int iDevice, const QByteArray& iData);
// "Device %d: %s" per output device to the system log (info).
void MidiOutListDevices(IInstanceData* iInstance);
quint32 midiOutGetNumDevs(IInstanceData* iInstance);
