/*
 * Lists the sequencer's ports once at construction, then gives each opened device a port of our
 * own connected to it. Input events run from ReadLoop on the layer's thread through Dispatch,
 * which maps the receiving port back to a device number and calls the handler; output goes from
 * SendShort or SendSysEx through Send. One mutex, fLock, guards the handler and the port maps,
 * while the device lists stay unchanged after the constructor and are read without it.
 * CreateMidiInput chooses between this layer and JACK.
 */
#include "modules/WindowsMidi/MidiInput.h"

#include "modules/WindowsMidi/JackMidiInput.h"

#include "Foundation/Exceptions.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A system-exclusive block longer than this is cut off: it is never a
// command, and the reader must not grow without bound.
constexpr int cMaxSysExBytes = 65536;

// One sequencer port as ListPorts found it. Its index in fInputs or fOutputs is the device number
// the callers use.
struct TPortAddress
{
    int Client = 0;
    int Port = 0;
    QString Name;
};

class TMidiInput final : public IMidiDeviceLayer
{
public:
    TMidiInput()
    {
        // Non-blocking mode lets ReadLoop drain the pending events and get an error when none is
        // left, instead of hanging in the read where fStop would go unseen.
        if (snd_seq_open(&fSeq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
            fSeq = nullptr;
            return;
        }
        snd_seq_set_client_name(fSeq, "Kestrova");
        // The lists are filled before the thread starts, so the reader never runs while they
        // change.
        ListPorts();
        if (pipe(fWakePipe) != 0) {
            fWakePipe[0] = fWakePipe[1] = -1;
            return;
        }
        fThread = std::thread([this] { ReadLoop(); });
    }

    ~TMidiInput() override
    {
        // The flag is set before the wake byte is written, so the thread that poll wakes finds it
        // set and leaves its loop. Without the byte the join could wait for the poll timeout of
        // one second.
        fStop.store(true);
        if (fWakePipe[1] >= 0) {
            const char wake = 0;
            (void)!write(fWakePipe[1], &wake, 1);
        }
        // The thread uses both the pipe and the sequencer, so it has to end before either is
        // closed.
        if (fThread.joinable())
            fThread.join();
        for (int fd : fWakePipe) {
            if (fd >= 0)
                close(fd);
        }
        if (fSeq)
            snd_seq_close(fSeq);
    }

    // Whether the machine has a sequencer.
    bool Opened() const { return fSeq != nullptr; }

    QStringList InputDeviceNames() const override { return Names(fInputs); }
    QStringList OutputDeviceNames() const override { return Names(fOutputs); }

    void SetInputHandler(TMidiInputHandler iHandler) override
    {
        const std::lock_guard lock(fLock);
        fHandler = std::move(iHandler);
    }

    void OpenInput(int iDevice) override
    {
        // Address comes first because it also covers a machine without a sequencer: the lists are
        // then empty, every number raises "Invalid device", and the null fSeq is not reached.
        const TPortAddress& source = Address(fInputs, iDevice);
        const std::lock_guard lock(fLock);
        // The device writes into this port, hence the write capability for an input. OpenOutput
        // mirrors it with a port that is read from.
        const int port = snd_seq_create_simple_port(fSeq, "Kestrova input", SND_SEQ_PORT_CAP_WRITE,
                                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            throw EMessage(QStringLiteral("MIDI input %1: %2").arg(iDevice).arg(QString::fromLocal8Bit(snd_strerror(port))));
        if (const int error = snd_seq_connect_from(fSeq, port, source.Client, source.Port); error < 0) {
            // The new port is removed before raising, so a failed open leaves neither a port nor a
            // map entry behind.
            snd_seq_delete_simple_port(fSeq, port);
            throw EMessage(
                QStringLiteral("MIDI input %1: %2").arg(iDevice).arg(QString::fromLocal8Bit(snd_strerror(error))));
        }
        // The two maps are each other's inverse: CloseInput looks up by device, Dispatch by the
        // port an event arrived on. They have to change together.
        fInputPorts[iDevice] = port;
        fPortDevices[port] = iDevice;
    }

    void CloseInput(int iDevice) override
    {
        // Dispatch holds the same lock while the handler runs, so this waits for a message being
        // handed on, and later events no longer find their port.
        const std::lock_guard lock(fLock);
        const auto found = fInputPorts.find(iDevice);
        if (found == fInputPorts.end())
            return;
        snd_seq_delete_simple_port(fSeq, found->second);
        fPortDevices.erase(found->second);
        // Drops a half-received block, so that a later port given the same number does not start
        // with its bytes.
        fSysEx.erase(found->second);
        fInputPorts.erase(found);
    }

    void OpenOutput(int iDevice) override
    {
        const TPortAddress& target = Address(fOutputs, iDevice);
        const std::lock_guard lock(fLock);
        const int port = snd_seq_create_simple_port(fSeq, "Kestrova output", SND_SEQ_PORT_CAP_READ,
                                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            throw EMessage(QStringLiteral("MidiOutOpen (device %1): Error %2").arg(iDevice).arg(-port));
        if (const int error = snd_seq_connect_to(fSeq, port, target.Client, target.Port); error < 0) {
            snd_seq_delete_simple_port(fSeq, port);
            throw EMessage(QStringLiteral("MidiOutOpen (device %1): Error %2").arg(iDevice).arg(-error));
        }
        fOutputPorts[iDevice] = port;
    }

    void CloseOutput(int iDevice) override
    {
        const std::lock_guard lock(fLock);
        const auto found = fOutputPorts.find(iDevice);
        if (found == fOutputPorts.end())
            return;
        snd_seq_delete_simple_port(fSeq, found->second);
        fOutputPorts.erase(found);
    }

    // Turns the three bytes into one sequencer event. The encoder stops once a message is
    // complete, so for C0 05 00, a program change with one data byte, it uses two bytes and
    // ignores the third. Bytes that form no complete event are dropped without an error.
    void SendShort(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2) override
    {
        const unsigned char bytes[3] = {iStatus, iData1, iData2};
        snd_midi_event_t* encoder = nullptr;
        if (snd_midi_event_new(sizeof(bytes), &encoder) < 0)
            throw EMessage(QStringLiteral("MIDI output: out of memory"));
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        const long used = snd_midi_event_encode(encoder, bytes, sizeof(bytes), &event);
        snd_midi_event_free(encoder);
        if (used <= 0 || event.type == SND_SEQ_EVENT_NONE)
            return;
        Send(iDevice, event);
    }

    void SendSysEx(int iDevice, const QByteArray& iData) override
    {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // The event only points at the bytes and takes a non-const pointer, so a local copy
        // supplies them and lives until Send has returned.
        QByteArray data = iData;
        snd_seq_ev_set_sysex(&event, static_cast<unsigned int>(data.size()), data.data());
        Send(iDevice, event);
    }

private:
    static QStringList Names(const QList<TPortAddress>& iPorts)
    {
        QStringList names;
        for (const TPortAddress& port : iPorts)
            names.append(port.Name);
        return names;
    }

    static const TPortAddress& Address(const QList<TPortAddress>& iPorts, int iDevice)
    {
        if (iDevice < 0 || iDevice >= iPorts.size())
            throw EMessage(QStringLiteral("Invalid device"));
        return iPorts.at(iDevice);
    }

    // Walks all clients and their ports; -1 is the starting value from which each query moves on
    // to the first entry. A port that can be both read and written enters both lists, and its two
    // device numbers may differ: behind one output-only port it could be input 0 and output 1.
    void ListPorts()
    {
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        const int self = snd_seq_client_id(fSeq);
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(fSeq, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            if (id == SND_SEQ_CLIENT_SYSTEM || id == self)
                continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(fSeq, port) >= 0) {
                const unsigned int caps = snd_seq_port_info_get_capability(port);
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                    continue;
                const TPortAddress address{id, snd_seq_port_info_get_port(port),
                                           QString::fromLocal8Bit(snd_seq_port_info_get_name(port))};
                // The capabilities are seen from the port's side: one that others can read and
                // subscribe to is a source, so it is an input for us.
                if ((caps & SND_SEQ_PORT_CAP_READ) && (caps & SND_SEQ_PORT_CAP_SUBS_READ))
                    fInputs.append(address);
                if ((caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE))
                    fOutputs.append(address);
            }
        }
    }

    void Send(int iDevice, snd_seq_event_t& ioEvent)
    {
        const std::lock_guard lock(fLock);
        const auto found = fOutputPorts.find(iDevice);
        if (found == fOutputPorts.end())
            throw EMessage(QStringLiteral("MIDI device not open"));
        // The event leaves from our own port and goes to that port's subscribers, which is the
        // device connected in OpenOutput. Direct delivery bypasses the sequencer's queues and the
        // output buffer, so no flush is needed.
        snd_seq_ev_set_source(&ioEvent, found->second);
        snd_seq_ev_set_subs(&ioEvent);
        snd_seq_ev_set_direct(&ioEvent);
        snd_seq_event_output_direct(fSeq, &ioEvent);
    }

    void ReadLoop()
    {
        snd_midi_event_t* decoder = nullptr;
        if (snd_midi_event_new(16, &decoder) < 0)
            return;
        // Turns off running status when decoding, so every decoded message begins with its status
        // byte, as Dispatch expects of bytes[0].
        snd_midi_event_no_status(decoder, 1);
        const int count = snd_seq_poll_descriptors_count(fSeq, POLLIN);
        std::vector<pollfd> fds(static_cast<size_t>(count) + 1);
        while (!fStop.load()) {
            snd_seq_poll_descriptors(fSeq, fds.data(), static_cast<unsigned int>(count), POLLIN);
            // The last slot watches the wake pipe, behind the sequencer's own descriptors.
            fds[static_cast<size_t>(count)] = pollfd{fWakePipe[0], POLLIN, 0};
            // A timeout or an interrupted wait leads back to the check of fStop.
            if (poll(fds.data(), fds.size(), 1000) <= 0)
                continue;
            snd_seq_event_t* event = nullptr;
            while (!fStop.load() && snd_seq_event_input(fSeq, &event) >= 0 && event)
                Dispatch(decoder, *event);
        }
        snd_midi_event_free(decoder);
    }

    // Runs on the reader thread and calls the handler with fLock held. A handler that opens,
    // closes or sends through this layer on that thread would block on the lock, which is not
    // recursive.
    void Dispatch(snd_midi_event_t* iDecoder, const snd_seq_event_t& iEvent)
    {
        const std::lock_guard lock(fLock);
        const auto device = fPortDevices.find(iEvent.dest.port);
        if (device == fPortDevices.end() || !fHandler)
            return;
        TMidiInputEvent message;
        if (iEvent.type == SND_SEQ_EVENT_SYSEX) {
            // A long block can arrive in several events, so the pieces are collected per port: F0
            // 7E 7F followed by 09 01 F7 gives one message of six bytes.
            QByteArray& block = fSysEx[iEvent.dest.port];
            const auto* bytes = static_cast<const char*>(iEvent.data.ext.ptr);
            block.append(bytes, std::min<int>(static_cast<int>(iEvent.data.ext.len), cMaxSysExBytes - block.size()));
            // The end is looked for in the event's last byte, not in the kept block, so a block
            // that was cut off still finishes and is cleared for the next one.
            if (block.isEmpty() || static_cast<quint8>(bytes[iEvent.data.ext.len - 1]) != 0xF7)
                return;
            message.SysEx = true;
            message.Status = 0xF0;
            message.SysExData = block;
            block.clear();
        } else {
            unsigned char bytes[16] = {};
            snd_midi_event_reset_decode(iDecoder);
            const long length = snd_midi_event_decode(iDecoder, bytes, sizeof(bytes), &iEvent);
            // Sequencer events with no MIDI form, such as port notifications, decode to nothing
            // and are skipped.
            if (length <= 0)
                return;
            message.Status = bytes[0];
            // Data bytes a message lacks are passed as 0: C0 05 gives Status 192, Data1 5 and
            // Data2 0.
            message.Data1 = length > 1 ? bytes[1] : 0;
            message.Data2 = length > 2 ? bytes[2] : 0;
        }
        fHandler(device->second, message);
    }

    snd_seq_t* fSeq = nullptr;
    QList<TPortAddress> fInputs;
    QList<TPortAddress> fOutputs;
    std::mutex fLock;
    TMidiInputHandler fHandler;
    std::map<int, int> fInputPorts;
    std::map<int, int> fPortDevices;
    std::map<int, int> fOutputPorts;
    std::map<int, QByteArray> fSysEx;
    int fWakePipe[2] = {-1, -1};
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

} // namespace

// The result is not null: without a sequencer and without JACK the unopened layer is returned,
// whose device lists are empty.
std::unique_ptr<IMidiDeviceLayer> CreateMidiInput()
{
    auto sequencer = std::make_unique<TMidiInput>();
    if (sequencer->Opened())
        return sequencer;
    if (std::unique_ptr<IMidiDeviceLayer> jack = CreateJackMidiInput())
        return jack;
    return sequencer;
}
