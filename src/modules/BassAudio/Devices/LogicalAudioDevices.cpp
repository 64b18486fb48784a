/*
 * Presents a range of a physical device's channels as a device of its own, with its own use count,
 * DSP chain and level readings. On playback, sinks from Open feed the device's own mixer channel,
 * which runs the chain and plays into the parent's mixer. On recording, the chain and the meter
 * sit on the parent's channel, and each client stream is a split that reads the processed audio;
 * the file recorder pulls one such stream on its own thread. The first acquire opens the parent
 * and the last release gives it back, so every successful acquire needs one release. A failed open
 * is undone and rethrown, while a DSP chain failure is only logged.
 */
#include "LogicalAudioDevices.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleThread.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/BassTools.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"

#include <vector>

namespace {

// Physical meters run after every DSP of the channel.
constexpr int cMeterPriority = -999;

// Regions must divide the channels evenly: 6 channels in 2 regions pass (3 each), 6 in 4 leave a
// remainder of 2 and throw.
void CheckRegions(int iChannelCount, int iRegionCount)
{
    // The test for less than 1 comes first, so a region count of zero never reaches the modulo.
    if (iRegionCount < 1 || iChannelCount % iRegionCount != 0)
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
}

// A device's chain that cannot load or start costs the device nothing: its
// audio goes through unprocessed and the failure is logged.
void LogChainFailure(IInstanceData* iInstance, const Exception& iError, const QString& iDisplayName)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(lcError, QStringLiteral("%1 (%2)").arg(iError.Message(), iDisplayName));
}

// Loads a device's chain from the numbered sections "<iPrefix><n>" of
// category "bass", once.
void LoadDeviceChain(IInstanceData* iInstance, TBassStreamDSPPluginList* iChain, bool& ioLoaded,
                     const QString& iPrefix)
{
    IConfiguration* config = iInstance->GetConfig();
    // Without a configuration the flag stays false, so a later call tries again.
    if (ioLoaded || !config)
        return;
    // Set before the chain is built: a chain that throws is not loaded again on the next open, so
    // its failure is logged once and whatever the list holds by then stays in use.
    ioLoaded = true;
    iChain->SetConfig(config->ReadMultiSectionValues(QStringLiteral("bass"), iPrefix).Get());
}

// What GetLocker hands out when the device could not be opened.
class TEmptyLocker final : public TRefCounted
{
private:
    ~TEmptyLocker() override = default;
};

} // namespace

// ---- TBaseAudioDevice ----

KV_DEFINE_CLASS(TBaseAudioDevice, [](TClassInfoBuilder<TBaseAudioDevice>&) {})

TBaseAudioDevice::TBaseAudioDevice(IInstanceData* iInstance, const QString& iDeviceClass, const QString& iID,
                                   const QString& iDisplayName, const QString& iSummary, int iSortOrder)
    : TUpdateObject(iInstance), fDeviceClass(iDeviceClass), fID(iID), fDisplayName(iDisplayName), fSummary(iSummary)
    , fSortOrder(iSortOrder)
{
}

// ---- TPlaybackDeviceAccessLocker ----

TPlaybackDeviceAccessLocker::TPlaybackDeviceAccessLocker(TRef<IPlaybackDeviceAccess> iDevice)
    : fDevice(std::move(iDevice))
{
    // Throws when the device cannot be opened. The locker then never comes into being, and nothing
    // is released for it.
    fDevice->AcquirePlaybackDevice();
    fSuccess = true;
}

// The locker stands for one use of the device: whoever holds a reference to it keeps the device
// open, and dropping the last one releases that use.
TPlaybackDeviceAccessLocker::~TPlaybackDeviceAccessLocker()
{
    if (fSuccess)
        fDevice->ReleasePlaybackDevice();
}

// ---- TBassChannelLevelInfo ----

TBassChannelLevelInfo::TBassChannelLevelInfo(TBassHandle iChannel, int iPriority) : fChannel(iChannel)
{
    // The meter is handed fData, a member of this object, so the DSP has to come off the channel
    // in the destructor body, before the members are destroyed.
    fDsp = InstallLevelMeter(iChannel, fData, iPriority);
}

TBassChannelLevelInfo::~TBassChannelLevelInfo()
{
    AlChannelRemoveDsp(fChannel, fDsp);
}

// iMixer is taken by reference on purpose. On the first open the caller's mixer is still null when
// this is called, and acquiring the device through the locker fills it in. A copy made at the call
// would stay null.
TRef<IAudioSink> OpenMixerSink(IInstanceData* iInstance, IPlaybackDeviceAccess* iDevice,
                               const TRef<IAudioSink>& iMixer)
{
    // Has to come before the slave mixer is made, since the acquire may be what creates iMixer.
    // The slave mixer receives the locker; if making it fails, the local reference goes away and
    // the use is given back.
    const TRef<IInterface> locker = MakeRef<TPlaybackDeviceAccessLocker>(TRef<IPlaybackDeviceAccess>(iDevice));
    return MakeInstanceObject<TBassSlaveMixer>(iInstance, iMixer, locker);
}

// Makes the meter on first demand and keeps it in the caller's reference. A closed channel (0)
// with no meter yet gives null. An existing meter is returned whatever iChannel is, so a caller
// whose channel changes must clear its reference first.
TRef<ILevelInfo> ChannelLevelInfo(TRef<ILevelInfo>& ioLevelInfo, TBassHandle iChannel)
{
    if (!ioLevelInfo && iChannel != 0)
        ioLevelInfo = MakeRef<TBassChannelLevelInfo>(iChannel, -999);
    return ioLevelInfo;
}

// ---- TBassPlaybackDevice ----

KV_DEFINE_CLASS(TBassPlaybackDevice, [](TClassInfoBuilder<TBassPlaybackDevice>&) {})

TBassPlaybackDevice::TBassPlaybackDevice(IInstanceData* iInstance, TRef<IAudioSinkProvider> iParentDevice,
                                         int iChannelOffset, int iChannelCount, int iRegionCount,
                                         const QString& iDeviceClass, const QString& iID, const QString& iDisplayName,
                                         const QString& iSummary, int iSortOrder)
    : TBaseAudioDevice(iInstance, iDeviceClass, iID, iDisplayName, iSummary, iSortOrder)
    , fParentDevice(std::move(iParentDevice)), fChannelOffset(iChannelOffset), fChannelCount(iChannelCount)
    , fRegionCount(iRegionCount)
{
    CheckRegions(iChannelCount, iRegionCount);
    fDSPPlugins = MakeInstanceObject<TBassStreamDSPPluginList>(iInstance, false);
}

// Covers a device destroyed while its mixer is still open. The sink goes first, then the chain,
// then the channel they work on.
TBassPlaybackDevice::~TBassPlaybackDevice()
{
    fAudioSink = nullptr;
    if (fMixerChannel != 0) {
        fDSPPlugins->Detach();
        AlStreamFree(fMixerChannel);
    }
}

// Loads the chain on first request even while the device is closed, so its settings can be seen
// without playing anything. A load failure is logged and the list is returned all the same.
TRef<IStreamDSPPluginList> TBassPlaybackDevice::GetDSPPlugins() const
{
    auto* self = const_cast<TBassPlaybackDevice*>(this);
    try {
        self->RunInUpdate([&] { self->LoadDSPPlugins(); });
    } catch (const Exception& e) {
        LogChainFailure(Instance(), e, GetDisplayName());
    }
    return TRef<IStreamDSPPluginList>(fDSPPlugins);
}

void TBassPlaybackDevice::LoadDSPPlugins()
{
    LoadDeviceChain(Instance(), fDSPPlugins.Get(), fDSPPluginsLoaded,
                    QStringLiteral("Playback_%1_DSPPlugin").arg(GetID()));
}

TPlaybackDeviceCapabilities TBassPlaybackDevice::GetCapabilities() const
{
    TPlaybackDeviceCapabilities capabilities;
    if (fRegionCount >= 2)
        capabilities.Include(pdcMultiRegion);
    return capabilities;
}

bool TBassPlaybackDevice::IsMuted() const
{
    return fParentDevice->IsMuted();
}

int TBassPlaybackDevice::GetMixerUseCount() const
{
    return LockedRead(fMixerUseCount);
}

// Returns the mixer channel and counts one more user. The count is raised after the opening steps,
// so a failed open leaves it unchanged and the next caller starts from the beginning.
TBassHandle TBassPlaybackDevice::AcquirePlaybackDevice()
{
    TBassHandle mixer = 0;
    RunInUpdate([&] {
        if (fMixerChannel == 0) {
            // Nothing stays half-open: a failure gives back what was taken.
            TRef<IAudioSink> parent = fParentDevice->Open();
            const TBassHandle channel = CreateChannelRangeMixer(parent->GetHandle(), fChannelOffset, fChannelCount);
            try {
                // Until this sink exists, the new channel is a bare handle that nothing owns,
                // hence the explicit free below. The parent sink needs no such care, as its local
                // reference drops itself.
                fAudioSink = MakeInstanceObject<TBassMixerWithParent>(Instance(), parent, channel, fRegionCount);
            } catch (...) {
                AlStreamFree(channel);
                throw;
            }
            fParentMixer = std::move(parent);
            fMixerChannel = channel;
            // Needs fMixerChannel to be set already, because the chain is attached to that member.
            AttachDSPPlugins();
        }
        ++fMixerUseCount;
        mixer = fMixerChannel;
    });
    return mixer;
}

void TBassPlaybackDevice::ReleasePlaybackDevice()
{
    RunInUpdate([&] {
        // A release without a matching acquire throws before the count can go negative.
        if (fMixerUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        if (--fMixerUseCount > 0)
            return;
        // Closing runs against the order of opening: the sink, the chain, the channel and, last,
        // the parent's sink, whose handle the channel was made on.
        fAudioSink = nullptr;
        fDSPPlugins->Detach();
        AlStreamFree(fMixerChannel);
        fMixerChannel = 0;
        // The last sink on the physical device closes it.
        fParentMixer = nullptr;
    });
}

void TBassPlaybackDevice::AttachDSPPlugins()
{
    // Load and attach share one handler, so a bad plug-in leaves the device open and playing
    // unprocessed.
    try {
        LoadDSPPlugins();
        fDSPPlugins->Attach(fMixerChannel);
    } catch (const Exception& e) {
        LogChainFailure(Instance(), e, GetDisplayName());
    }
}

TRef<IAudioSink> TBassPlaybackDevice::Open()
{
    TRef<IAudioSink> sink;
    // One update spans both the acquire and the reading of fAudioSink. AcquirePlaybackDevice
    // starts its own update inside this one, so updates have to nest.
    RunInUpdate([&] { sink = OpenMixerSink(Instance(), this, fAudioSink); });
    return sink;
}

// Keeps the device open for as long as the caller holds the result. A failed open gives a warning
// in the log and an empty locker instead of an exception, so callers need no null check, but they
// cannot tell from the reference that the device is closed.
TRef<IInterface> TBassPlaybackDevice::GetLocker()
{
    try {
        return MakeRef<TPlaybackDeviceAccessLocker>(TRef<IPlaybackDeviceAccess>(this));
    } catch (const Exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning, QStringLiteral("Error opening audio device %1: %2").arg(GetDisplayName(), e.Message()));
        return MakeRef<TEmptyLocker>();
    }
}

// ---- TBassRecordDevice ----

KV_DEFINE_CLASS(TBassRecordDevice, [](TClassInfoBuilder<TBassRecordDevice>&) {})

TBassRecordDevice::TBassRecordDevice(IInstanceData* iInstance, TRef<IRecordDeviceAccess> iParentDevice,
                                     int iChannelOffset, int iChannelCount, int iRegionCount, bool iSlaveMode,
                                     const QString& iDeviceClass, const QString& iID, const QString& iDisplayName,
                                     const QString& iSummary, int iSortOrder)
    : TBaseAudioDevice(iInstance, iDeviceClass, iID, iDisplayName, iSummary, iSortOrder)
    , fParentDevice(std::move(iParentDevice)), fChannelOffset(iChannelOffset), fChannelCount(iChannelCount)
    , fRegionCount(iRegionCount), fSlaveMode(iSlaveMode)
{
    CheckRegions(iChannelCount, iRegionCount);
    fLevelInfo = MakeInstanceObject<TBassRecordDeviceLevelInfo>(iInstance, this);
    fDSPPlugins = MakeInstanceObject<TBassStreamDSPPluginList>(iInstance, false);
}

TBassRecordDevice::~TBassRecordDevice()
{
    for (const TBassHandle stream : fClientStreams)
        AlStreamFree(stream);
    // A configuration page may hold the chain longer than the device.
    if (fParentChannel != 0)
        fDSPPlugins->Detach();
    fParentLevelInfo = nullptr;
}

TRef<IStreamDSPPluginList> TBassRecordDevice::GetDSPPlugins() const
{
    auto* self = const_cast<TBassRecordDevice*>(this);
    try {
        self->RunInUpdate([&] { self->LoadDSPPlugins(); });
    } catch (const Exception& e) {
        LogChainFailure(Instance(), e, GetDisplayName());
    }
    return TRef<IStreamDSPPluginList>(fDSPPlugins);
}

void TBassRecordDevice::LoadDSPPlugins()
{
    LoadDeviceChain(Instance(), fDSPPlugins.Get(), fDSPPluginsLoaded,
                    QStringLiteral("Recording_%1_DSPPlugin").arg(GetID()));
}

// Called once fParentChannel is set, when the first user opens the device.
void TBassRecordDevice::AttachDSPPlugins()
{
    // On the physical channel: the splits of every client stream read what
    // the channel rendered, DSPs included, and the physical meter (at the
    // lowest priority) measures the processed audio.
    try {
        LoadDSPPlugins();
        fDSPPlugins->Attach(fParentChannel);
    } catch (const Exception& e) {
        LogChainFailure(Instance(), e, GetDisplayName());
    }
}

int TBassRecordDevice::GetUseCount() const
{
    return LockedRead(fUseCount);
}

// The first user takes the parent's record channel, reads its format and puts the meter on it;
// later users only raise the count.
void TBassRecordDevice::AcquireDevice()
{
    RunInUpdate([&] {
        if (fUseCount == 0) {
            const TBassHandle channel = fParentDevice->AcquireRecordDevice();
            // The parent counts its users too, so a failure after its acquire must hand that use
            // back, or the physical device would stay open.
            try {
                TAlChannelInfo info;
                BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(channel, info));
                fParentLevelInfo = MakeRef<TBassChannelLevelInfo>(channel, cMeterPriority);
                fParentChannelInfo = info;
            } catch (...) {
                fParentDevice->ReleaseRecordDevice();
                throw;
            }
            // Published after the steps that can fail: a nonzero fParentChannel tells the getters
            // that fParentChannelInfo is valid.
            fParentChannel = channel;
            AttachDSPPlugins();
        }
        ++fUseCount;
    });
}

void TBassRecordDevice::ReleaseDevice()
{
    RunInUpdate([&] {
        if (fUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        if (--fUseCount > 0)
            return;
        // The chain and the meter come off while the channel is still held, since the parent may
        // close it as soon as its last user leaves.
        fDSPPlugins->Detach();
        fParentLevelInfo = nullptr;
        fParentDevice->ReleaseRecordDevice();
        fParentChannel = 0;
    });
}

// The rate is the one the parent's channel reported at opening, so it is known only while the
// device is in use; otherwise this throws.
int TBassRecordDevice::GetSamplerate() const
{
    return RunInRead([&] {
        if (fParentChannel == 0)
            throw Exception(QStringLiteral("Device is not open"));
        return int(fParentChannelInfo.Rate);
    });
}

TSampleFormat TBassRecordDevice::GetSampleFormat() const
{
    return RunInRead([&] {
        if (fParentChannel == 0)
            throw Exception(QStringLiteral("Device is not open"));
        // The layer carries float samples only.
        return sfFloat;
    });
}

// The recorder holds a reference to this device, and recording has already begun when this
// returns.
TRef<IFileDataRecorder> TBassRecordDevice::RecordToFileData(IWritableFileData* iFileData)
{
    return MakeInstanceObject<TBassFileDataRecorder>(Instance(), TRef<IBassRecordDevice>(this),
                                                     TRef<IWritableFileData>(iFileData));
}

// Each client stream holds one use of the device, so the device stays open until the last stream
// is freed. FreeClientStream is the counterpart.
quint32 TBassRecordDevice::CreateClientStream()
{
    TBassHandle stream = 0;
    RunInUpdate([&] {
        AcquireDevice();
        try {
            std::vector<int> map;
            // A map is needed only when the device covers part of the parent. With offset 2 and 2
            // channels of an 8-channel parent it is {2, 3, -1}, where -1 ends the list. A device
            // that covers the whole parent passes null and gets all channels.
            if (fChannelOffset != 0 || fChannelCount != int(fParentChannelInfo.Channels)) {
                for (int i = 0; i < fChannelCount; ++i)
                    map.push_back(fChannelOffset + i);
                map.push_back(-1);
            }
            stream = AlSplitCreate(fParentChannel, kAlStreamDecode | (fSlaveMode ? kAlSplitSlave : 0),
                                   map.empty() ? nullptr : map.data());
            BassCheck(QStringLiteral("BASS_Split_StreamCreate"), stream != 0);
            fClientStreams.append(stream);
        } catch (...) {
            // Undoes the acquire above, which may close the parent again if this was the first
            // stream.
            ReleaseDevice();
            throw;
        }
    });
    return stream;
}

void TBassRecordDevice::FreeClientStream(quint32 iStream)
{
    RunInUpdate([&] {
        // An unknown or already freed handle is ignored; otherwise a second free would take away a
        // use that belongs to another stream.
        if (!fClientStreams.removeOne(iStream))
            return;
        // The split is freed before its use is released, because the release may close the channel
        // it reads from.
        AlStreamFree(iStream);
        ReleaseDevice();
    });
}

// Cuts this device's channels out of the physical meter's reading. A closed device gives the empty
// state.
TLevelState TBassRecordDevice::GetDeviceLevels() const
{
    return RunInRead([&] {
        if (!fParentLevelInfo)
            return TLevelState::Empty();
        const TLevelState physical = fParentLevelInfo->GetLevels();
        // When the channel counts match, the reading is passed on whole.
        if (physical.ChannelLevels.size() == fChannelCount)
            return physical;
        TLevelState levels = TLevelState::Silence(fChannelCount);
        // With offset 2 and 2 channels, results 0 and 1 come from physical channels 2 and 3. A
        // channel the physical reading lacks keeps its silence.
        for (int i = 0; i < fChannelCount; ++i) {
            const int channel = fChannelOffset + i;
            if (channel < physical.ChannelLevels.size())
                levels.ChannelLevels[i] = physical.ChannelLevels[channel];
        }
        return levels;
    });
}

// ---- TBassRecordDeviceLevelInfo ----

KV_DEFINE_CLASS(TBassRecordDeviceLevelInfo, [](TClassInfoBuilder<TBassRecordDeviceLevelInfo>&) {})

TBassRecordDeviceLevelInfo::TBassRecordDeviceLevelInfo(IInstanceData* iInstance, const TBassRecordDevice* iDevice)
    : TBaseLevelInfo(iInstance, QString()), fDevice(iDevice)
{
}

QString TBassRecordDeviceLevelInfo::GetCaption() const
{
    return QStringLiteral("Record: ") + fDevice->GetDisplayName();
}

// ---- TBassFileDataRecorder ----

KV_DEFINE_CLASS(TBassFileDataRecorder, [](TClassInfoBuilder<TBassFileDataRecorder>&) {})

TBassFileDataRecorder::TBassFileDataRecorder(IInstanceData* iInstance, TRef<IBassRecordDevice> iDevice,
                                             TRef<IWritableFileData> iFileData)
    : TUpdateObject(iInstance), fDevice(std::move(iDevice)), fFileData(std::move(iFileData))
{
    fStream = fDevice->CreateClientStream();
    // The destructor does not run for a constructor that throws, so the stream, and with it the
    // device use, is given back here.
    try {
        PrebufferSplitStream(fStream, 20);
        BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(fStream, fChannelInfo));
    } catch (...) {
        fDevice->FreeClientStream(fStream);
        throw;
    }
    // The layer's samples are float.
    fSampleSize = 4;
    // Widened to 64 bits before multiplying. For example, 48000 Hz in stereo gives 48000 * 2 * 4 =
    // 384000 bytes per second.
    fBytesPerSecond = qint64(fChannelInfo.Rate) * fChannelInfo.Channels * fSampleSize;
    fPullThread = std::make_unique<TSimpleThread>(true, [this] { RecorderPullLoop(); },
                                                  QStringLiteral("BassFileDataRecorder PullThread"));
    // The loop uses this plain pointer because unique_ptr's reset() clears fPullThread before it
    // deletes the thread object, at a time when the loop may still be asking whether to end.
    fPullThreadSelf = fPullThread.get();
    // Started last, when all the members that the loop uses are set.
    fPullThread->Start();
}

TBassFileDataRecorder::~TBassFileDataRecorder()
{
    // The thread goes before the stream, since its loop reads from fStream.
    fPullThread.reset();
    fDevice->FreeClientStream(fStream);
}

void TBassFileDataRecorder::RecorderPullLoop()
{
    // Blocks of 20 ms: 7680 bytes at 384000 bytes per second. The minimum of 8 bytes, one stereo
    // float frame, keeps the buffer usable if the conversion returns zero or an error.
    const qint64 blockBytes = qMax<qint64>(8, AlChannelSecondsToBytes(fStream, 0.02));
    std::vector<char> buffer(static_cast<size_t>(blockBytes));
    while (!fPullThreadSelf->IsTerminated()) {
        const qint64 read = AlChannelGetData(fStream, buffer.data(), quint32(blockBytes));
        // Covers both an empty stream and a read error; neither ends the recording, which stops
        // only when the thread is told to terminate.
        if (read <= 0) {
            // Nothing buffered yet: try again at once, but give the source a moment.
            fPullThreadSelf->WaitForEvent(1);
            continue;
        }
        // Only the counter is changed under the lock, as other threads read it through
        // GetBytesWritten. The append stays outside, so slow file data does not hold them up; the
        // count can therefore run one block ahead of the data.
        RunInUpdate([&] { fBytesWritten += read; });
        fFileData->Append(buffer.data(), qint32(read));
        fPullThreadSelf->WaitForEvent(10);
    }
}

qint64 TBassFileDataRecorder::GetBytesWritten() const
{
    return LockedRead(fBytesWritten);
}

double TBassFileDataRecorder::GetDuration() const
{
    return fBytesPerSecond > 0 ? double(GetBytesWritten()) / double(fBytesPerSecond) : 0.0;
}
