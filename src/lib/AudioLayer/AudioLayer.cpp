/*
 * Implements the public calls of the audio layer as control-side wrappers around one global
 * runtime object. A call counts itself as in flight, takes the runtime's recursive lock, turns the
 * caller's handle into a counted reference and works on that object. Positions and sizes cross the
 * older calls in bytes and are handled inside in frames, while the typed calls near the end take
 * frames directly. Anything that may wait for a decoder, device, render or callback is meant to
 * run after the lock is released, with the reference and the in-flight count keeping object and
 * runtime alive. Freeing follows the same split: unlink and unregister under the lock, then wait
 * without it.
 */
#include "AudioLayer/AudioLayer.h"

#include "AudioLayer/AlEndpoints.h"
#include "AudioLayer/AlMixer.h"
#include "AudioLayer/AlStreams.h"
#include "AudioLayer/AlTyped.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <type_traits>

namespace {

// Serializes AlInit and AlFree against each other. AlFree holds it to its end, so an AlInit
// arriving meanwhile waits and then sets up a fresh runtime. It is taken before the runtime's own
// lock.
std::mutex gInitLock;

using TLayerLock = std::unique_lock<std::recursive_mutex>;

// Calls that use the runtime, whether or not under its lock: AlFree
// deletes it only once none is left (a call may unlock and lock again, or
// pull without the lock).
std::atomic<uint32_t> gCallsInFlight{0};
// This thread's share of gCallsInFlight. Scopes nest: AlTapRead opens one and the HoldObject
// inside it another, which makes the depth 2 for that moment.
thread_local uint32_t tCallDepth = 0;

// Marks the span in which a call may use the runtime pointer. It cannot be copied, because a
// second destructor would lower the count twice and let AlFree delete the runtime under a running
// call.
class TCallScope {
public:
    // Counted before the runtime is looked at, so AlFree, which clears it
    // before counting, either sees this call or is seen by it.
    TCallScope() noexcept
    {
        gCallsInFlight.fetch_add(1, std::memory_order_seq_cst);
        ++tCallDepth;
        fRuntime = TAlRuntime::Get();
    }
    ~TCallScope()
    {
        // Nothing is woken here when the count falls, so WaitForCallsInFlight has to look at the
        // count again by itself.
        --tCallDepth;
        gCallsInFlight.fetch_sub(1, std::memory_order_seq_cst);
    }
    TCallScope(const TCallScope&) = delete;
    TCallScope& operator=(const TCallScope&) = delete;

    // The runtime, null (aleInit) when the layer is not set up or closing.
    TAlRuntime* Runtime() const noexcept
    {
        // Read without the layer lock, so the answer can be outdated at once; Enter asks again
        // after locking.
        if (!fRuntime || fRuntime->Closing.load()) {
            AlSetError(aleInit);
            return nullptr;
        }
        return fRuntime;
    }

private:
    TAlRuntime* fRuntime;
};

// Returns once no call but the caller's own uses the runtime.
void WaitForCallsInFlight()
{
    // Waiting for zero would hang a thread that frees the layer from inside one of its own calls.
    // With a count of 3 and a depth of 1 it waits until the two foreign scopes are gone.
    for (uint32_t calls = gCallsInFlight.load(); calls > tCallDepth; calls = gCallsInFlight.load())
        AlFutexWait(gCallsInFlight, calls, 1);
}

// Every control-side call starts here: the runtime with its lock held.
TAlRuntime* Enter(const TCallScope& iCall, TLayerLock& oLock)
{
    TAlRuntime* runtime = iCall.Runtime();
    if (!runtime)
        return nullptr;
    oLock = TLayerLock(runtime->Lock);
    // AlFree sets Closing under this same lock, so a call that was waiting for the lock may find
    // the layer torn down once it gets it. The caller's lock object still holds the lock here and
    // releases it on return.
    if (runtime->Closing.load()) {
        AlSetError(aleInit);
        return nullptr;
    }
    runtime->Reclaim();
    return runtime;
}

// Sets the last error and gives false, so that a check can refuse and leave in a single return
// statement.
bool Fail(TAlError iError)
{
    AlSetError(iError);
    return false;
}

// Overwrites whatever error an earlier call left. The typed calls depend on this, since they build
// their result from the last error after the work is done.
bool Succeed()
{
    AlSetError(aleOk);
    return true;
}

// An unknown handle and a handle of another kind both come back as null and are both reported as
// aleHandle. On success the last error is left untouched.
template <class T>
TAlRef<T> Lookup(TAlRuntime* iRuntime, TAlHandle iHandle)
{
    TAlRef<T> object = iRuntime->FindAs<T>(iHandle);
    if (!object)
        AlSetError(aleHandle);
    return object;
}

// Runs iCall with the runtime, its lock held; iFailed when the layer is not
// set up (the last error says so).
template <class R, class F>
R WithRuntime(R iFailed, F&& iCall)
{
    // The order of these two locals matters: the lock is destroyed before the scope, so the
    // runtime, whose mutex it is, is still counted as in use while it is being unlocked.
    const TCallScope call;
    TLayerLock lock;
    TAlRuntime* runtime = Enter(call, lock);
    if (!runtime)
        return iFailed;
    return iCall(runtime);
}

// Runs iCall on the object of kind T behind iHandle, with the layer lock
// held (iCall may unlock it); iFailed when the layer is not set up or the
// handle is no T (the last error says which). iCall takes the object and, as
// far as it needs them, the runtime and the lock.
template <class T, class R, class F>
R WithObject(TAlHandle iHandle, R iFailed, F&& iCall)
{
    const TCallScope call;
    TLayerLock lock;
    TAlRuntime* runtime = Enter(call, lock);
    if (!runtime)
        return iFailed;
    // This reference keeps the object alive when iCall unlocks and another thread frees the handle
    // meanwhile. Being declared after the lock, it is dropped before the lock when iCall left that
    // held.
    TAlRef<T> object = Lookup<T>(runtime, iHandle);
    if (!object)
        return iFailed;
    // The form of the call follows from iCall's own parameter list, tried from the shortest up. A
    // callable that wants the lock must therefore take the runtime too, even if it ignores it.
    if constexpr (std::is_invocable_v<F&, TAlRef<T>&>)
        return iCall(object);
    else if constexpr (std::is_invocable_v<F&, TAlRef<T>&, TAlRuntime*>)
        return iCall(object, runtime);
    else
        return iCall(object, runtime, lock);
}

// The object behind iHandle, held for calls that go on without the layer
// lock; null where WithObject fails.
template <class T>
TAlRef<T> HoldObject(TAlHandle iHandle)
{
    // The reference is copied while the lock is still held. Success does not touch the last error,
    // so callers have to set aleOk themselves.
    return WithObject<T, TAlRef<T>>(iHandle, {}, [](TAlRef<T>& object) { return object; });
}

// Publishes a changed copy of the channel's syncs, DSPs, envelopes and taps;
// the render path takes it up at its next block.
template <class F>
void EditExtras(TAlChannel& iChannel, F&& iEdit)
{
    // Copy, edit and publish must happen under the layer lock as one step: two edits starting from
    // the same copy would lose the one published first. The set a render may be reading is never
    // changed in place.
    auto extras = std::make_unique<TAlChannelExtras>(iChannel.CopyExtras());
    iEdit(*extras);
    iChannel.PublishExtras(std::move(extras));
}

// Registers iRecord and adds it to the channel's extras (iAdd).
template <class R, class F>
TAlHandle AttachRecord(TAlRuntime* iRuntime, TAlChannel& iChannel, const TAlRef<R>& iRecord, F&& iAdd)
{
    // Registered before it is published, so the record has its handle by the time a render can
    // meet it.
    const TAlHandle handle = iRuntime->Register(iRecord);
    EditExtras(iChannel, std::forward<F>(iAdd));
    AlSetError(aleOk);
    return handle;
}

// Takes the record iRecord of kind R out of the channel's list iList
// (iRecordOf gives an entry's record) and unregisters it; false (aleHandle)
// when it is no R of this channel.
template <class R, class L, class P>
bool DetachRecord(TAlRuntime* iRuntime, TAlChannel& iChannel, TAlHandle iChannelHandle, TAlHandle iRecord,
                  L TAlChannelExtras::*iList, P iRecordOf)
{
    // The channel is compared as well as the kind. Without that, a record of another channel would
    // lose its handle here while staying active in that other channel's list.
    auto record = iRuntime->FindAs<R>(iRecord);
    if (!record || record->Channel != iChannelHandle)
        return Fail(aleHandle);
    EditExtras(iChannel, [&](TAlChannelExtras& ioExtras) {
        auto& list = ioExtras.*iList;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& iEntry) { return iRecordOf(iEntry) == record.Get(); }),
                   list.end());
    });
    iRuntime->Unregister(iRecord);
    // The last error is not set on success; callers finish with Succeed().
    return true;
}

// The record of a list entry that is the record's reference itself.
template <class R>
R* RecordOf(const TAlRef<R>& iEntry)
{
    return iEntry.Get();
}

// Hands a new object to the runtime and its handle to the caller. For objects made in the argument
// itself, the runtime's reference is the one that keeps them alive afterwards.
TAlHandle Adopt(TAlRuntime* iRuntime, TAlRef<TAlObject> iObject)
{
    const TAlHandle handle = iRuntime->Register(std::move(iObject));
    AlSetError(aleOk);
    return handle;
}

std::string AsciiLower(std::string iText)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(iText.begin(), iText.end(), iText.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return iText;
}

// Integer division drops a partial frame: with frames of 8 bytes, 20 bytes become frame 2. Callers
// that must refuse partial frames check for themselves, as AlStreamPutData does.
int64_t ToFrames(const TAlChannel& iChannel, int64_t iBytes)
{
    return iBytes / iChannel.FrameBytes();
}

// Common path of file, user-procedure and URL streams in three stages: read the settings under the
// lock, open the decoder without it, then lock again to register and start. iDedicated goes
// straight to Start; URLs and the alfsBuffer system set it. Every failure returns 0 with the last
// error set.
TAlHandle CreateDecodeStream(const TAlDecoderSource& iSource, uint32_t iFlags, bool iDedicated)
{
    const TCallScope call;
    TLayerLock lock;
    TAlRuntime* runtime = Enter(call, lock);
    if (!runtime)
        return 0;
    // Filled while the lock is held because NetAgent is a plain string that AlSetConfigString may
    // replace. The open then works on its own copy, so a later setting affects only later streams.
    TAlDecoderOptions options;
    // kAlStreamNativeRate passes 0 in place of the layer's rate.
    options.TargetRate = (iFlags & kAlStreamNativeRate) ? 0 : runtime->SampleRate;
    options.Prescan = iFlags & kAlStreamPrescan;
    options.CountLength = iFlags & kAlStreamCountLength;
    options.NetTimeoutMs = static_cast<uint32_t>(runtime->NetTimeoutMs.load());
    options.NetReadTimeoutMs = static_cast<uint32_t>(runtime->NetReadTimeoutMs.load());
    options.UserAgent = runtime->NetAgent;
    const uint32_t bufferMs = runtime->BufferMs.load();
    // Opening may take long (prescan, network): not under the layer lock.
    lock.unlock();
    auto decoder = std::make_unique<TAlDecoder>();
    const TAlError error = decoder->Open(iSource, options);
    if (error != aleOk) {
        AlSetError(error, decoder->ErrorText());
        return 0;
    }
    // The channel count is known only once the source is open, so this limit cannot be checked any
    // earlier.
    if (decoder->Channels() > kAlMaxChannels) {
        AlSetError(aleFormat);
        return 0;
    }
    auto stream = TAlRef<TAlDecodeStream>::Adopt(new TAlDecodeStream(std::move(decoder), iFlags, iSource.Location, bufferMs));
    lock.lock();
    // AlFree may have begun during the open. The in-flight count keeps the runtime valid, but its
    // objects have been torn down already, and a stream registered now would be missed by that.
    if (runtime->Closing.load()) {
        AlSetError(aleInit);
        return 0;
    }
    const TAlHandle handle = runtime->Register(stream);
    // Started as the last step, when nothing can fail any more, so the error returns above have no
    // running stream to stop.
    stream->Start(iDedicated);
    AlSetError(aleOk);
    return handle;
}

// Callbacks of freed channels that may still be running: sync callbacks on
// the dispatcher, DSPs in renders. Waited for after the layer lock is
// released (a running sync callback may itself be waiting for that lock).
struct TFreedCallbacks {
    // Handles are enough here: the records are unregistered by then, and ForgetSyncs goes by
    // handle.
    std::vector<TAlHandle> Syncs;
    // Freed channels: a render already inside one may still run its stream
    // procedure or DSPs, whose user data goes when the free returns.
    std::vector<TAlRef<TAlChannel>> Channels;
    // Detached endpoints whose drivers stop outside the layer lock.
    std::vector<TAlRef<TAlEndpoint>> Endpoints;
};

// Without the layer lock.
void WaitForFreedCallbacks(TAlRuntime* iRuntime, const TFreedCallbacks& iFreed)
{
    // The references gathered in iFreed keep endpoints and channels alive through these waits,
    // although their handles no longer resolve.
    for (const TAlRef<TAlEndpoint>& endpoint : iFreed.Endpoints)
        endpoint->Stop();
    iRuntime->ForgetSyncs(iFreed.Syncs);
    for (const TAlRef<TAlChannel>& channel : iFreed.Channels)
        channel->WaitForRenders();
}

// Takes a channel out of everything that pulls it and frees what hangs on
// it (layer lock held); oFreed collects what to wait for.
void FreeChannel(TAlRuntime* iRuntime, TAlChannel* iChannel, TFreedCallbacks& oFreed)
{
    // The steps below remove the references others hold, the registry's among them, so the object
    // could otherwise vanish halfway through.
    TAlRef<TAlChannel> keep(iChannel);
    // The reference for the later Stop is taken before Unregister drops the registry's. Detach
    // happens now, under the lock, while stopping the driver is left to WaitForFreedCallbacks.
    if (iChannel->Endpoint) {
        TAlEndpoint* endpoint = iChannel->Endpoint;
        endpoint->Detach();
        oFreed.Endpoints.emplace_back(endpoint);
        iChannel->Endpoint = nullptr;
        iRuntime->Unregister(endpoint->Handle());
    }
    // A splitter leaves the list its source keeps. When it was the last one, the source's plain
    // pointer to the shared state is cleared, since the splitters' references are what keep that
    // state alive.
    if (auto* splitter = dynamic_cast<TAlSplitter*>(iChannel)) {
        TAlSplitSource* source = splitter->SplitSourceObject();
        if (splitter->RateMatched())
            source->DetachMatched(splitter);
        auto& list = source->Splitters;
        list.erase(std::remove(list.begin(), list.end(), splitter), list.end());
        if (list.empty())
            source->Source->SplitSource = nullptr;
    }
    if (TAlSplitSource* source = iChannel->SplitSource) {
        // Iterates over a copy, because each nested FreeChannel erases its splitter from the very
        // list being walked.
        const std::vector<TAlSplitter*> splitters = source->Splitters;
        for (TAlSplitter* splitter : splitters)
            FreeChannel(iRuntime, splitter, oFreed);
        iChannel->SplitSource = nullptr;
    }
    if (iChannel->ParentMixer)
        iChannel->ParentMixer->RemoveInput(iChannel);
    // The inputs of a freed mixer are only taken out of it; this function does not free them.
    if (auto* mixer = dynamic_cast<TAlMixer*>(iChannel))
        for (TAlChannel* source : mixer->Sources())
            mixer->RemoveInput(source);
    // The copy is taken before the empty set is published below. The handles of DSPs, syncs,
    // envelopes and taps must go with the channel, or they would still resolve to records of a
    // channel that is gone.
    const TAlChannelExtras extras = iChannel->CopyExtras();
    for (const auto& dsp : extras.Dsps)
        iRuntime->Unregister(dsp->Handle());
    for (const auto& sync : extras.Syncs) {
        iRuntime->Unregister(sync->Handle());
        oFreed.Syncs.push_back(sync->Handle());
    }
    for (const auto& envelope : extras.Envelopes)
        iRuntime->Unregister(envelope.Envelope->Handle());
    for (const auto& tap : extras.Taps)
        iRuntime->Unregister(tap->Handle());
    // From the next block on, renders find no DSP, sync, envelope or tap. A render already running
    // may still use the old set, which is why the channel goes into oFreed.
    iChannel->PublishExtras(std::make_unique<TAlChannelExtras>());
    iChannel->MarkFreed();
    iChannel->ForgetFormerConsumer();
    oFreed.Channels.emplace_back(iChannel);
    iChannel->Shutdown();
    // Unregistered last. AlFree recognizes channels freed by recursion by the handle no longer
    // being found.
    iRuntime->Unregister(iChannel->Handle());
}

// Tests a range, so alaVolume must stay the first and alaGain the last attribute; a new one has to
// be placed between them.
bool ValidAttribute(TAlAttribute iAttribute)
{
    return iAttribute >= alaVolume && iAttribute <= alaGain;
}

// aleOk when iValue is in the attribute's range.
TAlError CheckAttribute(TAlAttribute iAttribute, float iValue)
{
    if (!ValidAttribute(iAttribute))
        return aleIllegalType;
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // refused. Pan goes from -1 to 1; the others start at 0 and have no upper limit, so 1.5 is
    // accepted as a volume but not as a pan.
    if (!(iValue >= (iAttribute == alaPan ? -1.0f : 0.0f)) || (iAttribute == alaPan && iValue > 1.0f))
        return aleIllegalParam;
    return aleOk;
}

// Frames count from 0; kAlAtOnce is the one special value let through besides them.
bool ValidCommandFrame(int64_t iFrame)
{
    return iFrame >= 0 || iFrame == kAlAtOnce;
}

// The typed face's result of a call that set the last error.
TAlResult LastResult()
{
    return {AlGetLastError()};
}

// The walk starts at the mixer itself, so adding a mixer to itself is caught too. If A already
// plays in B, adding B to A walks from A to B, finds the candidate and is refused; otherwise the
// two would pull each other without end.
bool IsAncestor(TAlChannel* iCandidate, TAlMixer* iMixer)
{
    for (TAlChannel* node = iMixer; node; node = node->ParentMixer)
        if (node == iCandidate)
            return true;
    return false;
}

// Whether iChannel may join iMixer; sets the error when not.
bool CanJoin(TAlChannel& iChannel, TAlMixer& iMixer)
{
    // A channel has one consumer at a time, since each pull moves its position on.
    if (iChannel.Consumed())
        return Fail(aleAlready);
    if (IsAncestor(&iChannel, &iMixer))
        return Fail(aleIllegalParam);
    // The rates may differ by a factor of 64 at most in either direction. For a mixer at 384000 Hz
    // a source at 6000 Hz passes, as 6000 * 64 equals 384000, while 5999 Hz fails. The ull
    // constant makes the product 64 bits wide, so high rates cannot wrap.
    if (iChannel.Rate() * 64ull < iMixer.Rate() || iMixer.Rate() * 64ull < iChannel.Rate())
        return Fail(aleSampleRate);
    return true;
}

// Turns the caller's byte positions into frames and sorts them, so nodes may be given in any
// order. A count of 0 gives an empty list without touching iNodes.
std::vector<std::pair<int64_t, float>> ToFrameNodes(const TAlChannel& iChannel, const TAlEnvelopeNode* iNodes, uint32_t iCount)
{
    std::vector<std::pair<int64_t, float>> nodes;
    for (uint32_t i = 0; i < iCount; ++i)
        nodes.emplace_back(ToFrames(iChannel, iNodes[i].Position), iNodes[i].Value);
    // The sort is stable because nodes may share a frame, either on purpose as a jump or by
    // rounding down; their given order then decides which comes last.
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return nodes;
}

} // namespace

// ---------------------------------------------------------------- set-up

uint32_t AlGetVersion() noexcept
{
    return kAlVersion;
}

// Fails with aleAlready while a runtime exists, whatever the options are. The runtime becomes
// visible to other calls only once it is fully constructed.
bool AlInit(const TAlInitOptions& iOptions)
{
    std::lock_guard initLock(gInitLock);
    if (TAlRuntime::Get())
        return Fail(aleAlready);
    if (iOptions.SampleRate < 8000 || iOptions.SampleRate > 384000)
        return Fail(aleSampleRate);
    TAlRuntime::Set(new TAlRuntime(iOptions));
    return Succeed();
}

// Tears down in a fixed order: cut off outputs, free channels, drop remaining handles and mark
// closing under the lock; then wait for callbacks and running calls without it; then clear and
// delete the runtime. Waiting under the lock could deadlock with a callback that wants it.
bool AlFree()
{
    std::lock_guard initLock(gInitLock);
    TAlRuntime* runtime = TAlRuntime::Get();
    if (!runtime)
        return Fail(aleInit);
    TFreedCallbacks freed;
    {
        TLayerLock lock(runtime->Lock);
        // A snapshot holding references, so objects stay valid in both loops while FreeChannel
        // unregisters them.
        const auto objects = runtime->Objects();
        // All endpoints are detached before the first channel goes, so no output is left connected
        // while the graph is taken apart. FreeChannel meets a mixer's endpoint again and collects
        // it a second time, so Detach and Stop must both bear being called twice.
        for (const auto& object : objects)
            if (auto* endpoint = dynamic_cast<TAlEndpoint*>(object.Get())) {
                endpoint->Detach();
                freed.Endpoints.emplace_back(endpoint);
            }
        // Freeing a source also frees its splitters, which may come later in the snapshot. The
        // Find check skips those whose handles are already gone.
        for (const auto& object : objects)
            if (auto* channel = dynamic_cast<TAlChannel*>(object.Get()); channel && runtime->Find(channel->Handle()))
                FreeChannel(runtime, channel, freed);
        // Asks for the objects anew, since most may be gone by now; what is left are kinds
        // FreeChannel does not handle, such as file sinks.
        for (const auto& object : runtime->Objects())
            runtime->Unregister(object->Handle());
        // Set while the lock is held, so every call waiting in Enter sees it as soon as it gets
        // the lock.
        runtime->Closing.store(true);
    }
    WaitForFreedCallbacks(runtime, freed);
    // Calls still running (an open, a pull) finish with the runtime in
    // place; then it is cleared, and calls that took it up just before
    // leave on seeing it closing.
    WaitForCallsInFlight();
    TAlRuntime::Set(nullptr);
    WaitForCallsInFlight();
    delete runtime;
    return Succeed();
}

// Stays true during AlFree until the pointer is cleared, while other calls may already be failing
// with aleInit.
bool AlIsInitialized() noexcept
{
    return TAlRuntime::Get() != nullptr;
}

// Needs no layer lock: the scope alone keeps the runtime in place for the read. 0 means that the
// layer is not set up.
uint32_t AlGetSampleRate() noexcept
{
    const TCallScope call;
    const TAlRuntime* runtime = call.Runtime();
    return runtime ? runtime->SampleRate : 0;
}

// Negative values are refused for every option. Several options are then pulled into their range
// instead of failing, so a caller who needs the value in force should read it back with
// AlGetConfig.
bool AlSetConfig(TAlConfig iOption, int64_t iValue)
{
    return WithRuntime(false, [&](TAlRuntime* runtime) {
        if (iValue < 0)
            return Fail(aleIllegalParam);
        switch (iOption) {
        case alcBuffer:
            // A request for 3 is stored as 10 and one for 9000 as 5000. Streams read the value
            // when they are created, so existing ones keep theirs.
            runtime->BufferMs.store(static_cast<uint32_t>(std::clamp<int64_t>(iValue, 10, 5000)));
            break;
        case alcUpdatePeriod:
            runtime->UpdatePeriodMs.store(static_cast<uint32_t>(std::clamp<int64_t>(iValue, 1, 100)));
            // The workers are already running with the old period, so storing the value is not
            // enough.
            runtime->Workers().SetPeriod(runtime->UpdatePeriodMs.load());
            break;
        case alcUpdateThreads:
            // The number of threads can be read through AlGetConfig but not changed.
            return Fail(aleNotAvailable);
        case alcSplitBuffer:
            runtime->SplitBufferMs.store(static_cast<uint32_t>(std::clamp<int64_t>(iValue, 10, 60000)));
            break;
        case alcNetBuffer: runtime->NetBufferMs.store(iValue); break;
        case alcNetPrebuffer: runtime->NetPrebuffer.store(std::min<int64_t>(iValue, 100)); break;
        case alcNetTimeout: runtime->NetTimeoutMs.store(iValue); break;
        case alcNetReadTimeout: runtime->NetReadTimeoutMs.store(iValue); break;
        case alcNetPlaylist: runtime->NetPlaylist.store(iValue); break;
        case alcDeviceBuffer: runtime->DeviceBufferMs.store(iValue); break;
        case alcDevicePeriod: runtime->DevicePeriodMs.store(iValue); break;
        case alcAsyncFileBuffer: runtime->AsyncFileBuffer.store(iValue); break;
        case alcFloatDsp:
            // DSPs get floats in any case, so nothing is stored: turning it off is refused, and
            // AlGetConfig answers 1.
            if (iValue == 0)
                return Fail(aleNotAvailable);
            break;
        default:
            return Fail(aleIllegalType);
        }
        return Succeed();
    });
}

// AlSetConfig accepts no negative value, so -1 marks a failure. aleOk is set up front and replaced
// only when no case matches.
int64_t AlGetConfig(TAlConfig iOption)
{
    return WithRuntime<int64_t>(-1, [&](TAlRuntime* runtime) -> int64_t {
        AlSetError(aleOk);
        switch (iOption) {
        case alcBuffer: return runtime->BufferMs.load();
        case alcUpdatePeriod: return runtime->UpdatePeriodMs.load();
        case alcUpdateThreads: return runtime->UpdateThreads;
        case alcSplitBuffer: return runtime->SplitBufferMs.load();
        case alcNetBuffer: return runtime->NetBufferMs.load();
        case alcNetPrebuffer: return runtime->NetPrebuffer.load();
        case alcNetTimeout: return runtime->NetTimeoutMs.load();
        case alcNetReadTimeout: return runtime->NetReadTimeoutMs.load();
        case alcNetPlaylist: return runtime->NetPlaylist.load();
        case alcDeviceBuffer: return runtime->DeviceBufferMs.load();
        case alcDevicePeriod: return runtime->DevicePeriodMs.load();
        case alcAsyncFileBuffer: return runtime->AsyncFileBuffer.load();
        case alcFloatDsp: return 1;
        }
        AlSetError(aleIllegalType);
        return -1;
    });
}

bool AlSetConfigString(TAlConfigString iOption, const std::string& iValue)
{
    return WithRuntime(false, [&](TAlRuntime* runtime) {
        if (iOption != alcsNetAgent)
            return Fail(aleIllegalType);
        // A plain string guarded by the layer lock, unlike the atomic numeric settings. Streams
        // already open keep the agent they were opened with.
        runtime->NetAgent = iValue;
        return Succeed();
    });
}

// An empty result can be a failure or an empty agent; the last error tells them apart.
std::string AlGetConfigString(TAlConfigString iOption)
{
    return WithRuntime<std::string>({}, [&](TAlRuntime* runtime) -> std::string {
        if (iOption != alcsNetAgent) {
            AlSetError(aleIllegalType);
            return {};
        }
        AlSetError(aleOk);
        return runtime->NetAgent;
    });
}

// Asks the FFmpeg libraries alone, so it works before AlInit. The set removes extensions that
// several demuxers share and returns the rest sorted.
std::vector<std::string> AlGetFileExtensions()
{
    std::set<std::string> extensions;
    void* state = nullptr;
    while (const AVInputFormat* format = av_demuxer_iterate(&state)) {
        // Demuxers that probe by content (WAV) list no extensions; the
        // muxer of the same name does.
        const char* names = format->extensions;
        if (!names) {
            const AVOutputFormat* muxer = av_guess_format(format->name, nullptr, nullptr);
            names = muxer ? muxer->extensions : nullptr;
        }
        if (!names)
            continue;
        // Names come as a comma-separated list. From "ogg,,OGA" the loop takes "ogg" and "oga" and
        // skips the empty piece.
        std::stringstream list(names);
        std::string extension;
        while (std::getline(list, extension, ','))
            if (!extension.empty())
                extensions.insert(AsciiLower(extension));
    }
    AlSetError(aleOk);
    return {extensions.begin(), extensions.end()};
}

// ---------------------------------------------------------------- streams

TAlHandle AlStreamCreateFile(const std::string& iPath, uint32_t iFlags)
{
    if (iPath.empty()) {
        AlSetError(aleFileOpen);
        return 0;
    }
    TAlDecoderSource source;
    source.Kind = TAlDecoderSource::dskFile;
    source.Location = iPath;
    return CreateDecodeStream(source, iFlags, false);
}

// Read is the only procedure demanded here. iUser is passed on as a bare pointer, so the caller
// has to keep what it points to alive for as long as the stream may call the procedures.
TAlHandle AlStreamCreateFileUser(TAlFileSystem iSystem, uint32_t iFlags, const TAlFileProcs& iProcs, void* iUser)
{
    if (!iProcs.Read) {
        AlSetError(aleIllegalParam);
        return 0;
    }
    TAlDecoderSource source;
    source.Kind = TAlDecoderSource::dskUser;
    source.Procs = iProcs;
    source.User = iUser;
    return CreateDecodeStream(source, iFlags, iSystem == alfsBuffer);
}

TAlHandle AlStreamCreateUrl(const std::string& iUrl, uint32_t iFlags)
{
    // The scheme is compared in lower case, so capitals are accepted. Without a colon, find gives
    // npos and the whole text is taken as the scheme.
    const std::string scheme = AsciiLower(iUrl.substr(0, iUrl.find(':')));
    if (scheme != "http" && scheme != "https") {
        AlSetError(aleFileOpen);
        return 0;
    }
    TAlDecoderSource source;
    source.Kind = TAlDecoderSource::dskUrl;
    source.Location = iUrl;
    return CreateDecodeStream(source, iFlags, true);
}

TAlHandle AlStreamCreate(uint32_t iRate, uint32_t iChannels, uint32_t iFlags, TAlStreamProc iProc, void* iUser)
{
    return WithRuntime<TAlHandle>(0, [&](TAlRuntime* runtime) -> TAlHandle {
        if (!iProc || iChannels == 0 || iChannels > kAlMaxChannels) {
            // A missing procedure is reported first, even when the channel count is wrong as well.
            AlSetError(iProc ? aleFormat : aleIllegalParam);
            return 0;
        }
        if (iRate < 1000) {
            AlSetError(aleSampleRate);
            return 0;
        }
        return Adopt(runtime, AlMake<TAlProcStream>(iRate, iChannels, iFlags, iProc, iUser));
    });
}

TAlHandle AlStreamCreatePush(uint32_t iRate, uint32_t iChannels, uint32_t iFlags)
{
    return WithRuntime<TAlHandle>(0, [&](TAlRuntime* runtime) -> TAlHandle {
        if (iChannels == 0 || iChannels > kAlMaxChannels) {
            AlSetError(aleFormat);
            return 0;
        }
        if (iRate < 1000) {
            AlSetError(aleSampleRate);
            return 0;
        }
        // The queue holds at least two seconds: a configured buffer of 500 ms still gives 2000,
        // one of 3000 ms gives 3000. The caller fills it at its own pace, so a short decode buffer
        // is no measure for it.
        return Adopt(runtime, AlMake<TAlPushStream>(iRate, iChannels, iFlags, std::max<uint32_t>(runtime->BufferMs.load(), 2000)));
    });
}

int64_t AlStreamPutData(TAlHandle iStream, const void* iData, uint32_t iBytes, bool iEnd)
{
    return WithObject<TAlPushStream, int64_t>(iStream, -1, [&](auto& stream) -> int64_t {
        // Only whole frames are taken, because a partial one would shift the channels of
        // everything after it. Zero bytes may come with a null pointer, which lets a caller pass
        // iEnd without data.
        if (iBytes % stream->FrameBytes() != 0 || (iBytes > 0 && !iData)) {
            AlSetError(aleIllegalParam);
            return -1;
        }
        TAlError error = aleOk;
        const int64_t queued = stream->Put(static_cast<const float*>(iData), iBytes / sizeof(float), iEnd, error);
        AlSetError(error);
        // Put counts single floats while callers count bytes: 512 queued samples are returned as
        // 2048.
        return queued < 0 ? -1 : queued * int64_t(sizeof(float));
    });
}

// Takes any channel, mixers and splitters included. When it returns, no callback of the channel is
// running any more, so the caller may release the user data it gave to them.
bool AlStreamFree(TAlHandle iChannel)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime* runtime, TLayerLock& lock) {
        TFreedCallbacks freed;
        FreeChannel(runtime, channel.Get(), freed);
        lock.unlock();
        WaitForFreedCallbacks(runtime, freed);
        return Succeed();
    });
}

TAlCountedLength AlStreamCountedLength(TAlHandle iStream)
{
    return WithObject<TAlDecodeStream>(iStream, alclNotCounted, [&](auto& stream) {
        AlSetError(aleOk);
        return stream->CountedLength();
    });
}

// ---------------------------------------------------------------- channels

bool AlChannelGetInfo(TAlHandle iChannel, TAlChannelInfo& oInfo)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        // Reset first, so no field keeps a value from the caller's earlier use of the structure.
        oInfo = TAlChannelInfo();
        channel->FillInfo(oInfo);
        return Succeed();
    });
}

int64_t AlChannelGetLength(TAlHandle iChannel)
{
    return WithObject<TAlChannel, int64_t>(iChannel, -1, [&](auto& channel) -> int64_t {
        const int64_t frames = channel->LengthFrames();
        // A negative frame count means that the channel has no known length. It must be caught
        // before the multiplication, which would turn it into some other negative number.
        if (frames < 0) {
            AlSetError(aleNotAvailable);
            return -1;
        }
        AlSetError(aleOk);
        return frames * channel->FrameBytes();
    });
}

int64_t AlChannelGetPosition(TAlHandle iChannel)
{
    return WithObject<TAlChannel, int64_t>(iChannel, -1, [&](auto& channel) {
        AlSetError(aleOk);
        return channel->PositionFrames() * channel->FrameBytes();
    });
}

// Has two routes. A channel that nobody pulls is moved directly under the lock; one that is being
// pulled has to go through the seek that works alongside its consumer. Byte positions inside a
// frame are rounded down to its start.
bool AlChannelSetPosition(TAlHandle iChannel, int64_t iBytes)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime*, TLayerLock& lock) {
        if (iBytes < 0)
            return Fail(alePosition);
        // The lock keeps a new consumer from attaching, but a render of the previous one may still
        // be finishing; it has to be over before the position is set from this thread.
        if (!channel->Consumed()) {
            // Nothing can start pulling while the lock is held.
            channel->WaitForFormerConsumer();
            const TAlError error = channel->SetPositionUnpulled(ToFrames(*channel, iBytes));
            return error == aleOk ? Succeed() : Fail(error);
        }
        // The seek itself may wait briefly for the decoder: not under the lock.
        lock.unlock();
        const TAlError error = channel->SetPositionFrames(ToFrames(*channel, iBytes));
        return error == aleOk ? Succeed() : Fail(error);
    });
}

// The division is done in double, so partial frames count: at 8 bytes a frame and 48000 Hz, 384000
// bytes are 1.0 seconds and 4 bytes are half a frame's time.
double AlChannelBytesToSeconds(TAlHandle iChannel, int64_t iBytes)
{
    return WithObject<TAlChannel, double>(iChannel, -1.0, [&](auto& channel) -> double {
        if (iBytes < 0) {
            AlSetError(aleIllegalParam);
            return -1.0;
        }
        AlSetError(aleOk);
        return double(iBytes) / double(channel->FrameBytes()) / double(channel->Rate());
    });
}

int64_t AlChannelSecondsToBytes(TAlHandle iChannel, double iSeconds)
{
    return WithObject<TAlChannel, int64_t>(iChannel, -1, [&](auto& channel) -> int64_t {
        // Negated so that NaN is refused together with negative times. Half a second at 44100 Hz
        // with 8-byte frames then gives 22050 frames, or 176400 bytes.
        if (!(iSeconds >= 0.0)) {
            AlSetError(aleIllegalParam);
            return -1;
        }
        AlSetError(aleOk);
        // Truncated to whole frames, so the result is always a valid position.
        return static_cast<int64_t>(iSeconds * channel->Rate()) * channel->FrameBytes();
    });
}

TAlActive AlChannelIsActive(TAlHandle iChannel)
{
    return WithObject<TAlChannel, TAlActive>(iChannel, alaStopped, [&](auto& channel) -> TAlActive {
        AlSetError(aleOk);
        const TAlActive activity = channel->Activity();
        uint32_t flags = 0;
        // A channel does not know that its mixer has paused it, so the flag on its input is looked
        // up there. A stopped channel stays stopped even when its input is paused.
        if (activity != alaStopped && channel->ParentMixer && channel->ParentMixer->InputFlags(channel.Get(), flags)
            && (flags & kAlMixerChanPause))
            return alaPaused;
        return activity;
    });
}

// Lets the caller pull a channel by hand, acting as its consumer for the time of the call. That is
// why a channel already in a mixer, sink or output is refused.
int64_t AlChannelGetData(TAlHandle iChannel, void* oBuffer, uint32_t iBytes)
{
    return WithObject<TAlChannel, int64_t>(iChannel, -1, [&](auto& channel, TAlRuntime*, TLayerLock& lock) -> int64_t {
        if (channel->Consumed()) {
            AlSetError(aleNotAvailable);
            return -1;
        }
        if (!oBuffer && iBytes > 0) {
            AlSetError(aleIllegalParam);
            return -1;
        }
        // Rounded down to whole frames: a buffer of 20 bytes with 8-byte frames takes 2 frames,
        // and the last 4 bytes are not written.
        const uint32_t frames = static_cast<uint32_t>(iBytes / channel->FrameBytes());
        channel->WaitForFormerConsumer();
        // Claims the channel while the lock is off, the same way AlFileSinkCreate does for a sink.
        // It is set after the former consumer has finished and cleared only with the lock held
        // again.
        channel->AttachedToSink = true;
        lock.unlock();
        TAlRenderResult result;
        {
            TAlOfflineRenderScope offline;
            result = channel->Pull(static_cast<float*>(oBuffer), frames);
        }
        lock.lock();
        channel->AttachedToSink = false;
        // The end is an error only when no frame came with it. The last partial piece is returned
        // normally and the next call reports aleEnded; no frames without an end give 0 and aleOk.
        if (result.Frames == 0 && result.Ended) {
            AlSetError(aleEnded);
            return -1;
        }
        AlSetError(aleOk);
        return int64_t(result.Frames) * channel->FrameBytes();
    });
}

uint32_t AlChannelSetFlags(TAlHandle iChannel, uint32_t iFlags, uint32_t iMask)
{
    return WithObject<TAlChannel, uint32_t>(iChannel, UINT32_MAX, [&](auto& channel, TAlRuntime*, TLayerLock& lock) {
        // Bits outside this set are dropped from the mask without an error, so the caller sees
        // from the returned flags what took effect. Looping is for file streams and the slave bit
        // for splitters.
        uint32_t editable = kAlStreamAutoFree;
        if (channel->Kind() == alkFile)
            editable |= kAlStreamLoop;
        if (channel->Kind() == alkSplit)
            editable |= kAlSplitSlave;
        const uint32_t before = channel->Flags();
        const uint32_t flags = channel->SetFlags(iFlags, iMask & editable);
        // The exclusive or is nonzero only when the loop bit really flipped, so setting it to its
        // present value does not bother the decoder.
        if ((before ^ flags) & kAlStreamLoop) {
            // Waits a moment for the decoder: not under the lock.
            lock.unlock();
            if (auto* stream = dynamic_cast<TAlDecodeStream*>(channel.Get()))
                stream->LoopChanged();
        }
        AlSetError(aleOk);
        return flags;
    });
}

bool AlChannelSetLoop(TAlHandle iChannel, int64_t iStart, int64_t iEnd)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime*, TLayerLock& lock) {
        if (iStart < 0)
            return Fail(alePosition);
        // Waits a moment for the decoder to apply it: not under the lock.
        lock.unlock();
        // Any negative iEnd is passed on as -1, without being converted, since small negative byte
        // counts would divide to frame 0.
        const TAlError error = channel->SetLoop(ToFrames(*channel, iStart), iEnd < 0 ? -1 : ToFrames(*channel, iEnd));
        return error == aleOk ? Succeed() : Fail(error);
    });
}

bool AlChannelSetAttribute(TAlHandle iChannel, TAlAttribute iAttribute, float iValue)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        if (const TAlError error = CheckAttribute(iAttribute, iValue); error != aleOk)
            return Fail(error);
        // False means that the channel did not take the change, which is reported as aleBusy; the
        // value itself was already found valid.
        return channel->SetAttribute(iAttribute, iValue) ? Succeed() : Fail(aleBusy);
    });
}

bool AlChannelGetAttribute(TAlHandle iChannel, TAlAttribute iAttribute, float& oValue)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        if (!ValidAttribute(iAttribute))
            return Fail(aleIllegalType);
        oValue = channel->Attribute(iAttribute);
        return Succeed();
    });
}

bool AlChannelSlideAttribute(TAlHandle iChannel, TAlAttribute iAttribute, float iValue, uint32_t iMilliseconds)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        if (const TAlError error = CheckAttribute(iAttribute, iValue); error != aleOk)
            return Fail(error);
        // Milliseconds are converted at the channel's own rate. AlChannelSlideAt takes frames
        // directly and is the one to use when the exact length matters.
        return channel->SlideAttribute(iAttribute, iValue, channel->MillisecondsToFrames(iMilliseconds)) ? Succeed()
                                                                                                          : Fail(aleBusy);
    });
}

// False is returned both for an attribute at rest and for a failed call; only the last error tells
// which.
bool AlChannelIsSliding(TAlHandle iChannel, TAlAttribute iAttribute)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        if (!ValidAttribute(iAttribute))
            return Fail(aleIllegalType);
        AlSetError(aleOk);
        return channel->Sliding(iAttribute);
    });
}

std::string AlChannelGetMeta(TAlHandle iChannel)
{
    return WithObject<TAlChannel, std::string>(iChannel, {}, [&](auto& channel) {
        AlSetError(aleOk);
        return channel->Meta();
    });
}

std::vector<std::pair<std::string, std::string>> AlChannelGetTags(TAlHandle iChannel)
{
    return WithObject<TAlChannel, std::vector<std::pair<std::string, std::string>>>(iChannel, {}, [&](auto& channel) {
        AlSetError(aleOk);
        return channel->Tags();
    });
}

// 0 also stands for failure, so a caller watching for underruns must look at the last error as
// well.
uint64_t AlChannelGetUnderruns(TAlHandle iChannel)
{
    return WithObject<TAlChannel, uint64_t>(iChannel, 0, [&](auto& channel) {
        AlSetError(aleOk);
        return channel->Underruns();
    });
}

// ---------------------------------------------------------------- syncs

TAlHandle AlChannelSetSync(TAlHandle iChannel, uint32_t iType, int64_t iParam, TAlSyncProc iProc, void* iUser)
{
    return WithObject<TAlChannel, TAlHandle>(iChannel, 0, [&](auto& channel, TAlRuntime* runtime) -> TAlHandle {
        // The one-time bit is taken off before comparing. The rest must equal exactly one type, so
        // a combination of types is refused.
        const uint32_t type = iType & ~kAlSyncOnetime;
        if (type != alsPos && type != alsEnd && type != alsMeta && type != alsSlide && type != alsStall && type != alsStart) {
            AlSetError(aleIllegalType);
            return 0;
        }
        if (!iProc || (type == alsPos && iParam < 0)) {
            AlSetError(aleIllegalParam);
            return 0;
        }
        auto sync = AlMake<TAlSyncRecord>();
        // The record names its channel by handle, not by reference, so a sync does not keep a
        // freed channel alive.
        sync->Channel = iChannel;
        sync->Type = type;
        sync->Onetime = iType & kAlSyncOnetime;
        // iParam has a meaning only for position syncs; for the other types it is ignored and the
        // frame is 0.
        sync->Frame = type == alsPos ? ToFrames(*channel, iParam) : 0;
        sync->Proc = iProc;
        sync->User = iUser;
        return AttachRecord(runtime, *channel, sync, [&](TAlChannelExtras& ioExtras) { ioExtras.Syncs.push_back(sync); });
    });
}

bool AlChannelRemoveSync(TAlHandle iChannel, TAlHandle iSync)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime* runtime, TLayerLock& lock) {
        if (!DetachRecord<TAlSyncRecord>(runtime, *channel, iChannel, iSync, &TAlChannelExtras::Syncs,
                                         RecordOf<TAlSyncRecord>))
            return false;
        // ForgetSyncs deals with a callback that may be running on the dispatcher and waiting for
        // this very lock, so the lock must go first. Afterwards the caller may release iUser.
        lock.unlock();
        runtime->ForgetSyncs({iSync});
        return Succeed();
    });
}

// Uses the scope without the layer lock, because the callbacks being waited for may themselves
// call into the layer.
bool AlSyncFlush(uint32_t iTimeoutMs)
{
    const TCallScope call;
    TAlRuntime* runtime = call.Runtime();
    if (!runtime)
        return false;
    return runtime->FlushEvents(iTimeoutMs) ? Succeed() : Fail(aleTimeout);
}

// ---------------------------------------------------------------- DSP

TAlHandle AlChannelSetDsp(TAlHandle iChannel, TAlDspProc iProc, void* iUser, int iPriority)
{
    return WithObject<TAlChannel, TAlHandle>(iChannel, 0, [&](auto& channel, TAlRuntime* runtime) -> TAlHandle {
        if (!iProc) {
            AlSetError(aleIllegalParam);
            return 0;
        }
        auto dsp = AlMake<TAlDspRecord>();
        dsp->Channel = iChannel;
        dsp->Proc = iProc;
        dsp->User = iUser;
        dsp->Priority = iPriority;
        return AttachRecord(runtime, *channel, dsp, [&](TAlChannelExtras& ioExtras) { ioExtras.Dsps.push_back(dsp); });
    });
}

bool AlChannelRemoveDsp(TAlHandle iChannel, TAlHandle iDsp)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime* runtime, TLayerLock& lock) {
        if (!DetachRecord<TAlDspRecord>(runtime, *channel, iChannel, iDsp, &TAlChannelExtras::Dsps,
                                        RecordOf<TAlDspRecord>))
            return false;
        lock.unlock();
        // A render that started before the new set was published may still be inside the
        // procedure. Only after this wait may the caller release iUser.
        channel->WaitForRenders();
        return Succeed();
    });
}

bool AlChannelSetDspPriority(TAlHandle iChannel, TAlHandle iDsp, int iPriority)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime* runtime) {
        const auto record = runtime->FindAs<TAlDspRecord>(iDsp);
        if (!record || record->Channel != iChannel)
            return Fail(aleHandle);
        // The render path never reads the priority: only the published order.
        record->Priority = iPriority;
        // The edit is empty on purpose: publishing the copy again is what brings the new priority
        // into the order renders see.
        EditExtras(*channel, [](TAlChannelExtras&) {});
        return Succeed();
    });
}

// ---------------------------------------------------------------- envelopes

TAlHandle AlChannelSetEnvelope(TAlHandle iChannel, const TAlEnvelopeNode* iNodes, uint32_t iCount, bool iFollow)
{
    return WithObject<TAlChannel, TAlHandle>(iChannel, 0, [&](auto& channel, TAlRuntime* runtime) -> TAlHandle {
        if (iCount > 0 && !iNodes) {
            AlSetError(aleIllegalParam);
            return 0;
        }
        auto envelope = AlMake<TAlEnvelope>();
        envelope->Channel = iChannel;
        envelope->Follow = iFollow;
        return AttachRecord(runtime, *channel, envelope, [&](TAlChannelExtras& ioExtras) {
            // The nodes live in the channel's extras and not in the shared envelope record.
            // AlEnvelopeSetNodes can therefore replace them in a new copy while a render still
            // reads the old list.
            ioExtras.Envelopes.push_back({envelope, ToFrameNodes(*channel, iNodes, iCount)});
        });
    });
}

bool AlEnvelopeSetNodes(TAlHandle iEnvelope, const TAlEnvelopeNode* iNodes, uint32_t iCount)
{
    return WithObject<TAlEnvelope>(iEnvelope, false, [&](auto& envelope, TAlRuntime* runtime) {
        if (iCount > 0 && !iNodes)
            return Fail(aleIllegalParam);
        // The envelope knows its channel by handle only, so the channel is looked up on each use
        // and may turn out to be gone.
        auto channel = runtime->FindAs<TAlChannel>(envelope->Channel);
        if (!channel)
            return Fail(aleHandle);
        EditExtras(*channel, [&](TAlChannelExtras& ioExtras) {
            for (TAlEnvelopeEntry& entry : ioExtras.Envelopes)
                if (entry.Envelope.Get() == envelope.Get())
                    entry.Nodes = ToFrameNodes(*channel, iNodes, iCount);
        });
        return Succeed();
    });
}

bool AlEnvelopeSetPosition(TAlHandle iEnvelope, int64_t iBytes)
{
    return WithObject<TAlEnvelope>(iEnvelope, false, [&](auto& envelope, TAlRuntime* runtime) {
        auto channel = runtime->FindAs<TAlChannel>(envelope->Channel);
        if (!channel)
            return Fail(aleHandle);
        if (iBytes < 0)
            return Fail(alePosition);
        // Stored in an atomic that needs no new copy of the extras. AlEnvelopeGetPosition does not
        // report it for an envelope that follows its channel.
        envelope->Position.store(ToFrames(*channel, iBytes));
        return Succeed();
    });
}

int64_t AlEnvelopeGetPosition(TAlHandle iEnvelope)
{
    return WithObject<TAlEnvelope, int64_t>(iEnvelope, -1, [&](auto& envelope, TAlRuntime* runtime) -> int64_t {
        auto channel = runtime->FindAs<TAlChannel>(envelope->Channel);
        if (!channel) {
            AlSetError(aleHandle);
            return -1;
        }
        AlSetError(aleOk);
        // A following envelope has no position of its own to report; the channel's is given
        // instead.
        const int64_t frames = envelope->Follow ? channel->PositionFrames() : envelope->Position.load();
        return frames * channel->FrameBytes();
    });
}

bool AlChannelRemoveEnvelope(TAlHandle iChannel, TAlHandle iEnvelope)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime* runtime) {
        const auto envelopeOf = [](const TAlEnvelopeEntry& iEntry) { return iEntry.Envelope.Get(); };
        // Succeed() runs only after a successful detach, so the aleHandle set by DetachRecord
        // survives. No wait follows, since an envelope has no user procedure that could still be
        // running.
        return DetachRecord<TAlEnvelope>(runtime, *channel, iChannel, iEnvelope, &TAlChannelExtras::Envelopes,
                                         envelopeOf) && Succeed();
    });
}

// ---------------------------------------------------------------- mixers

TAlHandle AlMixerCreate(uint32_t iRate, uint32_t iChannels, uint32_t iFlags)
{
    return WithRuntime<TAlHandle>(0, [&](TAlRuntime* runtime) -> TAlHandle {
        if (iChannels == 0 || iChannels > kAlMaxChannels) {
            AlSetError(aleFormat);
            return 0;
        }
        if (iRate < 1000) {
            AlSetError(aleSampleRate);
            return 0;
        }
        return Adopt(runtime, AlMake<TAlMixer>(iRate, iChannels, iFlags));
    });
}

bool AlMixerAddChannel(TAlHandle iMixer, TAlHandle iChannel, uint32_t iFlags)
{
    return AlMixerAddChannelEx(iMixer, iChannel, iFlags, 0, 0);
}

// Delay and length are in bytes of the mixer's format, not the channel's. With 8-byte mixer frames
// at 48000 Hz, a delay of 384000 bytes is 48000 frames, one second, whatever rate the source has.
bool AlMixerAddChannelEx(TAlHandle iMixer, TAlHandle iChannel, uint32_t iFlags, int64_t iStartDelay, int64_t iLength)
{
    return WithObject<TAlMixer>(iMixer, false, [&](auto& mixer, TAlRuntime* runtime) {
        auto channel = Lookup<TAlChannel>(runtime, iChannel);
        if (!channel)
            return false;
        if (!CanJoin(*channel, *mixer))
            return false;
        if (iStartDelay < 0 || iLength < 0)
            return Fail(aleIllegalParam);
        // The caller's 0 means no limit and is passed on as -1, because a length of 0 frames would
        // be a limit.
        const int64_t length = iLength == 0 ? -1 : ToFrames(*mixer, iLength);
        mixer->AddInput(channel.Get(), iFlags, ToFrames(*mixer, iStartDelay), length);
        return Succeed();
    });
}

bool AlMixerRemoveChannel(TAlHandle iChannel)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        // The channel itself knows its mixer, so callers need not name it. A channel in no mixer
        // is an error here, unlike in AlMixerGetMixer, which answers 0 with aleOk.
        if (!channel->ParentMixer)
            return Fail(aleNotAvailable);
        channel->ParentMixer->RemoveInput(channel.Get());
        return Succeed();
    });
}

TAlHandle AlMixerGetMixer(TAlHandle iChannel)
{
    return WithObject<TAlChannel, TAlHandle>(iChannel, 0, [&](auto& channel) {
        AlSetError(aleOk);
        return channel->ParentMixer ? channel->ParentMixer->Handle() : 0;
    });
}

uint32_t AlMixerChannelFlags(TAlHandle iChannel, uint32_t iFlags, uint32_t iMask)
{
    return WithObject<TAlChannel, uint32_t>(iChannel, UINT32_MAX, [&](auto& channel) -> uint32_t {
        if (!channel->ParentMixer) {
            AlSetError(aleNotAvailable);
            return UINT32_MAX;
        }
        AlSetError(aleOk);
        // Runs through the mixer because these flags belong to the input, not to the channel; they
        // are separate from those AlChannelSetFlags changes.
        return channel->ParentMixer->SetInputFlags(channel.Get(), iFlags, iMask);
    });
}

// No size is passed along, so the caller must supply the full matrix for this channel in its
// present mixer. AlMixerGetMatrix likewise expects room for all of it.
bool AlMixerSetMatrix(TAlHandle iChannel, const float* iMatrix)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        if (!channel->ParentMixer)
            return Fail(aleNotAvailable);
        if (!iMatrix)
            return Fail(aleIllegalParam);
        channel->ParentMixer->SetInputMatrix(channel.Get(), iMatrix);
        return Succeed();
    });
}

bool AlMixerGetMatrix(TAlHandle iChannel, float* oMatrix)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel) {
        if (!channel->ParentMixer)
            return Fail(aleNotAvailable);
        if (!oMatrix)
            return Fail(aleIllegalParam);
        channel->ParentMixer->InputMatrix(channel.Get(), oMatrix);
        return Succeed();
    });
}

// ---------------------------------------------------------------- splitters

TAlHandle AlSplitCreate(TAlHandle iSource, uint32_t iFlags, const int* iChannelMap)
{
    return WithObject<TAlChannel, TAlHandle>(iSource, 0, [&](auto& source, TAlRuntime* runtime) -> TAlHandle {
        // A source with splitters counts as consumed by them and may get more; one consumed by
        // anything else may not.
        if (source->Consumed() && !source->SplitSource) {
            AlSetError(aleAlready);
            return 0;
        }
        std::vector<int> map;
        // A negative entry ends the list. On a stereo source, 1, 0, -1 swaps the channels. Entries
        // may repeat, but each must name a channel of the source; a null map takes all channels in
        // order.
        if (iChannelMap) {
            for (const int* entry = iChannelMap; *entry >= 0; ++entry) {
                if (*entry >= static_cast<int>(source->Channels()) || map.size() >= kAlMaxChannels) {
                    AlSetError(aleIllegalParam);
                    return 0;
                }
                map.push_back(*entry);
            }
        } else {
            for (uint32_t c = 0; c < source->Channels(); ++c)
                map.push_back(static_cast<int>(c));
        }
        // Reached when the first entry already ends the list: a splitter without channels makes no
        // sense.
        if (map.empty()) {
            AlSetError(aleIllegalParam);
            return 0;
        }
        // All splitters of a source share one history buffer. Its size is fixed when the first is
        // made, so a later change of alcSplitBuffer has no effect until all of them are gone.
        TAlRef<TAlSplitSource> shared(source->SplitSource);
        if (!shared) {
            source->WaitForFormerConsumer();
            // 500 ms at 48000 Hz give 24000 frames. The product needs 64 bits, as 60000 ms at
            // 96000 Hz reach 5760000000 before the division; the result is then capped by the byte
            // limit for one history.
            const uint64_t wanted = uint64_t(runtime->SplitBufferMs.load()) * source->Rate() / 1000;
            const uint32_t capacity =
                static_cast<uint32_t>(std::min<uint64_t>(wanted, kAlMaxSplitHistoryBytes / uint64_t(source->FrameBytes())));
            shared = AlMake<TAlSplitSource>(source, capacity);
        }
        const uint32_t flags = iFlags & (kAlSplitSlave | kAlStreamAutoFree | kAlSplitRateMatch);
        // The puller's output delivers up to a device buffer at once.
        const uint32_t matchTarget = static_cast<uint32_t>(
            std::clamp<int64_t>(runtime->DeviceBufferMs.load(), 0, 2000) * source->Rate() / 1000 + 2 * kAlBlockFrames);
        // The match target is the device buffer in frames plus two blocks: 100 ms at 48000 Hz give
        // 4800 frames and the two blocks on top.
        auto splitter = AlMake<TAlSplitter>(shared, std::move(map), flags, matchTarget);
        // When matching cannot be attached and no other splitter exists, the source must not keep
        // a pointer to the shared state, which ends with this function's reference.
        if (splitter->RateMatched() && !shared->AttachMatched(splitter.Get())) {
            if (shared->Splitters.empty())
                source->SplitSource = nullptr;
            AlSetError(aleNoChannel);
            return 0;
        }
        // The list and the source's SplitSource are plain pointers. FreeChannel has to remove them
        // before the splitter goes.
        shared->Splitters.push_back(splitter.Get());
        source->SplitSource = shared.Get();
        return Adopt(runtime, splitter);
    });
}

TAlHandle AlSplitGetSource(TAlHandle iSplit)
{
    return WithObject<TAlSplitter, TAlHandle>(iSplit, 0, [&](auto& splitter) {
        AlSetError(aleOk);
        return splitter->SplitSourceObject()->Source->Handle();
    });
}

int64_t AlSplitGetAvailable(TAlHandle iSource)
{
    return WithObject<TAlChannel, int64_t>(iSource, -1, [&](auto& source) -> int64_t {
        if (!source->SplitSource) {
            AlSetError(aleNotAvailable);
            return -1;
        }
        const TAlSplitSource& shared = *source->SplitSource;
        // The write head is read once and before the readers. A reader may move past that value
        // meanwhile, which would give a negative distance; the clamp below turns it into 0.
        const int64_t head = shared.WriteHead.load();
        int64_t oldest = head;
        for (const TAlSplitter* splitter : shared.Splitters)
            oldest = std::min(oldest, splitter->ReadPosition());
        AlSetError(aleOk);
        // The slowest splitter decides: with the head at 10000 and readers at 9000 and 9600, 1000
        // frames are available. A reader that fell further behind than the buffer holds can get no
        // more than its capacity.
        return std::clamp<int64_t>(head - oldest, 0, shared.fCapacity) * source->FrameBytes();
    });
}

bool AlSplitReset(TAlHandle iSource)
{
    return WithObject<TAlChannel>(iSource, false, [&](auto& source) {
        if (!source->SplitSource)
            return Fail(aleNotAvailable);
        // One head is used for all splitters, so after the reset they stand on the same frame even
        // if the source is being rendered meanwhile.
        const int64_t head = source->SplitSource->WriteHead.load();
        for (TAlSplitter* splitter : source->SplitSource->Splitters)
            splitter->SetReadPosition(head);
        return Succeed();
    });
}

bool AlSplitResetEx(TAlHandle iSplit, int64_t iBytesBehind)
{
    return WithObject<TAlSplitter>(iSplit, false, [&](auto& splitter) {
        if (iBytesBehind < 0)
            return Fail(aleIllegalParam);
        const TAlSplitSource& shared = *splitter->SplitSourceObject();
        const int64_t head = shared.WriteHead.load();
        // Counted in bytes of the source's format, even when the splitter maps fewer channels. The
        // distance is limited first by the capacity and then by the start: with 8-byte frames, a
        // capacity of 24000 and the head at 10000, 160000 bytes are 20000 frames, which lands on
        // frame 0.
        const int64_t behind = std::min<int64_t>(iBytesBehind / shared.Source->FrameBytes(), shared.fCapacity);
        splitter->SetReadPosition(std::max<int64_t>(0, head - behind));
        return Succeed();
    });
}

// ---------------------------------------------------------------- taps

TAlHandle AlChannelSetTap(TAlHandle iChannel, uint32_t iBufferBytes)
{
    return WithObject<TAlChannel, TAlHandle>(iChannel, 0, [&](auto& channel, TAlRuntime* runtime) {
        // The buffer is never smaller than one render block, so a request for 0 bytes still gives
        // a usable tap. The ring is sized in single samples, hence the multiplication by the
        // channel count.
        const size_t frames = std::max<size_t>(kAlBlockFrames, iBufferBytes / channel->FrameBytes());
        auto tap = AlMake<TAlTap>(channel->Channels(), frames * channel->Channels());
        tap->Channel = iChannel;
        return AttachRecord(runtime, *channel, tap, [&](TAlChannelExtras& ioExtras) { ioExtras.Taps.push_back(tap); });
    });
}

int64_t AlTapRead(TAlHandle iTap, void* oBuffer, uint32_t iBytes, uint32_t iTimeoutMs)
{
    // The scope inside HoldObject ends when that returns, so this outer one covers the polling.
    // Declared first, it ends after the tap reference is gone.
    const TCallScope call;
    const TAlRef<TAlTap> tap = HoldObject<TAlTap>(iTap);
    if (!tap)
        return -1;
    if (!oBuffer && iBytes > 0) {
        AlSetError(aleIllegalParam);
        return -1;
    }
    const size_t frameSamples = tap->Channels;
    // Whole frames only, so the channels stay in step between reads: with 3 channels, 40 bytes are
    // 10 samples, of which 9 are asked for.
    const size_t wanted = (iBytes / sizeof(float)) / frameSamples * frameSamples;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    // The render path never wakes anybody, so the reader polls.
    while (tap->Ring.Readable() < frameSamples && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One readable frame ends the wait, so a read may return less than asked for. When the time
    // runs out, the result is 0 bytes with aleOk; a timeout of 0 takes what is there without
    // sleeping.
    const size_t available = std::min(wanted, tap->Ring.Readable() / frameSamples * frameSamples);
    const size_t read = tap->Ring.Read(static_cast<float*>(oBuffer), available);
    AlSetError(aleOk);
    return static_cast<int64_t>(read * sizeof(float));
}

uint64_t AlTapDropped(TAlHandle iTap)
{
    return WithObject<TAlTap, uint64_t>(iTap, 0, [&](auto& tap) {
        AlSetError(aleOk);
        return tap->Dropped.load();
    });
}

int64_t AlTapGetFree(TAlHandle iTap)
{
    return WithObject<TAlTap, int64_t>(iTap, -1, [&](auto& tap) {
        AlSetError(aleOk);
        // Free space in the ring, turned from samples into bytes.
        return static_cast<int64_t>(tap->Ring.Writable() * sizeof(float));
    });
}

bool AlChannelRemoveTap(TAlHandle iChannel, TAlHandle iTap)
{
    return WithObject<TAlChannel>(iChannel, false, [&](auto& channel, TAlRuntime* runtime) {
        // Does not wait for readers: one inside AlTapRead holds its own reference to the tap and
        // can finish with it.
        return DetachRecord<TAlTap>(runtime, *channel, iChannel, iTap, &TAlChannelExtras::Taps, RecordOf<TAlTap>)
               && Succeed();
    });
}

// ---------------------------------------------------------------- endpoints

TAlHandle AlEndpointCreate(TAlHandle iMixer, std::unique_ptr<TAlOutputDriver> iDriver)
{
    // Spans the whole function, because the driver is started and stopped between and after the
    // inner calls, whose own scopes have ended by then.
    const TCallScope call;
    TAlRef<TAlEndpoint> endpoint;
    const TAlHandle handle = WithObject<TAlMixer, TAlHandle>(iMixer, 0, [&](auto& mixer, TAlRuntime* runtime) -> TAlHandle {
        if (!iDriver) {
            AlSetError(aleIllegalParam);
            return 0;
        }
        if (mixer->Consumed()) {
            AlSetError(aleAlready);
            return 0;
        }
        mixer->WaitForFormerConsumer();
        // The driver changes hands only after all checks have passed; when one fails, it is
        // destroyed with the parameter.
        endpoint = AlMake<TAlEndpoint>(mixer, std::move(iDriver));
        // Ties the mixer to its output while the lock is held, so it cannot be given to another
        // consumer during the start that follows.
        mixer->Endpoint = endpoint.Get();
        return Adopt(runtime, endpoint);
    });
    if (handle == 0)
        return 0;
    // The device opens without the layer lock: a slow or hanging open holds
    // up no other call. A free meanwhile makes the start fail.
    if (endpoint->Start()) {
        AlSetError(aleOk);
        return handle;
    }
    // Undoes the registration if the handle still exists; a free during the start has already done
    // it, and then nothing happens. The mixer's pointer is cleared only when it still names this
    // endpoint.
    WithObject<TAlEndpoint>(handle, false, [&](auto& registered, TAlRuntime* runtime) {
        if (registered->Mixer()->Endpoint == registered.Get())
            registered->Mixer()->Endpoint = nullptr;
        registered->Detach();
        runtime->Unregister(handle);
        return true;
    });
    // Stopped without the lock and also after a failed start. The error is set last, because the
    // lookup above may have left another one.
    endpoint->Stop();
    AlSetError(aleDriver);
    return 0;
}

bool AlEndpointFree(TAlHandle iEndpoint)
{
    const TCallScope call;
    TAlRef<TAlEndpoint> endpoint;
    // Unlinks under the lock and carries a reference out, as unregistering drops the registry's.
    // Stop then runs without the lock, since it may have to wait for a driver whose render needs
    // time.
    const bool found = WithObject<TAlEndpoint>(iEndpoint, false, [&](auto& registered, TAlRuntime* runtime) {
        registered->Detach();
        if (registered->Mixer()->Endpoint == registered.Get())
            registered->Mixer()->Endpoint = nullptr;
        runtime->Unregister(iEndpoint);
        endpoint = registered;
        return true;
    });
    if (!found)
        return false;
    endpoint->Stop();
    return Succeed();
}

// Returned as shared ownership, so a caller may keep reading it without further calls, even after
// the endpoint is freed.
std::shared_ptr<const TAlEndpointProgress> AlEndpointGetProgress(TAlHandle iEndpoint)
{
    return WithObject<TAlEndpoint, std::shared_ptr<const TAlEndpointProgress>>(
        iEndpoint, nullptr, [&](auto& endpoint) -> std::shared_ptr<const TAlEndpointProgress> {
            AlSetError(aleOk);
            return endpoint->Progress();
        });
}

// Creates a mixer together with its endpoint and returns the mixer's handle, which is the one to
// add sources to. Freeing the mixer with AlStreamFree takes the endpoint along.
TAlHandle AlNoSoundCreate(const TAlNoSoundOptions& iOptions)
{
    return WithRuntime<TAlHandle>(0, [&](TAlRuntime* runtime) -> TAlHandle {
        // A rate of 0 stands for the layer's own.
        const uint32_t rate = iOptions.Rate ? iOptions.Rate : runtime->SampleRate;
        if (iOptions.Channels == 0 || iOptions.Channels > kAlMaxChannels || iOptions.BufferMs == 0 || iOptions.UpdateIntervalMs == 0) {
            AlSetError(aleIllegalParam);
            return 0;
        }
        if (rate < 1000) {
            AlSetError(aleSampleRate);
            return 0;
        }
        auto mixer = AlMake<TAlMixer>(rate, iOptions.Channels, kAlMixerNonStop);
        const TAlHandle handle = runtime->Register(mixer);
        auto endpoint = AlMake<TAlEndpoint>(mixer, std::make_unique<TAlNoSoundDriver>(iOptions));
        endpoint->Start();
        mixer->Endpoint = endpoint.Get();
        runtime->Register(endpoint);
        AlSetError(aleOk);
        return handle;
    });
}

int64_t AlNoSoundPull(TAlHandle iMixer)
{
    const TCallScope call;
    // Held for the pull, which runs without the layer lock; null where the
    // mixer cannot be pulled here (the last error says why).
    const auto endpoint = WithObject<TAlMixer, TAlRef<TAlEndpoint>>(iMixer, {}, [](auto& mixer) -> TAlRef<TAlEndpoint> {
        auto* driver = mixer->Endpoint ? dynamic_cast<TAlNoSoundDriver*>(mixer->Endpoint->Driver()) : nullptr;
        if (!driver) {
            AlSetError(aleHandle);
            return {};
        }
        // A driver with its own thread already pulls the mixer, and a second puller beside it
        // would take frames away from the first.
        if (driver->OwnThread()) {
            AlSetError(aleNotAvailable);
            return {};
        }
        return TAlRef<TAlEndpoint>(mixer->Endpoint);
    });
    if (!endpoint)
        return -1;
    TAlOfflineRenderScope offline;
    // The cast needs no check, as the lookup above found this driver type by dynamic_cast. The
    // frames are returned as bytes of the mixer's format.
    const int64_t frames = static_cast<TAlNoSoundDriver*>(endpoint->Driver())->PullOnce();
    AlSetError(aleOk);
    return frames * endpoint->Mixer()->FrameBytes();
}

TAlHandle AlFileSinkCreate(TAlHandle iChannel, const std::string& iPath, const TAlFileSinkOptions& iOptions)
{
    return WithObject<TAlChannel, TAlHandle>(iChannel, 0, [&](auto& channel, TAlRuntime* runtime) -> TAlHandle {
        if (channel->Consumed()) {
            AlSetError(aleAlready);
            return 0;
        }
        if (iOptions.Format != alsfFloat32 && iOptions.Format != alsfPcm16) {
            AlSetError(aleIllegalParam);
            return 0;
        }
        auto sink = AlMake<TAlFileSink>(channel, iPath, iOptions.Format);
        // The file is opened before the channel is claimed, so a failed open leaves the channel
        // free for others.
        const TAlError error = sink->Open();
        if (error != aleOk) {
            AlSetError(error);
            return 0;
        }
        channel->WaitForFormerConsumer();
        channel->AttachedToSink = true;
        return Adopt(runtime, sink);
    });
}

int64_t AlFileSinkRender(TAlHandle iSink, int64_t iFrames)
{
    const TCallScope call;
    // Rendering may take long, so it goes on without the layer lock; the reference keeps the sink
    // alive if it is closed by handle meanwhile.
    const TAlRef<TAlFileSink> sink = HoldObject<TAlFileSink>(iSink);
    if (!sink)
        return -1;
    if (iFrames < 0) {
        AlSetError(aleIllegalParam);
        return -1;
    }
    const int64_t frames = sink->Render(iFrames);
    AlSetError(frames < 0 ? aleCreate : aleOk);
    return frames;
}

bool AlFileSinkClose(TAlHandle iSink)
{
    return WithObject<TAlFileSink>(iSink, false, [&](auto& sink, TAlRuntime* runtime) {
        // Channel and handle are released before the file is finished. If closing then reports an
        // error, the sink is gone all the same and the channel can be used again.
        sink->Channel()->AttachedToSink = false;
        runtime->Unregister(iSink);
        const TAlError error = sink->Close();
        return error == aleOk ? Succeed() : Fail(error);
    });
}

// ---------------------------------------------------------------- typed face

TAlValueResult<TAlMixerId> AlMixerOf(TAlHandle iHandle)
{
    const TAlHandle mixer = WithObject<TAlChannel, TAlHandle>(iHandle, 0, [&](auto& channel) -> TAlHandle {
        // Turns a plain handle into a typed mixer id. A channel that is no mixer gives
        // aleIllegalType, so the caller can tell it from a handle that does not resolve, which
        // gives aleHandle.
        if (!dynamic_cast<TAlMixer*>(channel.Get())) {
            AlSetError(aleIllegalType);
            return 0;
        }
        AlSetError(aleOk);
        return channel->Handle();
    });
    return {TAlMixerId(mixer), AlGetLastError()};
}

TAlValueResult<TAlFrame> AlChannelFrame(TAlChannelId iChannel)
{
    const TAlFrame frame = WithObject<TAlChannel, TAlFrame>(iChannel.Handle(), -1, [&](auto& channel) -> TAlFrame {
        AlSetError(aleOk);
        return channel->RenderPosition();
    });
    return {frame, AlGetLastError()};
}

// The clock is shared, so a caller can fetch it once and then read it without taking the layer
// lock each time.
std::shared_ptr<const TAlRenderClock> AlChannelGetRenderClock(TAlChannelId iChannel)
{
    return WithObject<TAlChannel, std::shared_ptr<const TAlRenderClock>>(
        iChannel.Handle(), nullptr, [&](auto& channel) -> std::shared_ptr<const TAlRenderClock> {
            AlSetError(aleOk);
            return channel->RenderClock();
        });
}

TAlResult AlChannelSetAt(TAlChannelId iChannel, TAlAttribute iAttribute, float iValue, TAlFrame iAt)
{
    // The returned bool is dropped: each way out sets the last error, and LastResult turns that
    // into the typed result.
    WithObject<TAlChannel>(iChannel.Handle(), false, [&](auto& channel) {
        if (const TAlError error = CheckAttribute(iAttribute, iValue); error != aleOk)
            return Fail(error);
        if (!ValidCommandFrame(iAt))
            return Fail(alePosition);
        return channel->SetAttribute(iAttribute, iValue, iAt) ? Succeed() : Fail(aleBusy);
    });
    return LastResult();
}

TAlResult AlChannelSlideAt(TAlChannelId iChannel, TAlAttribute iAttribute, float iTo, TAlFrame iFrames, TAlFrame iAt)
{
    WithObject<TAlChannel>(iChannel.Handle(), false, [&](auto& channel) {
        if (const TAlError error = CheckAttribute(iAttribute, iTo); error != aleOk)
            return Fail(error);
        // A length of 0 frames is accepted; only negative ones are refused.
        if (iFrames < 0)
            return Fail(aleIllegalParam);
        if (!ValidCommandFrame(iAt))
            return Fail(alePosition);
        return channel->SlideAttribute(iAttribute, iTo, iFrames, iAt) ? Succeed() : Fail(aleBusy);
    });
    return LastResult();
}

TAlResult AlChannelFadeAt(TAlChannelId iChannel, TAlAttribute iAttribute, float iFrom, float iTo, TAlFrame iFrames,
                          TAlFrame iAt)
{
    WithObject<TAlChannel>(iChannel.Handle(), false, [&](auto& channel) {
        // Both ends are checked before anything is queued, so a bad iTo cannot leave the attribute
        // jumped to iFrom.
        for (const float value : {iFrom, iTo})
            if (const TAlError error = CheckAttribute(iAttribute, value); error != aleOk)
                return Fail(error);
        if (iFrames < 0)
            return Fail(aleIllegalParam);
        if (!ValidCommandFrame(iAt))
            return Fail(alePosition);
        // A fade is a set and a slide on the same frame, and their order counts, because the slide
        // starts from the value the set leaves. From 0 to 1 over 48000 frames: set 0 at iAt, then
        // slide to 1 with duration 48000. One call queues both.
        TAlCommand commands[2];
        for (TAlCommand& command : commands) {
            command.Frame = iAt;
            command.Attribute = static_cast<uint8_t>(iAttribute);
        }
        commands[0].Op = alcoSet;
        commands[0].Value = iFrom;
        commands[1].Op = alcoSlide;
        commands[1].Value = iTo;
        commands[1].Duration = iFrames;
        return channel->QueueCommands(commands, 2) ? Succeed() : Fail(aleBusy);
    });
    return LastResult();
}

TAlResult AlMixerStartAt(TAlMixerId iMixer, TAlChannelId iSource, uint32_t iFlags, TAlFrame iAt)
{
    WithObject<TAlMixer>(iMixer.Handle(), false, [&](auto& mixer, TAlRuntime* runtime) {
        auto channel = Lookup<TAlChannel>(runtime, iSource.Handle());
        // Lookup and CanJoin set their own errors, so false is enough here.
        if (!channel || !CanJoin(*channel, *mixer))
            return false;
        if (!ValidCommandFrame(iAt))
            return Fail(alePosition);
        return mixer->AddInputAt(channel.Get(), iFlags, iAt) ? Succeed() : Fail(aleBusy);
    });
    return LastResult();
}

namespace {

// The input of iChannel in its mixer, with the mixer; the last error says
// why there is none.
TAlMixerInput* InputOf(TAlChannel& iChannel)
{
    // The pointer belongs to the mixer and must be used only while the layer lock is held, as
    // removing the channel ends the input.
    TAlMixerInput* input = iChannel.ParentMixer ? iChannel.ParentMixer->FindInput(&iChannel) : nullptr;
    if (!input)
        AlSetError(aleNotAvailable);
    return input;
}

// Plans the start of iChannel, a source in a mixer, on the frame iAt(planned)
// gives for the start planned now (kAlNoPlannedStart: none, or started).
template <class F>
bool PlanInputStart(TAlChannel& iChannel, F&& iAt)
{
    // Two cases. An input without a plan must be paused, and is given its frame and then released.
    // One with a plan gets a new frame, unless a render starts it first, in which case the result
    // is aleAlready.
    TAlMixerInput* input = InputOf(iChannel);
    if (!input)
        return false;
    int64_t planned = input->PlannedStart.load(std::memory_order_acquire);
    if (planned == kAlNoPlannedStart) {
        uint32_t flags = 0;
        iChannel.ParentMixer->InputFlags(&iChannel, flags);
        if (!(flags & kAlMixerChanPause))
            return Fail(aleAlready);
        // Planned before the pause goes, so no render plays it early.
        input->PlannedStart.store(iAt(planned), std::memory_order_release);
        iChannel.ParentMixer->SetInputFlags(&iChannel, 0, kAlMixerChanPause);
        return Succeed();
    }
    // The render path may clear the plan at any moment by starting the input, so the exchange only
    // replaces the value just seen. On failure planned holds the current value, and iAt is asked
    // again for it.
    while (!input->PlannedStart.compare_exchange_weak(planned, iAt(planned), std::memory_order_acq_rel))
        if (planned == kAlNoPlannedStart)
            return Fail(aleAlready);
    // A held input may have been paused since.
    iChannel.ParentMixer->SetInputFlags(&iChannel, 0, kAlMixerChanPause);
    return Succeed();
}

} // namespace

TAlResult AlMixerChannelStartAt(TAlChannelId iSource, TAlFrame iAt)
{
    WithObject<TAlChannel>(iSource.Handle(), false, [&](auto& channel) {
        if (iAt < 0)
            return Fail(alePosition);
        // The new frame does not depend on the old plan, so the parameter is ignored.
        return PlanInputStart(*channel, [&](int64_t) { return int64_t(iAt); });
    });
    return LastResult();
}

TAlResult AlMixerChannelStartNow(TAlChannelId iSource)
{
    WithObject<TAlChannel>(iSource.Handle(), false, [&](auto& channel) {
        if (!channel->ParentMixer)
            return Fail(aleNotAvailable);
        // The mixer may be rendering the block after its position: a start
        // planned before that block's end is as soon as "now" and stays on
        // its frame.
        const int64_t soon = channel->ParentMixer->PositionFrames() + int64_t(kAlBlockFrames);
        // Frame 0 has passed already, so it means the next chance. With the mixer at 4800, a start
        // planned for 4800 stays there, while one planned beyond the block, or a held one, becomes
        // 0.
        return PlanInputStart(*channel, [&](int64_t iPlanned) {
            return iPlanned != kAlNoPlannedStart && iPlanned != kAlStartHeld && iPlanned < soon ? iPlanned
                                                                                               : int64_t(0);
        });
    });
    return LastResult();
}

TAlResult AlMixerChannelHold(TAlChannelId iSource)
{
    WithObject<TAlChannel>(iSource.Handle(), false, [&](auto& channel) {
        TAlMixerInput* input = InputOf(*channel);
        if (!input)
            return false;
        int64_t planned = input->PlannedStart.load(std::memory_order_acquire);
        do {
            // Without a plan, a paused input is as good as held and needs no change; one that is
            // not paused is already playing and cannot be held back.
            if (planned == kAlNoPlannedStart) {
                uint32_t flags = 0;
                channel->ParentMixer->InputFlags(channel.Get(), flags);
                return (flags & kAlMixerChanPause) ? Succeed() : Fail(aleAlready);
            }
        } while (!input->PlannedStart.compare_exchange_weak(planned, kAlStartHeld, std::memory_order_acq_rel));
        return Succeed();
    });
    return LastResult();
}

TAlResult AlMixerChannelSetEnd(TAlChannelId iSource, TAlFrame iEnd)
{
    WithObject<TAlChannel>(iSource.Handle(), false, [&](auto& channel) {
        // -1 is the only negative value let through.
        if (iEnd < -1)
            return Fail(alePosition);
        TAlMixerInput* input = InputOf(*channel);
        if (!input)
            return false;
        input->EndFrame.store(iEnd, std::memory_order_release);
        return Succeed();
    });
    return LastResult();
}

TAlValueResult<TAlOutputClock> AlMixerOutputClock(TAlMixerId iMixer)
{
    TAlOutputClock clock;
    WithObject<TAlMixer>(iMixer.Handle(), false, [&](auto& mixer) {
        // Up to the mixer an output pulls; each step converts through the
        // inner mixer's input clock in the outer one.
        TAlChannel* channel = mixer.Get();
        const uint32_t rate = channel->Rate();
        // Frame of the inner mixer = Inner + (outer frame - Outer) * rate / outer rate.
        int64_t inner = 0;
        int64_t outer = 0;
        bool first = true;
        uint32_t outerRate = rate;
        // Climbs from the mixer asked about to the one that has an endpoint, through 8 parents at
        // most. A mixer with its own endpoint skips the loop, and first stays true.
        for (int depth = 0; !channel->Endpoint; ++depth) {
            TAlMixerInput* input = channel->ParentMixer && depth < 8 ? InputOf(*channel) : nullptr;
            if (!input)
                return Fail(aleNotAvailable);
            int64_t mixerFrame = -1;
            int64_t sourceFrame = 0;
            for (;;) {
                // The two frames form a pair that the render path writes in step with a sequence
                // number. An odd number means a write is under way and a changed one that it came
                // between, so both are read again. The fence keeps the second look at the number
                // after the two reads.
                const uint64_t before = input->ClockSequence.load(std::memory_order_acquire);
                mixerFrame = input->ClockMixerFrame.load(std::memory_order_relaxed);
                sourceFrame = input->ClockSourceFrame.load(std::memory_order_relaxed);
                std::atomic_thread_fence(std::memory_order_acquire);
                if (before % 2 == 0 && input->ClockSequence.load(std::memory_order_relaxed) == before)
                    break;
            }
            // A negative mixer frame means that the input has not been rendered yet, so there is
            // nothing to convert from.
            if (mixerFrame < 0)
                return Fail(aleNotPlaying);
            // Only the outermost pair is needed when the rates agree all the
            // way; a chain is rare, so each step is taken as at the rate of
            // the mixer asked about.
            if (first) {
                inner = sourceFrame;
                first = false;
            } else {
                // Suppose the inner mixer's frame 5000 fell on frame 20000 of its parent, and the
                // parent's 20480 on 90000 of the next one. Then inner becomes 5000 + 480 = 5480,
                // and it belongs to outer frame 90000.
                inner += sourceFrame - outer;
            }
            outer = mixerFrame;
            channel = channel->ParentMixer;
            outerRate = channel->Rate();
        }
        int64_t frame = 0;
        int64_t ns = 0;
        if (!channel->Endpoint->LastRender(frame, ns))
            return Fail(aleNotPlaying);
        // Continuing that example, a last render at outer frame 90480 gives 5480 + 480 = 5960 when
        // the rates are equal. At 24000 Hz inside 48000 Hz the last step counts half, which gives
        // 5720.
        clock.MixerFrame = first ? frame : inner + (frame - outer) * int64_t(rate) / int64_t(outerRate);
        clock.SteadyNs = ns;
        clock.Rate = rate;
        // Microseconds become frames at the rate of the mixer asked about: 20000 us at 48000 Hz
        // are 960 frames.
        clock.LatencyFrames = int64_t(channel->Endpoint->Driver()->OutputLatencyUs() * rate / 1000000);
        return Succeed();
    });
    return {clock, AlGetLastError()};
}

TAlValueResult<TAlMixerClock> AlMixerChannelClock(TAlChannelId iSource)
{
    TAlMixerClock clock;
    WithObject<TAlChannel>(iSource.Handle(), false, [&](auto& channel) {
        TAlMixerInput* input = InputOf(*channel);
        if (!input)
            return false;
        // The same retry as in AlMixerOutputClock: the pair counts only when the sequence number
        // is even and unchanged around both reads.
        for (;;) {
            const uint64_t before = input->ClockSequence.load(std::memory_order_acquire);
            clock.MixerFrame = input->ClockMixerFrame.load(std::memory_order_relaxed);
            clock.SourceFrame = input->ClockSourceFrame.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (before % 2 == 0 && input->ClockSequence.load(std::memory_order_relaxed) == before)
                break;
        }
        clock.Mixer = TAlMixerId(channel->ParentMixer->Handle());
        clock.MixerRate = channel->ParentMixer->Rate();
        clock.SourceRate = channel->Rate();
        // Tested last, so mixer and rates are filled in even when the result is aleNotPlaying.
        if (clock.MixerFrame < 0)
            return Fail(aleNotPlaying);
        return Succeed();
    });
    return {clock, AlGetLastError()};
}

TAlValueResult<TAlRateMatchState> AlSplitRateMatchState(TAlChannelId iSplit)
{
    TAlRateMatchState state;
    WithObject<TAlSplitter>(iSplit.Handle(), false, [&](auto& splitter) {
        const TAlRateMatcher* matcher = splitter->Matcher();
        // There is a matcher only on splitters created with kAlSplitRateMatch.
        if (!matcher)
            return Fail(aleNotAvailable);
        state.CorrectionPpm = matcher->CorrectionPpm();
        state.FillFrames = matcher->FillFrames();
        state.TargetFrames = matcher->TargetFrames();
        state.SilentFrames = matcher->SilentFrames();
        state.SkippedFrames = matcher->SkippedFrames();
        state.DroppedFrames = splitter->FeedDropped();
        return Succeed();
    });
    return {state, AlGetLastError()};
}

TAlValueResult<TAlHandle> AlMixerOutputOf(TAlMixerId iMixer)
{
    TAlHandle output = 0;
    WithObject<TAlMixer>(iMixer.Handle(), false, [&](auto& mixer) {
        TAlChannel* channel = mixer.Get();
        // Follows the same way up as AlMixerOutputClock, again through 8 parents at most, and ends
        // at the first mixer with an endpoint, which may be the one asked about. A chain that ends
        // without one gives aleNotAvailable.
        for (int depth = 0; channel && !channel->Endpoint && depth < 8; ++depth)
            channel = channel->ParentMixer;
        if (!channel || !channel->Endpoint)
            return Fail(aleNotAvailable);
        output = channel->Endpoint->Handle();
        return Succeed();
    });
    return {output, AlGetLastError()};
}
