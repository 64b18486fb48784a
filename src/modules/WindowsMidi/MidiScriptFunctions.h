#pragma once

// What scripts reach of MIDI: the output functions of the MIDI module
// (the module's errors reach the script as they are), and the notification
// plug-in that hands every received message to the script's OnMidiMessage
// and OnMidiSysex procedures.

#include "Classes/Objects/UpdateObject.h"

#include <QByteArray>
#include <QString>

#include <functional>

class IInstanceData;

void MidiOutOpen(IInstanceData* iInstance, int iDevice);
void MidiOutClose(IInstanceData* iInstance, int iDevice);
void MidiOut(IInstanceData* iInstance, int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2);
void MidiOutSysEx(IInstanceData* iInstance, int iDevice, const QByteArray& iData);
// "Device %d: %s" per output device to the system log (info).
void MidiOutListDevices(IInstanceData* iInstance);
quint32 midiOutGetNumDevs(IInstanceData* iInstance);

using TOnMidiMessage = std::function<void(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2)>;
using TOnMidiSysex = std::function<void(int iDevice, const QString& iData)>;

// Receives MSG_MIDI_MESSAGE and MSG_MIDI_SYSEX of every MIDI input in use
// and calls the script's procedures that are bound (either may be empty).
class TMidiNotificationScriptPlugin : public TUpdateObject
{
    KV_CLASS(TMidiNotificationScriptPlugin, TUpdateObject)

public:
    TMidiNotificationScriptPlugin(IInstanceData* iInstance, TOnMidiMessage iOnMidiMessage, TOnMidiSysex iOnMidiSysex);

protected:
    ~TMidiNotificationScriptPlugin() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    TOnMidiMessage fOnMidiMessage;
    TOnMidiSysex fOnMidiSysex;
};
