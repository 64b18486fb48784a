/*
 * Creates a decoding mixer for one routing node and feeds its regions to the sinks of the assigned
 * devices through splitter streams. Construction builds the mixer, AfterConstruction starts
 * observing the routing and makes the first binding, and routing change messages lead back to
 * UpdateDevices. That method unbinds all regions, binds them again one by one, and falls back to
 * the no-audio sink if none succeeds. The source count ties this together: a sink receives the
 * current count when bound, follows its changes while bound and loses it when unbound, all inside
 * the update.
 */
#include "BassVirtualMixer.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Mixers/BassMatrix.h"

#include "AudioLayer/AlTyped.h"

#include <array>
#include <utility>

namespace {

// Region 0 comes on top of the active regions: 3 active give 4, and a negative number counts as
// none and gives 1. The constructor calls this for its base class, which is initialised before
// iRouting is moved into the member.
int RegionCountOf(const IPlaybackAudioRouting& iRouting, int iActiveRegionCount, const QString& iRoutingID)
{
    TAudioRoutingNode node;
    if (!iRouting.TryGetNode(iRoutingID, node))
        throw Exception(QStringLiteral("Unknown audio routing node ID: %1").arg(iRoutingID));
    return node.HasRegions ? qMax(0, iActiveRegionCount) + 1 : 1;
}

TBassHandle CreateMixerStream(const IInstanceData* iInstance, int iRegionCount)
{
    // Two channels per region, so 4 regions make an 8-channel mixer. As a decoding stream it plays
    // nothing itself; data moves only when a splitter pulls it.
    const TBassHandle mixer =
        AlMixerCreate(static_cast<uint32_t>(qMax(1, iInstance->GetSystemSampleRate())),
                      static_cast<uint32_t>(2 * iRegionCount), kAlStreamDecode | kAlSampleFloat | kAlMixerNonStop);
    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), mixer != 0);
    return mixer;
}

void FreeSplitter(TBassHandle& ioSplitter)
{
    if (ioSplitter != 0)
        AlStreamFree(ioSplitter);
    // Zeroing the handle makes a second call on the same variable do nothing.
    ioSplitter = 0;
}

} // namespace

KV_DEFINE_CLASS(TBassVirtualMixer, [](TClassInfoBuilder<TBassVirtualMixer>& b) {
    b.Implements<IPlaybackSink>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TBassVirtualMixer::TBassVirtualMixer(IInstanceData* iInstance, TRef<IPlaybackAudioRouting> iRouting,
                                     int iActiveRegionCount, const QString& iRoutingID)
    : TBassMixer(iInstance, CreateMixerStream(iInstance, RegionCountOf(*iRouting, iActiveRegionCount, iRoutingID)),
                 RegionCountOf(*iRouting, iActiveRegionCount, iRoutingID))
    , fRouting(std::move(iRouting))
    , fRoutingID(iRoutingID)
{
    // The size stays fixed from here on; UpdateDevices raises if the routing returns a different
    // number of devices.
    fCurrentDevices.resize(GetRegionCount());
    fNoAudioSink = GetBassAudioModule(iInstance)->GetNoAudioMixer();
    TAudioRoutingNode node;
    if (fRouting->TryGetNode(fRoutingID, node)) {
        fListening = node.Listening;
        fReadablePath = node.ReadablePath.isEmpty() ? fRoutingID : node.ReadablePath;
    }
}

TBassVirtualMixer::~TBassVirtualMixer()
{
    // The base class only wraps the handle, so it is freed here, where it was also created.
    AlStreamFree(GetHandle());
}

void TBassVirtualMixer::AfterConstruction()
{
    TBassMixer::AfterConstruction();
    // Observing starts before the first binding, so a routing change that arrives meanwhile still
    // leads to another pass.
    MessageQueue()->BeginObserve(fRouting.Get());
    RunInUpdate([&] { UpdateDevices(); });
}

void TBassVirtualMixer::BeforeDestroy()
{
    if (MessageQueue())
        MessageQueue()->EndObserve(fRouting.Get());
    TBassMixer::BeforeDestroy();
}

void TBassVirtualMixer::DoProcessMessage(const TMessageRec& iMessage)
{
    TBassMixer::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_AUDIOROUTING_CHANGE)
        UpdateDevices();
}

bool TBassVirtualMixer::IsMuted() const
{
    // One muted device is enough to report the whole node as muted; regions without a device have
    // no say.
    return RunInRead([&] {
        for (const TRegionInfo& region : fCurrentDevices) {
            if (region.Device && region.Device->IsMuted())
                return true;
        }
        return false;
    });
}

void TBassVirtualMixer::DoIncActiveSourceCount(int iIncrement)
{
    // Taken before the base call changes the count, so the warning below comes once per start from
    // idle and not for each further source.
    const bool wasIdle = ActiveSourceCount() <= 0;
    TBassMixer::DoIncActiveSourceCount(iIncrement);
    bool heard = false;
    // When one device took the whole mixer, only region 0 has a sink, so that sink is counted once
    // and not once per region.
    for (const TRegionInfo& region : fCurrentDevices) {
        if (region.Sink) {
            region.Sink->IncActiveSourceCount(iIncrement);
            heard = true;
        }
    }
    // Pre-fade listening with no device for it plays nowhere (never on
    // air): the operator is told when something starts there.
    if (fListening && !heard && wasIdle && ActiveSourceCount() > 0)
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning,
                     QStringLiteral("PFL plays nowhere: no PFL device is set for %1 and no default PFL device")
                         .arg(fReadablePath));
}

void TBassVirtualMixer::DoDecActiveSourceCount(int iIncrement)
{
    TBassMixer::DoDecActiveSourceCount(iIncrement);
    for (const TRegionInfo& region : fCurrentDevices) {
        if (region.Sink)
            region.Sink->DecActiveSourceCount(iIncrement);
    }
}

void TBassVirtualMixer::UpdateDevices()
{
    RunInUpdate([&] {
        // A routing that raises (the node went away) leaves the binding as it is.
        const QList<TRef<IPlaybackDevice>> devices = fRouting->GetPlaybackDevices(fRoutingID);
        if (devices.size() != fCurrentDevices.size())
            throw EAssertionFailed(QStringLiteral("Audio routing gave %1 devices for %2 regions of %3")
                                       .arg(devices.size())
                                       .arg(fCurrentDevices.size())
                                       .arg(fRoutingID));
        // The first binding always runs: with no device at all the mixer
        // still has to run silently.
        bool changed = !std::exchange(fBound, true);
        // Devices are compared by identity and position: two devices that swap regions count as a
        // change, while an unchanged assignment leaves the running audio alone.
        for (qsizetype i = 0; i < devices.size(); ++i)
            changed = changed || devices[i].Get() != fCurrentDevices[i].Device.Get();
        if (!changed)
            return;

        // The old sinks stay open until the new binding is complete, so a
        // device that stays assigned is never closed and reopened.
        QList<TRef<IAudioSink>> oldSinks;
        for (TRegionInfo& region : fCurrentDevices) {
            // The reference must be taken before UnbindRegion clears region.Sink.
            oldSinks.append(region.Sink);
            UnbindRegion(region);
        }
        // The silent path goes too, otherwise the no-audio sink would keep pulling the mixer
        // beside the real devices.
        FreeSplitter(fNoAudioSplitter);
        // With 0 the next region that binds sets the clock again.
        fMainOutput = 0;
        bool connected = false;
        for (int i = 0; i < devices.size(); ++i) {
            // A listening node without a listening device is silent by
            // design, no failure.
            if (fListening && !devices[i])
                continue;
            // Caught per region, so one failing device does not keep the other regions from being
            // bound.
            try {
                bool wholeMixer = false;
                BindRegion(i, devices[i], wholeMixer);
                connected = true;
                // The remaining regions already play through this sink; their entries stay empty.
                if (wholeMixer)
                    break;
            } catch (const Exception& e) {
                const QString deviceID = devices[i] ? devices[i]->GetID() : QString();
                Instance()->GetSystemLog()->Log(lcError, QStringLiteral("Error setting device for %1, region %2, to %3: %4")
                                                             .arg(fRoutingID)
                                                             .arg(i)
                                                             .arg(deviceID, e.Message()));
                // BindRegion raises the sink's source count as its last step, so after a failure
                // there is no count to take back. With Device empty, the next routing change sees
                // a difference and tries this region again.
                FreeSplitter(fCurrentDevices[i].Splitter);
                fCurrentDevices[i].Sink = nullptr;
                fCurrentDevices[i].Device = nullptr;
            }
        }
        if (!connected && fNoAudioSink) {
            // Failures are ignored: the mixer then simply does not advance.
            fNoAudioSplitter = AlSplitCreate(GetHandle(), kAlStreamDecode, nullptr);
            AlMixerAddChannel(fNoAudioSink->GetHandle(), fNoAudioSplitter, 0);
            // The no-audio sink is there only to pull data, so the splitter adds nothing audible
            // to it.
            AlChannelSetAttribute(fNoAudioSplitter, alaVolume, 0.0f);
        }
    });
}

void TBassVirtualMixer::BindRegion(int iRegion, const TRef<IPlaybackDevice>& iDevice, bool& oWholeMixer)
{
    TRegionInfo& region = fCurrentDevices[iRegion];
    if (!iDevice)
        throw EMessage(QStringLiteral("No device"));
    region.Device = iDevice;
    region.Sink = iDevice->Open();
    // Only region 0 may claim the whole mixer, before any other region is bound. A sink with 4
    // regions takes a node with 3 this way; a sink with 2 does not and gets just the pair below.
    if (iRegion == 0 && region.Sink->GetRegionCount() >= GetRegionCount()) {
        // The device takes every region at once.
        region.Splitter = AlSplitCreate(GetHandle(), kAlStreamDecode, nullptr);
        BassCheck(QStringLiteral("BASS_Split_StreamCreate"), region.Splitter != 0);
        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                  AlMixerAddChannel(region.Sink->GetHandle(), region.Splitter, 0));
        region.Sink->IncActiveSourceCount(ActiveSourceCount());
        fMainOutput = kNoOutput;
        oWholeMixer = true;
        return;
    }
    // Region 2 picks channels 4 and 5 of the mixer; -1 ends the list.
    const std::array<int, 3> channelMap{fChannelsPerRegion * iRegion, fChannelsPerRegion * iRegion + 1, -1};
    // The first region bound pulls the mixer on its output's clock; a
    // region on another output (a second sound card) follows that clock
    // through an adaptive resampler, so it neither drops nor runs dry.
    const TAlValueResult<TAlHandle> output = AlMixerOutputOf(TAlMixerId(region.Sink->GetHandle()));
    uint32_t flags = kAlStreamDecode;
    // If the first region's output is unknown, kNoOutput is stored and later regions get no rate
    // matching, as there is no clock to compare with. If it is known, a region on the same output
    // needs none either; only a different known output sets the flag.
    if (fMainOutput == 0)
        fMainOutput = output ? output.Value : kNoOutput;
    else if (output && fMainOutput != kNoOutput && output.Value != fMainOutput)
        flags |= kAlSplitRateMatch;
    region.Splitter = AlSplitCreate(GetHandle(), flags, channelMap.data());
    BassCheck(QStringLiteral("BASS_Split_StreamCreate"), region.Splitter != 0);
    // Added paused, so nothing is heard before the matrix has placed the pair; the pause is lifted
    // once it is set.
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
              AlMixerAddChannel(region.Sink->GetHandle(), region.Splitter, kAlMixerChanMatrix | kAlMixerChanPause));
    // The stereo pair goes to the first region of the device.
    TBassMatrix matrix(fChannelsPerRegion, region.Sink->GetChannelCount());
    matrix.SetMixpoints(fChannelsPerRegion, region.Sink->GetChannelsPerRegion(), 0, 0);
    BassCheck(QStringLiteral("BASS_Mixer_ChannelSetMatrix"), AlMixerSetMatrix(region.Splitter, matrix.ToFloatArray().data()));
    AlMixerChannelFlags(region.Splitter, 0, kAlMixerChanPause);
    // The sink takes over the sources already playing: with 2 active it gets 2. UnbindRegion takes
    // the then current count away again, which balances because changes in between were passed on
    // as well.
    region.Sink->IncActiveSourceCount(ActiveSourceCount());
}

void TBassVirtualMixer::UnbindRegion(TRegionInfo& ioRegion)
{
    // The splitter goes first, while the sink it feeds is still held; the count must be returned
    // before the reference is dropped.
    FreeSplitter(ioRegion.Splitter);
    if (ioRegion.Sink)
        ioRegion.Sink->DecActiveSourceCount(ActiveSourceCount());
    ioRegion.Sink = nullptr;
    ioRegion.Device = nullptr;
}
