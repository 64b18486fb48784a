/*
 * Maps the numbers for device, destination and connection onto the lines of a PulseAudio server.
 * Each call opens its own TPulseConnection, lists the lines it needs, resolves the numbers to one
 * TLine and then reads or writes it; nothing is kept between calls, so a number means what it
 * means at that moment. The asynchronous libpulse requests become blocking ones by running the
 * main loop in the calling thread until the request ends or a deadline passes. Failures are thrown
 * as EMixerError.
 */
#include "Actions/SystemMixer.h"

#include <pulse/pulseaudio.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// A server that does not answer within this is taken as absent.
constexpr int cServerTimeoutMs = 5000;
constexpr int cMaxVolume = 65535;

// Decides which libpulse call lists, mutes or sets a line. Each kind is numbered on its own by the
// server, so an index without its kind does not identify a line.
enum class TLineKind
{
    Sink,
    Source,
    SinkInput,
    SourceOutput
};

// A copy of what the server reported in one listing. The info structures belong to libpulse and
// are valid during the callback only, so everything is taken by value. Volume and Mute are not
// refreshed after a change; list again to see the new values.
struct TLine
{
    TLineKind Kind = TLineKind::Sink;
    quint32 Index = PA_INVALID_INDEX;
    // The sink or source a stream belongs to.
    quint32 Owner = PA_INVALID_INDEX;
    QString Name;
    pa_cvolume Volume{};
    pa_channel_map Map{};
    bool Mute = false;
};

// Scales PA_VOLUME_NORM (65536) to 65535 and rounds: 32768 gives 32767.5, so 32768. The server
// allows volumes above 100 %; these are cut to 65535, so an amplified line reads as full volume.
int ToMixerVolume(pa_volume_t iVolume)
{
    return int(std::min<qint64>(cMaxVolume, std::llround(double(iVolume) * cMaxVolume / PA_VOLUME_NORM)));
}

// The inverse of ToMixerVolume, with the input clamped first: -5 becomes 0, and 70000 becomes
// 65535, which is 65536 on the server. Setting a volume here therefore cannot amplify a line.
// Rounding survives the round trip: 32768 is sent as 32769 and reads back as 32768.
pa_volume_t ToServerVolume(int iVolume)
{
    const int volume = std::clamp(iVolume, 0, cMaxVolume);
    return pa_volume_t(std::llround(double(volume) * PA_VOLUME_NORM / cMaxVolume));
}

// Positions in neither this list nor the one of IsRight, such as centre or subwoofer, belong to no
// side, and SetVolume gives them the mean of both values.
bool IsLeft(pa_channel_position_t iPosition)
{
    switch (iPosition) {
    case PA_CHANNEL_POSITION_FRONT_LEFT:
    case PA_CHANNEL_POSITION_REAR_LEFT:
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_LEFT:
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT:
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT:
        return true;
    default:
        return false;
    }
}

// Has to stay the mirror of IsLeft: a position listed on one side only would leave its partner
// channel at the mean.
bool IsRight(pa_channel_position_t iPosition)
{
    switch (iPosition) {
    case PA_CHANNEL_POSITION_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_REAR_RIGHT:
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_RIGHT:
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT:
        return true;
    default:
        return false;
    }
}

// One blocking conversation with the server: connect, ask, wait.
class TPulseConnection
{
public:
    // On return the context is ready for requests; otherwise everything allocated here is released
    // again and EMixerError leaves the constructor.
    TPulseConnection()
    {
        // Either allocation can fail. A failed loop leaves the context null too, so one test below
        // covers both.
        fLoop = pa_mainloop_new();
        fContext = fLoop ? pa_context_new(pa_mainloop_get_api(fLoop), "Kestrova mixer") : nullptr;
        try {
            // With PA_CONTEXT_NOAUTOSPAWN the library does not start a server of its own: a
            // machine without a running one gives an error.
            if (!fContext || pa_context_connect(fContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
                Fail(QStringLiteral("The sound server cannot be reached"));
            // The connect call only begins the handshake, and the state advances while Wait runs
            // the loop. FAILED and TERMINATED are final, so they are reported at once instead of
            // using up the deadline.
            Wait([&] {
                const pa_context_state_t state = pa_context_get_state(fContext);
                if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                    Fail(QStringLiteral("The sound server cannot be reached"));
                return state == PA_CONTEXT_READY;
            });
        } catch (...) {
            // No destructor runs for a constructor that throws.
            Release();
            throw;
        }
    }
    ~TPulseConnection() { Release(); }
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    // Lists the lines of one kind, sorted by their server index. libpulse takes plain function
    // pointers, so the lambdas capture nothing and reach the result vector through the data
    // pointer. The vector and the call structure are locals; this works because Finish does not
    // return while the request can still call back.
    std::vector<TLine> Lines(TLineKind iKind)
    {
        std::vector<TLine> lines;
        struct TCall
        {
            std::vector<TLine>* Lines;
            TLineKind Kind;
        } call{&lines, iKind};
        pa_operation* operation = nullptr;
        switch (iKind) {
        case TLineKind::Sink:
            operation = pa_context_get_sink_info_list(
                fContext,
                [](pa_context*, const pa_sink_info* iInfo, int iEol, void* iData) {
                    // The closing call of a listing has iEol set and carries no entry.
                    if (iEol || !iInfo)
                        return;
                    const auto* sink = iInfo;
                    static_cast<TCall*>(iData)->Lines->push_back(
                        {TLineKind::Sink, sink->index, PA_INVALID_INDEX,
                         QString::fromUtf8(sink->description ? sink->description : sink->name), sink->volume,
                         sink->channel_map, sink->mute != 0});
                },
                &call);
            break;
        case TLineKind::Source:
            operation = pa_context_get_source_info_list(
                fContext,
                [](pa_context*, const pa_source_info* iInfo, int iEol, void* iData) {
                    // A monitor is the source that carries a sink's own output. Without this test
                    // monitors would shift the capture sources: with a monitor at index 0 and a
                    // microphone at index 1, the microphone is to be at position 0, beside the
                    // first sink.
                    if (iEol || !iInfo || iInfo->monitor_of_sink != PA_INVALID_INDEX)
                        return;
                    static_cast<TCall*>(iData)->Lines->push_back(
                        {TLineKind::Source, iInfo->index, PA_INVALID_INDEX,
                         QString::fromUtf8(iInfo->description ? iInfo->description : iInfo->name), iInfo->volume,
                         iInfo->channel_map, iInfo->mute != 0});
                },
                &call);
            break;
        case TLineKind::SinkInput:
            operation = pa_context_get_sink_input_info_list(
                fContext,
                [](pa_context*, const pa_sink_input_info* iInfo, int iEol, void* iData) {
                    if (iEol || !iInfo)
                        return;
                    static_cast<TCall*>(iData)->Lines->push_back({TLineKind::SinkInput, iInfo->index, iInfo->sink,
                                                                  QString::fromUtf8(iInfo->name ? iInfo->name : ""),
                                                                  iInfo->volume, iInfo->channel_map,
                                                                  iInfo->mute != 0});
                },
                &call);
            break;
        case TLineKind::SourceOutput:
            operation = pa_context_get_source_output_info_list(
                fContext,
                [](pa_context*, const pa_source_output_info* iInfo, int iEol, void* iData) {
                    if (iEol || !iInfo)
                        return;
                    static_cast<TCall*>(iData)->Lines->push_back({TLineKind::SourceOutput, iInfo->index,
                                                                  iInfo->source,
                                                                  QString::fromUtf8(iInfo->name ? iInfo->name : ""),
                                                                  iInfo->volume, iInfo->channel_map,
                                                                  iInfo->mute != 0});
                },
                &call);
            break;
        }
        // The callbacks run inside this call; before it the vector is still empty.
        Finish(operation);
        // Callers count destinations and streams by position, so the order must not depend on the
        // order in which the server answers.
        std::sort(lines.begin(), lines.end(), [](const TLine& iA, const TLine& iB) { return iA.Index < iB.Index; });
        return lines;
    }

    void SetMute(const TLine& iLine, bool iMute)
    {
        // Stays 0 when the request ends without its callback, for instance because the connection
        // was lost, and so counts as refused.
        int success = 0;
        const int mute = iMute ? 1 : 0;
        pa_operation* operation = nullptr;
        switch (iLine.Kind) {
        case TLineKind::Sink:
            operation = pa_context_set_sink_mute_by_index(fContext, iLine.Index, mute, &Succeeded, &success);
            break;
        case TLineKind::Source:
            operation = pa_context_set_source_mute_by_index(fContext, iLine.Index, mute, &Succeeded, &success);
            break;
        case TLineKind::SinkInput:
            operation = pa_context_set_sink_input_mute(fContext, iLine.Index, mute, &Succeeded, &success);
            break;
        case TLineKind::SourceOutput:
            operation = pa_context_set_source_output_mute(fContext, iLine.Index, mute, &Succeeded, &success);
            break;
        }
        Finish(operation);
        if (!success)
            Fail(QStringLiteral("The sound server refused the mute"));
    }

    // The caller passes the line's own reported volume with new values, so that the number of
    // channels fits the line.
    void SetVolume(const TLine& iLine, const pa_cvolume& iVolume)
    {
        int success = 0;
        pa_operation* operation = nullptr;
        switch (iLine.Kind) {
        case TLineKind::Sink:
            operation = pa_context_set_sink_volume_by_index(fContext, iLine.Index, &iVolume, &Succeeded, &success);
            break;
        case TLineKind::Source:
            operation = pa_context_set_source_volume_by_index(fContext, iLine.Index, &iVolume, &Succeeded, &success);
            break;
        case TLineKind::SinkInput:
            operation = pa_context_set_sink_input_volume(fContext, iLine.Index, &iVolume, &Succeeded, &success);
            break;
        case TLineKind::SourceOutput:
            operation = pa_context_set_source_output_volume(fContext, iLine.Index, &iVolume, &Succeeded, &success);
            break;
        }
        Finish(operation);
        if (!success)
            Fail(QStringLiteral("The sound server refused the volume"));
    }

private:
    // Serves the destructor and the failed constructor, hence the null tests for what was not
    // created. The context goes first because it uses the loop's API.
    void Release()
    {
        if (fContext) {
            pa_context_disconnect(fContext);
            pa_context_unref(fContext);
            fContext = nullptr;
        }
        if (fLoop) {
            pa_mainloop_free(fLoop);
            fLoop = nullptr;
        }
    }

    // Completion callback shared by the setters; the data pointer is the setter's local success
    // variable.
    static void Succeeded(pa_context*, int iSuccess, void* iData) { *static_cast<int*>(iData) = iSuccess; }

    [[noreturn]] void Fail(const QString& iText)
    {
        throw EMixerError(iText);
    }

    // Takes over the caller's reference to the operation and drops it on success and on failure. A
    // null operation means libpulse turned the request down before sending it.
    void Finish(pa_operation* iOperation)
    {
        if (!iOperation)
            Fail(QStringLiteral("The sound server refused the request"));
        try {
            Wait([&] { return pa_operation_get_state(iOperation) != PA_OPERATION_RUNNING; });
        } catch (...) {
            // The exception is about to unwind the caller's frame, and with it the variables the
            // callback writes to. Cancelling keeps a late answer from reaching them.
            pa_operation_cancel(iOperation);
            pa_operation_unref(iOperation);
            throw;
        }
        pa_operation_unref(iOperation);
    }

    // Runs the loop step by step until iDone holds. The condition is tested before the deadline,
    // so an answer that came in the last pass still counts. iDone may throw to end the wait early,
    // as the constructor's does.
    void Wait(const std::function<bool()>& iDone)
    {
        const QDeadlineTimer deadline(cServerTimeoutMs);
        while (!iDone()) {
            if (deadline.hasExpired())
                Fail(QStringLiteral("The sound server does not answer"));
            // The time-out is in microseconds: a pass sleeps for at most 100 ms, so a silent
            // server is noticed about that long after the deadline at the latest.
            if (pa_mainloop_prepare(fLoop, 100000) < 0 || pa_mainloop_poll(fLoop) < 0 ||
                pa_mainloop_dispatch(fLoop) < 0)
                Fail(QStringLiteral("The sound server connection broke"));
        }
    }

    pa_mainloop* fLoop = nullptr;
    pa_context* fContext = nullptr;
};

// Has no fields: each method makes and drops its own connection, so calls from several threads
// share no libpulse object. The price is a connect for each call.
class TPulseMixerDevices final : public IMixerDevices
{
public:
    QList<TMixerDevice> Devices() override
    {
        QList<TMixerDevice> devices;
        TPulseConnection connection;
        for (const TLine& sink : connection.Lines(TLineKind::Sink))
            devices.append({int(sink.Index), sink.Name});
        return devices;
    }

    QList<TMixerDestination> Destinations(int iDevice) override
    {
        TPulseConnection connection;
        QList<TMixerDestination> result;
        // Destinations and their streams are added in the order in which Line counts them, so a
        // position in this result can be passed back as iDestination or iSource.
        for (const TLine& destination : DestinationLines(connection, iDevice)) {
            TMixerDestination entry{destination.Name, {}};
            for (const TLine& stream : Streams(connection, destination))
                entry.Sources.append(stream.Name);
            result.append(entry);
        }
        return result;
    }

    void SetMute(int iDevice, int iDestination, int iSource, bool iMute) override
    {
        TPulseConnection connection;
        connection.SetMute(Line(connection, iDevice, iDestination, iSource), iMute);
    }

    bool IsMuted(int iDevice, int iDestination, int iSource) override
    {
        TPulseConnection connection;
        return Line(connection, iDevice, iDestination, iSource).Mute;
    }

    void GetVolume(int iDevice, int iDestination, int iSource, int& oLeft, int& oRight) override
    {
        TPulseConnection connection;
        const TLine line = Line(connection, iDevice, iDestination, iSource);
        const pa_cvolume& volume = line.Volume;
        // Only the first channels entries of values are meaningful, hence the separate answers for
        // no channel and for a single one.
        if (volume.channels == 0) {
            oLeft = oRight = 0;
            return;
        }
        oLeft = ToMixerVolume(volume.values[0]);
        oRight = ToMixerVolume(volume.values[volume.channels > 1 ? 1 : 0]);
    }

    void SetVolume(int iDevice, int iDestination, int iSource, int iLeft, int iRight) override
    {
        TPulseConnection connection;
        const TLine line = Line(connection, iDevice, iDestination, iSource);
        // Starts from the reported volume to keep its channel count; just the values are replaced.
        pa_cvolume volume = line.Volume;
        if (volume.channels == 1) {
            // Integer mean of both sides: 65535 and 0 give 32767.
            volume.values[0] = ToServerVolume((iLeft + iRight) / 2);
        } else {
            // Left and right by the channel's side; a centre channel between.
            for (unsigned channel = 0; channel < volume.channels; ++channel) {
                const pa_channel_position_t position = line.Map.map[channel];
                // A line that reports no channel map is taken in plain order, channel 0 left and
                // channel 1 right. With a map, 60000 and 40000 set the left channels to 60000, the
                // right ones to 40000 and a centre to 50000.
                const bool left = IsLeft(position) || (line.Map.channels == 0 && channel == 0);
                const bool right = IsRight(position) || (line.Map.channels == 0 && channel == 1);
                volume.values[channel] =
                    ToServerVolume(left ? iLeft : right ? iRight : (iLeft + iRight) / 2);
            }
        }
        connection.SetVolume(line, volume);
    }

private:
    // The sink of the device and, when there is one, the source at its position.
    static std::vector<TLine> DestinationLines(TPulseConnection& ioConnection, int iDevice)
    {
        const std::vector<TLine> sinks = ioConnection.Lines(TLineKind::Sink);
        // iDevice is compared with the server's index, not with the position in the list. A
        // negative number would turn into a large index in the cast, so it is refused separately
        // below.
        const auto sink = std::find_if(sinks.begin(), sinks.end(),
                                       [&](const TLine& iSink) { return iSink.Index == quint32(iDevice); });
        if (iDevice < 0 || sink == sinks.end())
            throw EMixerError(QStringLiteral("Mixer device %1 not found").arg(iDevice));
        std::vector<TLine> result{*sink};
        const std::vector<TLine> sources = ioConnection.Lines(TLineKind::Source);
        // Sinks and capture sources are paired by position. With sinks of index 3 and 7, device 7
        // is at position 1 and gets the second source; if there is just one source, it has the
        // sink alone.
        const auto position = std::size_t(sink - sinks.begin());
        if (position < sources.size())
            result.push_back(sources[position]);
        return result;
    }

    // Gives the streams attached to one destination, in index order. A recording made from a
    // monitor belongs to that monitor, which is no destination, so it does not appear.
    static std::vector<TLine> Streams(TPulseConnection& ioConnection, const TLine& iDestination)
    {
        std::vector<TLine> result;
        const TLineKind kind = iDestination.Kind == TLineKind::Sink ? TLineKind::SinkInput : TLineKind::SourceOutput;
        for (const TLine& stream : ioConnection.Lines(kind))
            if (stream.Owner == iDestination.Index)
                result.push_back(stream);
        return result;
    }

    // Resolves the three numbers to one line, returned by value because the lists it is picked
    // from end with this call.
    static TLine Line(TPulseConnection& ioConnection, int iDevice, int iDestination, int iSource)
    {
        const std::vector<TLine> destinations = DestinationLines(ioConnection, iDevice);
        if (iDestination < 0 || std::size_t(iDestination) >= destinations.size())
            throw EMixerError(QStringLiteral("Mixer device %1 has no destination %2").arg(iDevice).arg(iDestination));
        const TLine& destination = destinations[std::size_t(iDestination)];
        // Answered before the streams are listed, which saves a request to the server.
        if (iSource == -1)
            return destination;
        const std::vector<TLine> streams = Streams(ioConnection, destination);
        if (iSource < 0 || std::size_t(iSource) >= streams.size())
            throw EMixerError(QStringLiteral("Mixer device %1, destination %2 has no connection %3")
                                  .arg(iDevice)
                                  .arg(iDestination)
                                  .arg(iSource));
        return streams[std::size_t(iSource)];
    }
};

// Atomic because the setter and the readers may be on different threads. The pointer is not owned,
// so the object must live as long as anyone may still use it.
std::atomic<IMixerDevices*> gOverride{nullptr};

} // namespace

IMixerDevices& SystemMixerDevices()
{
    static TPulseMixerDevices system;
    IMixerDevices* chosen = gOverride.load();
    return chosen ? *chosen : system;
}

// Acts on later calls of SystemMixerDevices; a reference handed out earlier still leads to the
// previous object.
void SetSystemMixerDevices(IMixerDevices* iDevices)
{
    gOverride.store(iDevices);
}
