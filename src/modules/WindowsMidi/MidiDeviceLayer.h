#pragma once

// The machine's MIDI devices as the MIDI module sees them: numbered input
// and output devices, an input that hands every received message to a
// handler on the layer's own thread, and outputs that send short and
// system-exclusive messages. The module talks to the system only through
// this layer (the ALSA sequencer in the program, a double in tests).

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <functional>

struct TMidiInputEvent
{
    bool SysEx = false;
    quint8 Status = 0;
    quint8 Data1 = 0;
    quint8 Data2 = 0;
    // The whole system-exclusive block, F0 ... F7.
    QByteArray SysExData;
};

using TMidiInputHandler = std::function<void(int iDevice, const TMidiInputEvent& iEvent)>;

class IMidiDeviceLayer
{
public:
    virtual ~IMidiDeviceLayer() = default;

    // In device-number order; fixed for the life of the layer.
    virtual QStringList InputDeviceNames() const = 0;
    virtual QStringList OutputDeviceNames() const = 0;
    // The handler gets the messages of every open input, on any thread, and
    // must not wait for the caller of CloseInput.
    virtual void SetInputHandler(TMidiInputHandler iHandler) = 0;
    // Raise EMessage when the device cannot be opened.
    virtual void OpenInput(int iDevice) = 0;
    // No message of the device is handed on after it returns.
    virtual void CloseInput(int iDevice) = 0;
    virtual void OpenOutput(int iDevice) = 0;
    virtual void CloseOutput(int iDevice) = 0;
    virtual void SendShort(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2) = 0;
    virtual void SendSysEx(int iDevice, const QByteArray& iData) = 0;
};
