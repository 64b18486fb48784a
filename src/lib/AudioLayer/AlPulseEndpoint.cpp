/*
 * Plays and records through a PulseAudio server whose client library runs on its own loop thread.
 * One server object owns that loop and the context; drivers share it and each adds a stream.
 * Control calls take the loop lock, start a request and wait, and the callbacks on the loop thread
 * store the answer and signal them. Audio moves on that same thread: write callbacks pull from the
 * renderer, read callbacks push into the capture buffer. Because the lock may not be taken from
 * the loop thread, methods that lock must not be called from a callback.
 */
#include "AudioLayer/AlPulseEndpoint.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// How long a connect waits for the server's answer.
constexpr pa_usec_t cConnectTimeoutUs = 5 * PA_USEC_PER_SEC;

// Runs iStart under the loop lock and waits (signalled by the callbacks)
// until iDone says the operation is over.
// control side
template <class TDone>
void WaitLocked(pa_threaded_mainloop* iLoop, pa_operation* iOperation, TDone&& iDone)
{
    // A null operation means the request could not be sent; the caller then keeps its empty
    // request.
    if (!iOperation)
        return;
    // Waiting gives up the lock, so the loop thread can run the callback, and takes it again
    // before returning. The operation's state is tested as well as iDone because a lost connection
    // cancels the operation without an answer; testing iDone alone could wait for good.
    while (pa_operation_get_state(iOperation) == PA_OPERATION_RUNNING && !iDone())
        pa_threaded_mainloop_wait(iLoop);
    pa_operation_unref(iOperation);
}

// Starts one query under the loop lock and waits for its answer.
template <class TRequest, class TQuery>
TRequest Query(pa_threaded_mainloop* iLoop, TQuery&& iQuery)
{
    // Lives on this stack frame while callbacks write to it by address. That holds because the
    // wait ends when the last callback has run or the operation is cancelled, and nothing touches
    // the request afterwards.
    TRequest request;
    request.Loop = iLoop;
    pa_threaded_mainloop_lock(iLoop);
    // control side
    WaitLocked(iLoop, iQuery(request), [&] { return request.Done; });
    pa_threaded_mainloop_unlock(iLoop);
    return request;
}

// Collects a device list on behalf of a waiting Query. The loop thread fills it with the lock
// held, one callback per entry, and Done is set by the closing call.
struct TListRequest {
    pa_threaded_mainloop* Loop = nullptr;
    std::vector<TAlPulseDeviceInfo> Devices;
    bool Done = false;
};

// control side
bool FirstDevice(const TListRequest& iRequest, TAlPulseDeviceInfo& oInfo)
{
    // An unknown index ends the query without an entry, so the result is false and oInfo keeps its
    // old value.
    if (iRequest.Devices.empty())
        return false;
    oInfo = iRequest.Devices.front();
    return true;
}

// Ends the list at its end mark; true when there is no entry to take.
// control side
bool ListEnded(TListRequest& ioRequest, int iEol, const void* iInfo)
{
    // PulseAudio calls once per entry with iEol 0, then once with a positive value at the end, or
    // a negative one on error. Two sinks thus give three calls, and the third sets Done. An error
    // ends the list the same way, so the caller sees the entries gathered so far.
    if (!iEol && iInfo)
        return false;
    ioRequest.Done = true;
    // Wakes the thread in WaitLocked, which can go on once the loop thread lets go of the lock.
    pa_threaded_mainloop_signal(ioRequest.Loop, 0);
    return true;
}

// What sinks and sources have alike.
// control side
template <class TInfo>
TAlPulseDeviceInfo DeviceInfo(const TInfo& iInfo)
{
    TAlPulseDeviceInfo info;
    info.Index = iInfo.index;
    info.Name = iInfo.name ? iInfo.name : "";
    // Falls back to the name, so a device without a description still has something to show.
    info.Description = iInfo.description ? iInfo.description : info.Name;
    info.Rate = iInfo.sample_spec.rate;
    info.Channels = iInfo.sample_spec.channels;
    return info;
}

// control side
void SinkInfoCallback(pa_context*, const pa_sink_info* iInfo, int iEol, void* iUser)
{
    auto* request = static_cast<TListRequest*>(iUser);
    if (!ListEnded(*request, iEol, iInfo))
        request->Devices.push_back(DeviceInfo(*iInfo));
}

// control side
void SourceInfoCallback(pa_context*, const pa_source_info* iInfo, int iEol, void* iUser)
{
    auto* request = static_cast<TListRequest*>(iUser);
    if (ListEnded(*request, iEol, iInfo))
        return;
    TAlPulseDeviceInfo info = DeviceInfo(*iInfo);
    // A monitor source records what a sink plays and carries that sink's index; a real input
    // carries PA_INVALID_INDEX.
    info.IsMonitor = iInfo->monitor_of_sink != PA_INVALID_INDEX;
    request->Devices.push_back(std::move(info));
}

// Holds the default device names for a waiting Query. They are copied into strings because the
// server info is valid just during the callback.
struct TServerRequest {
    pa_threaded_mainloop* Loop = nullptr;
    std::string Sink;
    std::string Source;
    bool Done = false;
};

// control side
void ServerInfoCallback(pa_context*, const pa_server_info* iInfo, void* iUser)
{
    auto* request = static_cast<TServerRequest*>(iUser);
    if (iInfo) {
        request->Sink = iInfo->default_sink_name ? iInfo->default_sink_name : "";
        request->Source = iInfo->default_source_name ? iInfo->default_source_name : "";
    }
    // Set without info too: a failed query ends the wait and leaves both names empty.
    request->Done = true;
    pa_threaded_mainloop_signal(request->Loop, 0);
}

// control side
pa_sample_spec FloatSpec(uint32_t iRate, uint32_t iChannels)
{
    pa_sample_spec spec{};
    // Little-endian 32-bit floats are the host's own format on the usual machines, so the renderer
    // and the capture buffer can work on PulseAudio's memory directly.
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = iRate;
    // The library's field has 8 bits, so the channel count must fit in it.
    spec.channels = static_cast<uint8_t>(iChannels);
    return spec;
}

// control side
bool StreamGone(pa_stream_state_t iState)
{
    return iState == PA_STREAM_FAILED || iState == PA_STREAM_TERMINATED;
}

// Waits under the loop lock until the stream is ready or gone.
// control side
bool WaitReady(pa_threaded_mainloop* iLoop, pa_stream* iStream)
{
    for (;;) {
        // The state is read before each wait, so a change that came before the call is not missed.
        // Waking depends on the stream's state callback signalling the loop; a stream without one
        // could leave this waiting.
        const pa_stream_state_t state = pa_stream_get_state(iStream);
        if (state == PA_STREAM_READY)
            return true;
        if (StreamGone(state))
            return false;
        pa_threaded_mainloop_wait(iLoop);
    }
}

// Every buffer value left to the server; the caller sets the one it needs.
// control side
pa_buffer_attr ServerBufferAttr()
{
    pa_buffer_attr attr;
    // PulseAudio reads the all-ones value as a request for its own default.
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    return attr;
}

// Under the loop lock: no callback runs once they are cleared and the
// stream is disconnected. Callbacks the stream never had are cleared too.
// control side
void ReleaseStream(pa_stream*& ioStream)
{
    if (!ioStream)
        return;
    // The callbacks go first, so the state change caused by a deliberate disconnect does not reach
    // NoteStreamState and mark the stream as failed.
    pa_stream_set_write_callback(ioStream, nullptr, nullptr);
    pa_stream_set_read_callback(ioStream, nullptr, nullptr);
    pa_stream_set_state_callback(ioStream, nullptr, nullptr);
    pa_stream_set_underflow_callback(ioStream, nullptr, nullptr);
    pa_stream_disconnect(ioStream);
    pa_stream_unref(ioStream);
    // The caller's pointer is cleared too, which makes a second release or Stop do nothing.
    ioStream = nullptr;
}

// Creates a stream under the loop lock, lets iConnect set its callbacks and
// connect it for playback or record (iDevice null: the server's default),
// and waits until it is ready. On failure oError holds the server's reason
// and oStream is null.
// control side
template <class TConnect>
bool OpenStream(TAlPulseServer& iServer, const TAlPulseStreamOptions& iOptions, const pa_sample_spec& iSpec,
                pa_stream*& oStream, std::string& oError, TConnect&& iConnect)
{
    pa_channel_map map;
    // Extends the default layout with auxiliary channels where it has no speaker position for a
    // channel, so larger channel counts get a valid map.
    pa_channel_map_init_extend(&map, iSpec.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_threaded_mainloop* loop = iServer.Loop();
    pa_threaded_mainloop_lock(loop);
    oStream = pa_stream_new(iServer.Context(), iOptions.Name.c_str(), &iSpec, &map);
    // An empty device name selects the server's default device.
    const char* device = iOptions.Device.empty() ? nullptr : iOptions.Device.c_str();
    // Each step runs only if the one before it succeeded. The lock is held from creation on, so no
    // state change slips in between connecting and the first check in WaitReady.
    const bool ok = oStream != nullptr && iConnect(oStream, device) >= 0 && WaitReady(loop, oStream);
    if (!ok) {
        // Read before the release, whose own calls on the context could replace the error code.
        oError = pa_strerror(pa_context_errno(iServer.Context()));
        ReleaseStream(oStream);
    }
    pa_threaded_mainloop_unlock(loop);
    return ok;
}

// control side
void CloseStream(TAlPulseServer& iServer, pa_stream*& ioStream)
{
    // Reading the pointer without the lock is fine for the control side: the callbacks never
    // change it.
    if (!ioStream)
        return;
    pa_threaded_mainloop_lock(iServer.Loop());
    ReleaseStream(ioStream);
    pa_threaded_mainloop_unlock(iServer.Loop());
}

// Marks a stream that died (its device went away) and wakes a waiting Start.
// control side
void NoteStreamState(pa_stream* iStream, std::atomic<bool>& oFailed, pa_threaded_mainloop* iLoop)
{
    // This also applies while a stream is still being opened, so a failed Start can leave the flag
    // set.
    if (StreamGone(pa_stream_get_state(iStream)))
        oFailed.store(true, std::memory_order_release);
    // Signals every state change, not just failures, because WaitReady waits for the ready state
    // as well.
    pa_threaded_mainloop_signal(iLoop, 0);
}

} // namespace

// ---------------------------------------------------------------- server

// control side
std::shared_ptr<TAlPulseServer> TAlPulseServer::Connect(const std::string& iServer, const std::string& iClientName,
                                                        std::string& oError)
{
    // Owned from the start, so each early return below destroys the object and Disconnect frees
    // whatever was created up to then.
    std::shared_ptr<TAlPulseServer> server(new TAlPulseServer);
    server->fLoop = pa_threaded_mainloop_new();
    if (!server->fLoop) {
        oError = "cannot create the main loop";
        return nullptr;
    }
    server->fContext = pa_context_new(pa_threaded_mainloop_get_api(server->fLoop), iClientName.c_str());
    if (!server->fContext) {
        oError = "cannot create the context";
        return nullptr;
    }
    // Installed before connecting so that no state change is missed. The callback gets a plain
    // pointer, which stays valid because Disconnect stops the loop before the object goes away.
    pa_context_set_state_callback(server->fContext, &TAlPulseServer::StateCallback, server.get());
    // No lock is needed yet, as the loop thread starts further down. An empty server name leaves
    // the choice to PulseAudio's configuration, and the flag keeps the library from launching a
    // server itself.
    if (pa_context_connect(server->fContext, iServer.empty() ? nullptr : iServer.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
        oError = pa_strerror(pa_context_errno(server->fContext));
        return nullptr;
    }
    if (pa_threaded_mainloop_start(server->fLoop) < 0) {
        oError = "cannot start the main loop";
        return nullptr;
    }
    pa_threaded_mainloop_lock(server->fLoop);
    // A server that takes the connection but never answers (stopped, hung)
    // fails the connect after a while instead of holding up the caller.
    struct TDeadline {
        // Shared with the timer callback by address, so the timer must be freed before this local
        // goes out of scope.
        pa_threaded_mainloop* Loop;
        bool Passed = false;
    } deadline{server->fLoop};
    // Without a timer event the wait has no time limit; freeTimer allows for the null.
    pa_time_event* timer = pa_context_rttime_new(
        server->fContext, pa_rtclock_now() + cConnectTimeoutUs,
        // control side
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* iUser) {
            auto* passed = static_cast<TDeadline*>(iUser);
            passed->Passed = true;
            // Nothing else would wake the loop below when the server stays silent.
            pa_threaded_mainloop_signal(passed->Loop, 0);
        },
        &deadline);
    // control side
    const auto freeTimer = [&] {
        if (timer)
            pa_threaded_mainloop_get_api(server->fLoop)->time_free(timer);
        timer = nullptr;
    };
    for (;;) {
        // Checked before waiting: the loop thread may have reached the ready state between its
        // start and the lock being taken here.
        const pa_context_state_t state = pa_context_get_state(server->fContext);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state) || deadline.Passed) {
            // The deadline is asked first, since a timeout is this code's own decision and leaves
            // no matching error in the context.
            oError = deadline.Passed ? "the sound server does not answer" : pa_strerror(pa_context_errno(server->fContext));
            freeTimer();
            // The lock has to be free before returning: the return destroys the server, and
            // Disconnect stops the loop by joining a thread that needs this lock.
            pa_threaded_mainloop_unlock(server->fLoop);
            return nullptr;
        }
        pa_threaded_mainloop_wait(server->fLoop);
    }
    freeTimer();
    // The streams' callbacks run on the loop thread: it asks for real-time
    // scheduling once, and the caller may report the outcome.
    pa_threaded_mainloop_once_unlocked(server->fLoop, &TAlPulseServer::RealtimeOnce, server.get());
    // Released before the poll, because the loop thread needs the lock to reach the deferred call.
    // The poll makes at most 1000 sleeps of 1 ms or more, so about a second; without an answer the
    // server is still returned and fRealtime stays negative.
    pa_threaded_mainloop_unlock(server->fLoop);
    // The answer comes from the loop thread within a moment.
    for (int i = 0; i < 1000 && server->fRealtime.load(std::memory_order_acquire) < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server;
}

// control side
TAlPulseServer::~TAlPulseServer()
{
    Disconnect();
}

// control side
void TAlPulseServer::Disconnect()
{
    // Stopping joins the loop thread, so from here on no callback runs beside this one and the
    // context can be taken down without the lock. The caller must not hold the lock.
    if (fLoop)
        pa_threaded_mainloop_stop(fLoop);
    if (fContext) {
        // Disconnecting a live context calls StateCallback on this thread, which signals fLoop, so
        // the loop may be freed only after the context.
        pa_context_disconnect(fContext);
        pa_context_unref(fContext);
        fContext = nullptr;
    }
    if (fLoop) {
        pa_threaded_mainloop_free(fLoop);
        fLoop = nullptr;
    }
}

// control side
void TAlPulseServer::RealtimeOnce(pa_threaded_mainloop*, void* iUser)
{
    // Runs on the loop thread because the priority belongs to the calling thread. It stores 1 for
    // granted and 0 for refused; a negative value means no answer yet, which is what Connect polls
    // for.
    static_cast<TAlPulseServer*>(iUser)->fRealtime.store(AlRequestRealtimePriority() ? 1 : 0,
                                                          std::memory_order_release);
}

// control side
void TAlPulseServer::StateCallback(pa_context* iContext, void* iUser)
{
    auto* self = static_cast<TAlPulseServer*>(iUser);
    const pa_context_state_t state = pa_context_get_state(iContext);
    // The flag outlasts the callback, so FailureReason can later tell a lost connection from a
    // stream that ended alone.
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        self->fLost.store(true, std::memory_order_release);
    pa_threaded_mainloop_signal(self->fLoop, 0);
}

// control side
void TAlPulseServer::SubscribeCallback(pa_context*, int iEvent, uint32_t iIndex, void* iUser)
{
    auto* self = static_cast<TAlPulseServer*>(iUser);
    // One number carries both parts, and they are compared for equality because the sink facility
    // and the "new" type are both 0. For example 0x21 splits into facility 1 (source) and type
    // 0x20 (remove), giving alpeSourceRemoved. Changes to an existing sink or source, such as its
    // volume, match no branch and are dropped.
    const int facility = iEvent & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = iEvent & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    TAlPulseEvent event;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK && type == PA_SUBSCRIPTION_EVENT_NEW)
        event = alpeSinkNew;
    else if (facility == PA_SUBSCRIPTION_EVENT_SINK && type == PA_SUBSCRIPTION_EVENT_REMOVE)
        event = alpeSinkRemoved;
    else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && type == PA_SUBSCRIPTION_EVENT_NEW)
        event = alpeSourceNew;
    else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && type == PA_SUBSCRIPTION_EVENT_REMOVE)
        event = alpeSourceRemoved;
    else if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
        event = alpeServerChanged;
    else
        return;
    // Held during the call, so SetEventProc cannot swap the procedure while it runs. The procedure
    // runs on the loop thread and must not call back into methods that take the loop lock; it
    // should pass the work to another thread.
    std::lock_guard lock(self->fEventLock);
    if (self->fEventProc)
        self->fEventProc(event, iIndex);
}

// control side
bool TAlPulseServer::IsConnected() const
{
    pa_threaded_mainloop_lock(fLoop);
    const bool connected = pa_context_get_state(fContext) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(fLoop);
    return connected;
}

// control side
void TAlPulseServer::SetEventProc(TAlPulseEventProc iProc)
{
    {
        // This lock is released before the loop lock is taken. SubscribeCallback takes them in the
        // other order, loop lock first, so holding both here could deadlock.
        std::lock_guard lock(fEventLock);
        fEventProc = std::move(iProc);
    }
    pa_threaded_mainloop_lock(fLoop);
    pa_context_set_subscribe_callback(
        fContext,
        // control side
        [](pa_context* iContext, pa_subscription_event_type_t iEvent, uint32_t iIndex, void* iUser) {
            // Adapts PulseAudio's enum argument to the int that the member function takes.
            SubscribeCallback(iContext, int(iEvent), iIndex, iUser);
        },
        this);
    pa_operation* operation = pa_context_subscribe(
        fContext,
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                            | PA_SUBSCRIPTION_MASK_SERVER),
        nullptr, nullptr);
    // Dropping the reference does not cancel the request. The method returns without waiting for
    // the server, so events begin once it has handled the subscription.
    if (operation)
        pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(fLoop);
}

// control side
std::vector<TAlPulseDeviceInfo> TAlPulseServer::Sinks()
{
    // control side
    return Query<TListRequest>(fLoop, [&](TListRequest& ioRequest) {
               // Called by Query with the loop lock already held, as PulseAudio requires for calls
               // on the context.
               return pa_context_get_sink_info_list(fContext, &SinkInfoCallback, &ioRequest);
           })
        .Devices;
}

// control side
std::vector<TAlPulseDeviceInfo> TAlPulseServer::Sources()
{
    // control side
    return Query<TListRequest>(fLoop, [&](TListRequest& ioRequest) {
               return pa_context_get_source_info_list(fContext, &SourceInfoCallback, &ioRequest);
           })
        .Devices;
}

// control side
bool TAlPulseServer::SinkByIndex(uint32_t iIndex, TAlPulseDeviceInfo& oInfo)
{
    return FirstDevice(Query<TListRequest>(fLoop,
                                           // control side
                                           [&](TListRequest& ioRequest) {
                                               // Uses the same callback as the full list: a match
                                               // arrives as one entry followed by the end mark.
                                               return pa_context_get_sink_info_by_index(fContext, iIndex,
                                                                                        &SinkInfoCallback, &ioRequest);
                                           }),
                       oInfo);
}

// control side
bool TAlPulseServer::SourceByIndex(uint32_t iIndex, TAlPulseDeviceInfo& oInfo)
{
    return FirstDevice(Query<TListRequest>(fLoop,
                                           // control side
                                           [&](TListRequest& ioRequest) {
                                               return pa_context_get_source_info_by_index(
                                                   fContext, iIndex, &SourceInfoCallback, &ioRequest);
                                           }),
                       oInfo);
}

// control side
std::string TAlPulseServer::DefaultSinkName()
{
    // control side
    return Query<TServerRequest>(fLoop, [&](TServerRequest& ioRequest) {
               return pa_context_get_server_info(fContext, &ServerInfoCallback, &ioRequest);
           })
        .Sink;
}

// control side
std::string TAlPulseServer::DefaultSourceName()
{
    // control side
    return Query<TServerRequest>(fLoop, [&](TServerRequest& ioRequest) {
               return pa_context_get_server_info(fContext, &ServerInfoCallback, &ioRequest);
           })
        .Source;
}

// ---------------------------------------------------------------- output

// control side
TAlPulseOutputDriver::TAlPulseOutputDriver(std::shared_ptr<TAlPulseServer> iServer, TAlPulseStreamOptions iOptions)
    : fServer(std::move(iServer)), fOptions(std::move(iOptions))
{
}

// control side
TAlPulseOutputDriver::~TAlPulseOutputDriver()
{
    // Runs before the members are destroyed, so fServer still keeps the loop and context alive
    // while the stream is closed.
    Stop();
}

// control side
bool TAlPulseOutputDriver::Start(TAlRenderer& iRenderer)
{
    // The renderer and frame size are set before the stream exists, because the write callback can
    // fire while Start is still waiting for the ready state.
    fRenderer = &iRenderer;
    fFrameBytes = iRenderer.Channels() * uint32_t(sizeof(float));
    const pa_sample_spec spec = FloatSpec(iRenderer.Rate(), iRenderer.Channels());
    pa_buffer_attr attr = ServerBufferAttr();
    // The target fill of the server's buffer. With 20 ms at 48000 Hz and two channels: 20000 us
    // are 960 frames of 8 bytes, so 7680 bytes.
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(fOptions.LatencyMs) * 1000, &spec));
    // control side
    return OpenStream(*fServer, fOptions, spec, fStream, fError, [&](pa_stream* iStream, const char* iDevice) {
        pa_stream_set_state_callback(iStream, &TAlPulseOutputDriver::StateCallback, this);
        pa_stream_set_write_callback(iStream, &TAlPulseOutputDriver::WriteCallback, this);
        pa_stream_set_underflow_callback(iStream, &TAlPulseOutputDriver::UnderflowCallback, this);
        // The first flag makes the server count the device's own latency towards the target. The
        // timing flags keep latency figures updated and interpolated, which LatencyUs relies on.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE
                                                          | PA_STREAM_INTERPOLATE_TIMING);
        return pa_stream_connect_playback(iStream, iDevice, &attr, flags, nullptr, nullptr);
    });
}

// control side
void TAlPulseOutputDriver::Stop()
{
    // Callbacks run on the loop thread with the lock held: once the stream
    // is disconnected under the lock, no Render runs any more.
    CloseStream(*fServer, fStream);
}

// control side
uint32_t TAlPulseOutputDriver::SinkIndex() const
{
    // UINT32_MAX equals PulseAudio's invalid index, so it cannot be mistaken for a real sink.
    if (!fStream)
        return UINT32_MAX;
    pa_threaded_mainloop_lock(fServer->Loop());
    const uint32_t index = pa_stream_get_device_index(fStream);
    pa_threaded_mainloop_unlock(fServer->Loop());
    return index;
}

// control side
uint64_t TAlPulseOutputDriver::LatencyUs() const
{
    if (!fStream)
        return 0;
    pa_usec_t latency = 0;
    int negative = 0;
    pa_threaded_mainloop_lock(fServer->Loop());
    const bool ok = pa_stream_get_latency(fStream, &latency, &negative) == 0;
    pa_threaded_mainloop_unlock(fServer->Loop());
    // Zero also stands for "not known": the query fails until the first timing data has arrived.
    return ok && !negative ? latency : 0;
}

// control side
std::string TAlPulseOutputDriver::FailureReason() const
{
    return fServer->ConnectionLost() ? "the connection to the sound server was lost"
                                     : "the sound server ended the stream";
}

// control side
std::string TAlPulseInputDriver::FailureReason() const
{
    return fServer->ConnectionLost() ? "the connection to the sound server was lost"
                                     : "the sound server ended the stream";
}

// control side
void TAlPulseOutputDriver::StateCallback(pa_stream* iStream, void* iUser)
{
    auto* self = static_cast<TAlPulseOutputDriver*>(iUser);
    NoteStreamState(iStream, self->fFailed, self->fServer->Loop());
}

// render path
void TAlPulseOutputDriver::WriteCallback(pa_stream* iStream, size_t iBytes, void* iUser)
{
    auto* self = static_cast<TAlPulseOutputDriver*>(iUser);
    // Works in whole frames. With 8-byte frames and 20 bytes wanted, a 20-byte buffer takes 2
    // frames (16 bytes), and the remaining 4 end the loop.
    while (iBytes >= self->fFrameBytes) {
        void* data = nullptr;
        size_t bytes = iBytes;
        // The library lends its own buffer and may change the size, so the size is read back and
        // the loop goes round again if it was smaller than asked.
        if (pa_stream_begin_write(iStream, &data, &bytes) < 0 || !data || bytes < self->fFrameBytes)
            return;
        const uint32_t frames = uint32_t(bytes / self->fFrameBytes);
        self->fRenderer->Render(static_cast<float*>(data), frames);
        // Writes the rendered bytes, which can be fewer than were lent when the buffer does not
        // end on a frame boundary.
        pa_stream_write(iStream, data, size_t(frames) * self->fFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        self->fFramesWritten.fetch_add(frames, std::memory_order_relaxed);
        // The minimum keeps the unsigned count from wrapping below zero if the lent buffer was
        // larger than the remaining request.
        iBytes -= std::min(iBytes, size_t(frames) * self->fFrameBytes);
    }
}

// control side
void TAlPulseOutputDriver::UnderflowCallback(pa_stream*, void* iUser)
{
    // Relaxed order is enough for a plain counter that guards no other data.
    static_cast<TAlPulseOutputDriver*>(iUser)->fUnderflows.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- input

// control side
TAlPulseInputDriver::TAlPulseInputDriver(std::shared_ptr<TAlPulseServer> iServer, TAlPulseStreamOptions iOptions)
    : fServer(std::move(iServer)), fOptions(std::move(iOptions))
{
}

// control side
TAlPulseInputDriver::~TAlPulseInputDriver()
{
    Stop();
}

// control side
bool TAlPulseInputDriver::Start(TAlCaptureBuffer& ioBuffer)
{
    // Set before the stream is opened, since the read callback uses it for both the channel count
    // and the target.
    fBuffer = &ioBuffer;
    const pa_sample_spec spec = FloatSpec(ioBuffer.Rate(), ioBuffer.Channels());
    pa_buffer_attr attr = ServerBufferAttr();
    // Each delivered fragment covers half the requested latency: 20 ms at 48000 Hz and two
    // channels gives 10 ms, or 480 frames and 3840 bytes.
    attr.fragsize = uint32_t(pa_usec_to_bytes(pa_usec_t(fOptions.LatencyMs) * 1000 / 2, &spec));
    // control side
    return OpenStream(*fServer, fOptions, spec, fStream, fError, [&](pa_stream* iStream, const char* iDevice) {
        pa_stream_set_state_callback(iStream, &TAlPulseInputDriver::StateCallback, this);
        pa_stream_set_read_callback(iStream, &TAlPulseInputDriver::ReadCallback, this);
        return pa_stream_connect_record(iStream, iDevice, &attr, PA_STREAM_ADJUST_LATENCY);
    });
}

// control side
void TAlPulseInputDriver::Stop()
{
    CloseStream(*fServer, fStream);
}

// control side
void TAlPulseInputDriver::StateCallback(pa_stream* iStream, void* iUser)
{
    auto* self = static_cast<TAlPulseInputDriver*>(iUser);
    NoteStreamState(iStream, self->fFailed, self->fServer->Loop());
}

// render path
void TAlPulseInputDriver::ReadCallback(pa_stream* iStream, size_t, void* iUser)
{
    auto* self = static_cast<TAlPulseInputDriver*>(iUser);
    const uint32_t frameBytes = self->fBuffer->Channels() * uint32_t(sizeof(float));
    for (;;) {
        const void* data = nullptr;
        size_t bytes = 0;
        // The loop empties the stream's queue, which is why the byte count passed to the callback
        // is ignored. Zero bytes means the queue is empty, and then nothing may be dropped.
        if (pa_stream_peek(iStream, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole (no data) is dropped like data.
        if (data)
            self->fBuffer->Write(static_cast<const float*>(data), uint32_t(bytes / frameBytes));
        // Peek keeps returning the same fragment until it is dropped, so this must follow holes as
        // well or the loop would not end.
        pa_stream_drop(iStream);
    }
}
