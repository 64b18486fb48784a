/*
 * Implements the MIDI device layer on RtMidi's JACK API. The constructor records the port names
 * once, and a device number is an index into those lists; opening a device looks its name up among
 * the present ports and connects a new port to it. Received bytes travel from RtMidi's callback
 * through Received and Dispatch to the handler, while both send methods end in Send. fLock guards
 * the two port maps and fHandlerLock the handler.
 */
#include "modules/WindowsMidi/JackMidiInput.h"

#include "Foundation/Exceptions.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <map>
#include <mutex>

namespace {

// A system-exclusive block longer than this is cut off: it is never a
// command.
constexpr std::size_t cMaxSysExBytes = 65536;

const char* const cClientName = "Kestrova";

bool JackServerAnswers()
{
    jack_status_t status{};
    // JackNoStartServer makes the open fail when no server runs; without it the probe itself could
    // start one.
    jack_client_t* client = jack_client_open("Kestrova probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

QString ErrorText(const RtMidiError& iError)
{
    return QString::fromStdString(iError.getMessage());
}

class TJackMidiInput;

// What the process thread's callback needs of an open input.
struct TInputPort
{
    // Not owned. The layer owns the port, and its destructor closes all input ports while the
    // layer is still whole.
    TJackMidiInput* Layer = nullptr;
    int Device = 0;
    std::unique_ptr<RtMidiIn> Input;
};

class TJackMidiInput final : public IMidiDeviceLayer
{
public:
    TJackMidiInput()
    {
        // The two clients serve only to read the names and close again at the end of the block. An
        // error part way keeps the names gathered so far.
        try {
            RtMidiIn inputs(RtMidi::UNIX_JACK, cClientName);
            for (unsigned int port = 0; port < inputs.getPortCount(); ++port)
                fInputs.append(QString::fromStdString(inputs.getPortName(port)));
            RtMidiOut outputs(RtMidi::UNIX_JACK, cClientName);
            for (unsigned int port = 0; port < outputs.getPortCount(); ++port)
                fOutputs.append(QString::fromStdString(outputs.getPortName(port)));
        } catch (const RtMidiError&) {
            // No devices, then.
        }
    }

    ~TJackMidiInput() override
    {
        // Ports closed here stop their callbacks before the layer goes.
        std::map<int, std::unique_ptr<TInputPort>> inputs;
        {
            const std::lock_guard lock(fLock);
            inputs.swap(fInputPorts);
        }
        // Members are destroyed in reverse order, so fHandler and fHandlerLock would go before
        // fInputPorts. Clearing the ports here keeps a late callback from reaching a destroyed
        // handler.
        inputs.clear();
    }

    QStringList InputDeviceNames() const override { return fInputs; }
    QStringList OutputDeviceNames() const override { return fOutputs; }

    void SetInputHandler(TMidiInputHandler iHandler) override
    {
        // Dispatch holds the same lock during the handler call, so once this returns the old
        // handler is no longer running. For the same reason a handler must not call
        // SetInputHandler: the mutex is not recursive.
        const std::lock_guard lock(fHandlerLock);
        fHandler = std::move(iHandler);
    }

    void OpenInput(int iDevice) override
    {
        const QString name = Name(fInputs, iDevice);
        auto port = std::make_unique<TInputPort>();
        port->Layer = this;
        port->Device = iDevice;
        try {
            port->Input = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, cClientName);
            // System-exclusive messages are let through; timing and active sensing messages are
            // dropped.
            port->Input->ignoreTypes(false, true, true);
            // Set before the port opens, so that no message arrives without a callback. RtMidi
            // keeps the raw pointer: the struct is on the heap, and its address stays the same
            // when the unique_ptr moves into the map.
            port->Input->setCallback(&TJackMidiInput::Received, port.get());
            port->Input->openPort(PortNumber(*port->Input, name, iDevice), "input");
        } catch (const RtMidiError& error) {
            throw EMessage(QStringLiteral("MIDI input %1: %2").arg(iDevice).arg(ErrorText(error)));
        }
        const std::lock_guard lock(fLock);
        fInputPorts[iDevice] = std::move(port);
    }

    void CloseInput(int iDevice) override
    {
        std::unique_ptr<TInputPort> port;
        {
            const std::lock_guard lock(fLock);
            const auto found = fInputPorts.find(iDevice);
            // Closing a device that is not open does nothing.
            if (found == fInputPorts.end())
                return;
            port = std::move(found->second);
            fInputPorts.erase(found);
        }
        // Closing waits for JACK's cycle, which may be in the callback:
        // outside the locks.
        port.reset();
    }

    void OpenOutput(int iDevice) override
    {
        const QString name = Name(fOutputs, iDevice);
        std::unique_ptr<RtMidiOut> output;
        try {
            output = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, cClientName);
            output->openPort(PortNumber(*output, name, iDevice), "output");
        } catch (const RtMidiError& error) {
            throw EMessage(QStringLiteral("MidiOutOpen (device %1): %2").arg(iDevice).arg(ErrorText(error)));
        }
        const std::lock_guard lock(fLock);
        fOutputPorts[iDevice] = std::move(output);
    }

    void CloseOutput(int iDevice) override
    {
        // Declared outside the block so that the port is destroyed, and with it closed, after
        // fLock is released.
        std::unique_ptr<RtMidiOut> output;
        {
            const std::lock_guard lock(fLock);
            const auto found = fOutputPorts.find(iDevice);
            if (found == fOutputPorts.end())
                return;
            output = std::move(found->second);
            fOutputPorts.erase(found);
        }
    }

    void SendShort(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2) override
    {
        Send(iDevice, {iStatus, iData1, iData2});
    }

    void SendSysEx(int iDevice, const QByteArray& iData) override
    {
        Send(iDevice, std::vector<unsigned char>(iData.begin(), iData.end()));
    }

private:
    static QString Name(const QStringList& iNames, int iDevice)
    {
        // With three names, devices 0 to 2 pass; anything else raises.
        if (iDevice < 0 || iDevice >= iNames.size())
            throw EMessage(QStringLiteral("Invalid device"));
        return iNames.at(iDevice);
    }

    // Ports come and go: the device is found by its name again.
    static unsigned int PortNumber(RtMidi& iMidi, const QString& iName, int iDevice)
    {
        // The port number may differ from the device number: if an earlier port has vanished,
        // device 2 may now be port 1. Of several ports with the same name, the first is taken.
        for (unsigned int port = 0; port < iMidi.getPortCount(); ++port)
            if (QString::fromStdString(iMidi.getPortName(port)) == iName)
                return port;
        throw EMessage(QStringLiteral("MIDI device %1 (%2) is gone").arg(iDevice).arg(iName));
    }

    void Send(int iDevice, const std::vector<unsigned char>& iBytes)
    {
        // Held until the message is handed over, so a CloseOutput on another thread cannot destroy
        // the port during the send.
        const std::lock_guard lock(fLock);
        const auto found = fOutputPorts.find(iDevice);
        if (found == fOutputPorts.end())
            throw EMessage(QStringLiteral("MIDI device not open"));
        try {
            found->second->sendMessage(&iBytes);
        } catch (const RtMidiError& error) {
            throw EMessage(QStringLiteral("MIDI output %1: %2").arg(iDevice).arg(ErrorText(error)));
        }
    }

    // Static because RtMidi takes a plain function pointer; the user data leads back to the layer
    // and the device number. Empty messages stop here, which Dispatch relies on when it reads the
    // first byte.
    static void Received(double /*iTimeStamp*/, std::vector<unsigned char>* iMessage, void* iUserData)
    {
        const auto* port = static_cast<const TInputPort*>(iUserData);
        if (!iMessage || iMessage->empty() || !port)
            return;
        port->Layer->Dispatch(port->Device, *iMessage);
    }

    void Dispatch(int iDevice, const std::vector<unsigned char>& iBytes)
    {
        TMidiInputEvent event;
        if (iBytes.front() == 0xF0) {
            event.SysEx = true;
            event.Status = 0xF0;
            // The block keeps its leading 0xF0. Of 70000 bytes, the first 65536 are passed on.
            event.SysExData = QByteArray(reinterpret_cast<const char*>(iBytes.data()),
                                         qsizetype(std::min(iBytes.size(), cMaxSysExBytes)));
        } else {
            event.Status = iBytes[0];
            // Short messages fill up with 0: the two bytes C1 05 give Status 0xC1, Data1 5 and
            // Data2 0.
            event.Data1 = iBytes.size() > 1 ? iBytes[1] : 0;
            event.Data2 = iBytes.size() > 2 ? iBytes[2] : 0;
        }
        const std::lock_guard lock(fHandlerLock);
        if (fHandler)
            fHandler(iDevice, event);
    }

    // Both lists are written only in the constructor, so they are read without a lock.
    QStringList fInputs;
    QStringList fOutputs;
    std::mutex fLock;
    std::map<int, std::unique_ptr<TInputPort>> fInputPorts;
    std::map<int, std::unique_ptr<RtMidiOut>> fOutputPorts;
    std::mutex fHandlerLock;
    TMidiInputHandler fHandler;
};

} // namespace

std::unique_ptr<IMidiDeviceLayer> CreateJackMidiInput()
{
    // The probe has to come first: the constructor swallows RtMidi's errors, so without a server
    // it would give a layer with no devices instead of null.
    if (!JackServerAnswers())
        return nullptr;
    return std::make_unique<TJackMidiInput>();
}
