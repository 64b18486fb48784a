/*
 * Presents a running JACK server as an ASIO card. The manager looks for the server and creates the
 * physical device, which publishes a playback or record device per channel group. The first
 * acquire opens a JACK client and builds the capture chain and the mixer, further ones only count,
 * and the last release takes everything down. While there is output, a watchdog polls it: after a
 * failure the mixer is moved to the no-audio mixer, so that its audio goes on, and the device is
 * reopened after a wait.
 */
#include "ASIODevices.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TickCount.h"
#include "Foundation/ProgramIdentity.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTools.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include <QCoreApplication>

namespace {

const QString cCategory = QStringLiteral("bass");
const QString cDeviceClass = QStringLiteral("ASIO");
// What plays the ASIO driver's part in the device search's trace lines.
const QString cDriverName = QStringLiteral("JACK audio server");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

void Log(IInstanceData* iInstance, TLogCategory iCategory, const QString& iText)
{
    // Without a system log the text is dropped.
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(iCategory, iText);
}

// "system:playback_3" is shown as "playback_3".
QString ShortPortName(const std::string& iPort)
{
    const QString name = QString::fromStdString(iPort);
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

} // namespace

// Turns the configured text into groups of channels counted from 0. A channel may occur only once
// over all groups and must exist on the card; otherwise an EMessage names it counted from 1, as
// the user writes it.
TChannelGroups CheckedChannelGroups(const QString& iText, int iChannelCount, const QString& iKind)
{
    TChannelGroups groups;
    if (iText.trimmed().isEmpty()) {
        // Blank text means stereo pairs: 5 channels give {0, 1} and {2, 3} and leave the last one
        // out, and fewer than 2 channels give no group.
        for (int c = 0; c + 1 < iChannelCount; c += 2)
            groups.append({c, c + 1});
        return groups;
    }
    groups = ParseChannelGroups(iText);
    // Collected across the groups, so a channel shared by two groups is found as well as one
    // repeated within a group.
    QList<int> used;
    for (const QList<int>& group : groups) {
        for (const int channel : group) {
            if (used.contains(channel))
                throw EMessage(QStringLiteral("Channel %1 is used twice in %2 configuration").arg(channel + 1).arg(iKind));
            // Channel numbers start at 1: 0 (and below) is as invalid as one past the card.
            if (channel < 0 || channel >= iChannelCount)
                throw EMessage(QStringLiteral("Invalid channel %1 in %2 configuration").arg(channel + 1).arg(iKind));
            used.append(channel);
        }
    }
    return groups;
}

// ---- TBassASIOPhysicalDevice ----

KV_DEFINE_CLASS(TBassASIOPhysicalDevice, [](TClassInfoBuilder<TBassASIOPhysicalDevice>&) {})

TBassASIOPhysicalDevice::TBassASIOPhysicalDevice(IInstanceData* iInstance, int iDeviceIndex,
                                                 IPlaybackDeviceList* iPlaybackDevices,
                                                 IRecordDeviceList* iRecordDevices)
    : TUpdateObject(iInstance), fDeviceIndex(iDeviceIndex)
{
    // Device 0 reads its settings from the section "ASIO Device 0".
    const QString section = QStringLiteral("ASIO Device %1").arg(iDeviceIndex);
    fSampleRate = Instance()->GetSystemSampleRate();
    if (IConfiguration* config = Instance()->GetConfig()) {
        fSampleRate = config->ReadInteger(cCategory, section, QStringLiteral("Samplerate"), fSampleRate);
        fBufferSize = config->ReadInteger(cCategory, section, QStringLiteral("BufferSize"), 0);
        // A missing key counts as ignored, so with a configuration present the device is used only
        // once this setting is switched off.
        fIsIgnored = config->ReadOnOff(cCategory, section, QStringLiteral("IgnoreDevice"), true);
        fSampleFloat = config->ReadOnOff(cCategory, section, QStringLiteral("SampleFloat"), true);
        fSeparateThread = config->ReadOnOff(cCategory, section, QStringLiteral("SeparateThread"), false);
        fOutputChannelGroups = config->ReadString(cCategory, section, QStringLiteral("OutputChannelGroups"), QString());
        fInputChannelGroups = config->ReadString(cCategory, section, QStringLiteral("InputChannelGroups"), QString());
    }
    // An ignored device opens no client and publishes nothing; it only carries the suffix in its
    // name.
    if (fIsIgnored) {
        fDeviceName += QStringLiteral(" ") + Tr("(ignored)");
        return;
    }
    // A failure is logged and not passed on, so the object exists even when the server or a
    // channel configuration is unusable. Devices published before the failure stay in the lists.
    try {
        Publish(iPlaybackDevices, iRecordDevices);
    } catch (const Exception& e) {
        Log(Instance(), lcError, Tr("Error initializing ASIO device %1: %2").arg(iDeviceIndex).arg(e.Message()));
    }
}

TBassASIOPhysicalDevice::~TBassASIOPhysicalDevice()
{
    // The watchdog calls Watch on this object, so it goes before Stop frees the handles Watch
    // works with.
    fWatchdog.reset();
    Stop();
}

void TBassASIOPhysicalDevice::BeforeDestroy()
{
    // Dropped ahead of the base class's teardown, so the watchdog doesn't call into an object on
    // its way out. The destructor's second reset then finds an empty pointer.
    fWatchdog.reset();
    TUpdateObject::BeforeDestroy();
}

int TBassASIOPhysicalDevice::GetFailoverCount() const
{
    return LockedRead(fFailovers);
}

int TBassASIOPhysicalDevice::GetReopenCount() const
{
    return LockedRead(fReopens);
}

// Opens and sets up a client for the enabled ports without activating it or touching fClient, so a
// failed attempt during a reopen leaves the current state alone. Raises on any failure.
std::shared_ptr<TAlJackClient> TBassASIOPhysicalDevice::OpenClient(std::vector<std::string>& oTargets,
                                                                   std::vector<std::string>& oSources)
{
    std::string error;
    std::shared_ptr<TAlJackClient> client =
        TAlJackClient::Open(QStringLiteral("Kestrova ASIO %1").arg(fDeviceIndex).toStdString(), error);
    if (!client)
        throw EBassAudio(QStringLiteral("BASS_ASIO_Init: %1").arg(QString::fromStdString(error)));
    oTargets.clear();
    oSources.clear();
    // The order of the enabled channels decides the order of the ports: groups {2, 3} and {0, 1}
    // connect mixer channels 0 to 3 to ports 2, 3, 0 and 1. Publish counts its offsets in the same
    // order.
    for (const int channel : fEnabledOutputChannels)
        oTargets.push_back(fOutputPorts[size_t(channel)]);
    for (const int channel : fEnabledInputChannels)
        oSources.push_back(fInputPorts[size_t(channel)]);
    if (!client->Setup(oTargets, oSources))
        RaiseBassError(QStringLiteral("BASS_ASIO_ChannelEnable(%1)").arg(1), aleDriver);
    return client;
}

// Connects the mixer to the JACK client and begins to watch the output. Needs fMixerChannel and
// fClient to be set; AcquireDevice and TryReopen both see to that first.
void TBassASIOPhysicalDevice::StartOutput()
{
    fEndpoint = AlEndpointCreate(fMixerChannel, std::make_unique<TAlJackOutputDriver>(fClient));
    BassCheck(QStringLiteral("BASS_ASIO_Start"), fEndpoint != 0);
    fProgress = AlEndpointGetProgress(fEndpoint);
    // The present frame count, the time and the client's rate are the starting point that later
    // health checks are measured from.
    fHealth.Start(qint64(TickCount64()), fProgress ? fProgress->Frames.load(std::memory_order_acquire) : 0,
                  fClient->Rate());
    // Cleared only after the endpoint exists, so when creating it fails during a reopen, Watch
    // goes on trying.
    fTakenOff = false;
    // Created once and kept through failures, reopens and Stop; without a mixer Watch returns at
    // once.
    if (!fWatchdog)
        fWatchdog = std::make_unique<TOutputWatchdog>(QStringLiteral("ASIO %1").arg(fDeviceIndex),
                                                      TOutputWatchdogTiming().PollMs, [this] { Watch(); });
}

// One poll of the watchdog. A running output is checked for failure, one that was taken off is
// reopened when its wait is over, and without a mixer nothing is done. It all happens in one
// update section, so acquire and release can't change the handles in between.
void TBassASIOPhysicalDevice::Watch()
{
    try {
        RunInUpdate([&] {
            if (fMixerChannel == 0)
                return;
            const qint64 now = qint64(TickCount64());
            if (fEndpoint != 0 && fProgress && fClient) {
                const bool gone = fClient->ServerGone();
                const QString reason = fHealth.Check(now, fProgress->Frames.load(std::memory_order_acquire), gone,
                                                     Tr("the JACK server shut down"));
                // An empty reason means the output is healthy. Only after HealthyMs of running is
                // the wait set back to 0; an output that fails again sooner has its next wait
                // worked out from the last one.
                if (!reason.isEmpty())
                    OutputFailed(reason, now);
                else if (fRetryMs > 0 && fHealth.RunningMs(now) >= TOutputWatchdogTiming().HealthyMs)
                    fRetryMs = 0;
            } else if (fTakenOff && now >= fRetryAtMs) {
                TryReopen(now);
            }
        });
    } catch (const Exception& e) {
        Log(Instance(), lcError, Tr("ASIO device %1: %2").arg(fDeviceIndex).arg(e.Message()));
    }
}

// Takes the failed output off the device but keeps the mixer, the sink and the use count, so
// handles already given out stay usable. Runs inside Watch's update section, with endpoint and
// client present.
void TBassASIOPhysicalDevice::OutputFailed(const QString& iReason, qint64 iNowMs)
{
    // The endpoint's driver was given the client, so it goes first; a reference left there could
    // keep the client open past the reset below.
    AlEndpointFree(fEndpoint);
    fEndpoint = 0;
    fProgress.reset();
    fClient->Deactivate();
    // The JACK library takes a new server only once every client of the
    // old one is closed.
    fClient.reset();
    // The mixer (and with it every player on the device) goes on in real time.
    fNoAudioMixer = GetBassAudioModule(Instance())->GetNoAudioMixer();
    // Without a no-audio mixer the device's mixer stays unattached until a reopen succeeds.
    if (fNoAudioMixer)
        AlMixerAddChannel(fNoAudioMixer->GetHandle(), fMixerChannel, 0);
    fTakenOff = true;
    ++fFailovers;
    const TOutputWatchdogTiming timing;
    // Works from the previous wait, which is 0 at a first failure or after a healthy run.
    fRetryMs = timing.RetryAfterFailureMs(fRetryMs);
    fRetryAtMs = iNowMs + fRetryMs;
    Log(Instance(), lcError,
        Tr("ASIO device %1 failed (%2): its audio goes on without the device, reopening in %3 ms")
            .arg(fDeviceIndex)
            .arg(iReason)
            .arg(fRetryMs));
}

// Tries to bring the output back onto the device. The new client is opened and checked while the
// mixer still runs on the no-audio mixer, so a failure up to that point interrupts nothing. Any
// Exception ends in a new wait, not in an error for the caller.
void TBassASIOPhysicalDevice::TryReopen(qint64 iNowMs)
{
    try {
        std::vector<std::string> targets;
        std::vector<std::string> sources;
        std::shared_ptr<TAlJackClient> client = OpenClient(targets, sources);
        TAlChannelInfo mixer;
        // The existing mixer keeps the rate it was created with. If it was made at 44100 Hz and
        // the server came back at 48000 Hz, the client is refused and another attempt is
        // scheduled.
        if (AlChannelGetInfo(fMixerChannel, mixer) && client->Rate() != mixer.Rate)
            throw EBassAudio(Tr("the JACK server runs at %1 Hz now, the device's mixer at %2 Hz")
                                 .arg(client->Rate())
                                 .arg(mixer.Rate));
        // The capture buffer survived the failure, so the record stream made from it continues
        // with the new client's input.
        if (fCapture)
            client->SetCapture(fCapture.get());
        // The mixer leaves the no-audio mixer before the endpoint starts, or two consumers would
        // draw from it at once.
        AlMixerRemoveChannel(fMixerChannel);
        fClient = std::move(client);
        try {
            StartOutput();
        } catch (...) {
            // Puts the mixer back, so its audio goes on while waiting for the next attempt.
            if (fNoAudioMixer)
                AlMixerAddChannel(fNoAudioMixer->GetHandle(), fMixerChannel, 0);
            throw;
        }
        ++fReopens;
        Log(Instance(), lcInfo, Tr("ASIO device %1 reopened").arg(fDeviceIndex));
    } catch (const Exception& e) {
        const TOutputWatchdogTiming timing;
        fRetryMs = timing.RetryAfterFailedReopenMs(fRetryMs);
        fRetryAtMs = iNowMs + fRetryMs;
        Log(Instance(), lcWarning,
            Tr("ASIO device %1 could not be reopened (%2), trying again in %3 ms")
                .arg(fDeviceIndex)
                .arg(e.Message())
                .arg(fRetryMs));
    }
}

// The channel count is that of the output ports, so the text is complete only after Publish has
// read the ports and the server's rate.
QString TBassASIOPhysicalDevice::GetSummary() const
{
    QStringList options;
    if (fIsIgnored)
        options.append(QStringLiteral("IgnoreDevice"));
    if (fSampleFloat)
        options.append(QStringLiteral("SampleFloat"));
    if (fSeparateThread)
        options.append(QStringLiteral("SeparateThread"));
    const QString optionText = DeviceOptionText(options, 3);
    return QStringLiteral("%1, SampleRate=%2, Channels=%3, BufferSize=%4, Options=%5")
        .arg(fDeviceName)
        .arg(fSampleRate)
        .arg(fOutputPorts.size())
        .arg(fBufferSize)
        .arg(optionText);
}

// Reads ports and rate from the server, then adds one playback device per output group and one
// record device per input group. Raises when the server can't be reached or a group is invalid;
// the constructor logs that.
void TBassASIOPhysicalDevice::Publish(IPlaybackDeviceList* iPlaybackDevices, IRecordDeviceList* iRecordDevices)
{
    DebugOutputFmt(QStringLiteral("Trying physical ASIO device: %1, %2"), fDeviceName, cDriverName);
    std::string error;
    // This client serves only to query the server and is released on return; AcquireDevice opens
    // the one that carries audio.
    const std::shared_ptr<TAlJackClient> probe = TAlJackClient::Open("Kestrova", error);
    if (!probe)
        throw EBassAudio(QStringLiteral("BASS_ASIO_Init: %1").arg(QString::fromStdString(error)));
    fOutputPorts = probe->PhysicalPorts(true);
    fInputPorts = probe->PhysicalPorts(false);
    DebugOutputFmt(QStringLiteral("Found physical ASIO device: %1, %2 outputs, %3 inputs"), fDeviceName,
                   int(fOutputPorts.size()), int(fInputPorts.size()));
    const int serverRate = int(probe->Rate());
    if (fSampleRate != serverRate)
        Log(Instance(), lcWarning,
            QStringLiteral("ASIO device %1: the JACK server runs at %2 Hz; the configured rate %3 is ignored")
                .arg(fDeviceIndex)
                .arg(serverRate)
                .arg(fSampleRate));
    if (fBufferSize != 0 || fSeparateThread || !fSampleFloat)
        Log(Instance(), lcWarning,
            QStringLiteral("ASIO device %1: buffer size, sample format and thread are set by the JACK server; the "
                           "configured ones are ignored")
                .arg(fDeviceIndex));
    // Set before GetSummary is called, so the published text shows the rate really in use.
    fSampleRate = serverRate;

    const QString summary = GetSummary();
    auto groupText = [](const QList<int>& iGroup, auto iName, const QString& iSeparator) {
        QStringList parts;
        for (const int channel : iGroup)
            parts.append(iName(channel));
        return parts.join(iSeparator);
    };
    // Every output group is checked before the first device is published.
    const TChannelGroups outputs =
        CheckedChannelGroups(fOutputChannelGroups, int(fOutputPorts.size()), QStringLiteral("output"));
    // The offset is a group's first channel within the mixer, not on the card. Groups {2, 3} and
    // {0, 1} get offsets 0 and 2 and, for device 0, the IDs "ASIO:0:3/4" and "ASIO:0:1/2".
    int offset = 0;
    for (const QList<int>& group : outputs) {
        fEnabledOutputChannels.append(group);
        const QString id = QStringLiteral("ASIO:%1:%2").arg(fDeviceIndex).arg(
            groupText(group, [](int c) { return QString::number(c + 1); }, QStringLiteral("/")));
        // The name shows ports where the ID shows numbers: "system:playback_3" and
        // "system:playback_4" appear as "(playback_3, playback_4)".
        const QString name = QStringLiteral("ASIO: %1 (%2)").arg(fDeviceName, groupText(
            group, [&](int c) { return ShortPortName(fOutputPorts[size_t(c)]); }, QStringLiteral(", ")));
        iPlaybackDevices->Add(MakeInstanceObject<TBassPlaybackDevice>(Instance(), TRef<IAudioSinkProvider>(this),
                                                                      offset, int(group.size()), 1, cDeviceClass, id,
                                                                      name, summary, 3000)
                                  .Get());
        offset += int(group.size());
    }
    const TChannelGroups inputs =
        CheckedChannelGroups(fInputChannelGroups, int(fInputPorts.size()), QStringLiteral("input"));
    // Starts at 0 again, because the input offsets count channels of the record stream and not of
    // the mixer.
    offset = 0;
    for (const QList<int>& group : inputs) {
        fEnabledInputChannels.append(group);
        const QString id = QStringLiteral("ASIO:%1:%2").arg(fDeviceIndex).arg(
            groupText(group, [](int c) { return QString::number(c + 1); }, QStringLiteral("/")));
        const QString name = QStringLiteral("ASIO: %1 (%2)").arg(fDeviceName, groupText(
            group, [&](int c) { return ShortPortName(fInputPorts[size_t(c)]); }, QStringLiteral(", ")));
        iRecordDevices->Add(MakeInstanceObject<TBassRecordDevice>(Instance(), TRef<IRecordDeviceAccess>(this), offset,
                                                                  int(group.size()), 1, true, cDeviceClass, id, name,
                                                                  summary, 3000)
                                .Get());
        offset += int(group.size());
    }
}

// Only counts, and logs a note on the first call; the JACK client is opened by AcquireDevice,
// independently of this count.
void TBassASIOPhysicalDevice::InitDevice()
{
    RunInUpdate([&] {
        if (fInitCount++ == 0)
            Log(Instance(), lcInfo,
                QStringLiteral("ASIO device %1: JACK has no driver control panel; its settings are the server's")
                    .arg(fDeviceIndex));
    });
}

void TBassASIOPhysicalDevice::FreeDevice()
{
    RunInUpdate([&] {
        // A free without a matching init raises before the count could become negative.
        if (fInitCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        --fInitCount;
    });
}

int TBassASIOPhysicalDevice::GetInitCount() const
{
    return LockedRead(fInitCount);
}

int TBassASIOPhysicalDevice::GetUseCount() const
{
    return LockedRead(fUseCount);
}

// Also false after a failure until the device is reopened, although the mixer then goes on
// elsewhere.
bool TBassASIOPhysicalDevice::IsRunning() const
{
    return RunInRead([&] { return fClient != nullptr && fClient->IsActive(); });
}

// Null while the device is stopped or taken off. The caller shares ownership, so a copy kept for
// long holds the client open, while OutputFailed relies on it being closed before a new server can
// be reached.
std::shared_ptr<TAlJackClient> TBassASIOPhysicalDevice::Client() const
{
    return RunInRead([&] { return fClient; });
}

// The first user builds the whole chain and later ones only raise the count. The count goes up
// after success, so a failed start leaves it at 0 and the next call tries from the beginning.
void TBassASIOPhysicalDevice::AcquireDevice()
{
    RunInUpdate([&] {
        if (fUseCount == 0) {
            try {
                std::vector<std::string> targets;
                std::vector<std::string> sources;
                fClient = OpenClient(targets, sources);
                const uint32_t rate = fClient->Rate();
                if (!sources.empty()) {
                    // One capture channel per enabled input, in the order of the record devices'
                    // offsets.
                    fCapture = std::make_unique<TAlCaptureBuffer>(rate, uint32_t(sources.size()));
                    fRecordChannel = fCapture->CreateStream();
                    BassCheck(QStringLiteral("BASS_StreamCreate"), fRecordChannel != 0);
                    // The no-audio mixer drains a split and not the record stream itself, which is
                    // the handle AcquireRecordDevice gives out.
                    fSplitChannel = AlSplitCreate(fRecordChannel, kAlStreamDecode, nullptr);
                    BassCheck(QStringLiteral("BASS_Split_StreamCreate"), fSplitChannel != 0);
                    fNoAudioMixer = GetBassAudioModule(Instance())->GetNoAudioMixer();
                    // The input is drained in real time even when nobody records.
                    if (fNoAudioMixer)
                        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                                  AlMixerAddChannel(fNoAudioMixer->GetHandle(), fSplitChannel, 0));
                    // Attached before the output or the client is started below, so the first
                    // input already has a buffer to go to.
                    fClient->SetCapture(fCapture.get());
                }
                // A device with inputs only gets no mixer, sink or watchdog; its client is
                // activated without an output.
                if (!targets.empty()) {
                    // Decode-only, because the endpoint or the no-audio mixer pulls the data, and
                    // non-stop, so that it keeps delivering while no source is attached.
                    fMixerChannel = AlMixerCreate(rate, uint32_t(targets.size()),
                                                  kAlStreamDecode | kAlMixerNonStop | kAlSampleFloat);
                    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel != 0);
                    fAudioSink = MakeInstanceObject<TBassMixer>(Instance(), fMixerChannel, 1);
                    StartOutput();
                } else if (!fClient->Activate(nullptr)) {
                    RaiseBassError(QStringLiteral("BASS_ASIO_Start"), aleDriver);
                }
                if (!fClient->IsRealtime())
                    Log(Instance(), lcWarning,
                        QStringLiteral("ASIO device %1: the JACK server runs without real-time scheduling")
                            .arg(fDeviceIndex));
            } catch (...) {
                // Stop tests each handle, so it can clear a chain that was built only in part.
                Stop();
                throw;
            }
        }
        ++fUseCount;
    });
}

void TBassASIOPhysicalDevice::ReleaseDevice()
{
    RunInUpdate([&] {
        // A release too many raises instead of taking the count below 0.
        if (fUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        if (--fUseCount == 0)
            Stop();
    });
}

// Takes the chain down and returns the fields to their idle state. Called for the last release, a
// failed start and the destructor, so it has to cope with a partly built chain and with a second
// call.
void TBassASIOPhysicalDevice::Stop()
{
    fPlaybackLevelInfo = nullptr;
    fRecordLevelInfo = nullptr;
    // The endpoint draws from the mixer, so it goes before the mixer is freed.
    if (fEndpoint != 0)
        AlEndpointFree(fEndpoint);
    fEndpoint = 0;
    fProgress.reset();
    // Forgets a pending reopen and its wait, so the next start doesn't inherit them.
    fTakenOff = false;
    fRetryMs = 0;
    if (fClient)
        fClient->Deactivate();
    // The sink was made around the mixer's handle and is let go before that handle is freed.
    fAudioSink = nullptr;
    if (fMixerChannel != 0)
        AlStreamFree(fMixerChannel);
    // The split reads from the record stream and is therefore freed before it.
    if (fSplitChannel != 0)
        AlStreamFree(fSplitChannel);
    if (fRecordChannel != 0)
        AlStreamFree(fRecordChannel);
    fMixerChannel = 0;
    fSplitChannel = 0;
    fRecordChannel = 0;
    fClient.reset();
    // Released after the client that was given a plain pointer to it and after the stream created
    // from it.
    fCapture.reset();
    fNoAudioMixer = nullptr;
}

// Returns the mixer shared by all output groups; a published device finds its own channels by its
// offset.
TBassHandle TBassASIOPhysicalDevice::AcquirePlaybackDevice()
{
    TBassHandle mixer = 0;
    RunInUpdate([&] {
        // Tested before acquiring, so a device without outputs raises with its use count
        // unchanged.
        if (fEnabledOutputChannels.isEmpty())
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        // AcquireDevice enters an update section of its own, so these sections must be allowed to
        // nest. The outer one keeps a release from clearing the handle before it is copied.
        AcquireDevice();
        mixer = fMixerChannel;
    });
    return mixer;
}

void TBassASIOPhysicalDevice::ReleasePlaybackDevice()
{
    // Playback and recording share one use count, so the device stays open while either is still
    // in use.
    ReleaseDevice();
}

// The recording counterpart: returns the record stream that holds all enabled inputs, and starts
// the output too if the device has any.
TBassHandle TBassASIOPhysicalDevice::AcquireRecordDevice()
{
    TBassHandle channel = 0;
    RunInUpdate([&] {
        if (fEnabledInputChannels.isEmpty())
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        AcquireDevice();
        channel = fRecordChannel;
    });
    return channel;
}

void TBassASIOPhysicalDevice::ReleaseRecordDevice()
{
    ReleaseDevice();
}

TRef<IAudioSink> TBassASIOPhysicalDevice::Open()
{
    TRef<IAudioSink> sink;
    RunInUpdate([&] { sink = OpenMixerSink(Instance(), this, fAudioSink); });
    return sink;
}

TRef<ILevelInfo> TBassASIOPhysicalDevice::GetPlaybackLevelInfo()
{
    TRef<ILevelInfo> info;
    // The field keeps the level object between calls. Stop clears it, because the mixer handle
    // passed here is freed there.
    RunInUpdate([&] { info = ChannelLevelInfo(fPlaybackLevelInfo, fMixerChannel); });
    return info;
}

TRef<ILevelInfo> TBassASIOPhysicalDevice::GetRecordLevelInfo()
{
    TRef<ILevelInfo> info;
    RunInUpdate([&] { info = ChannelLevelInfo(fRecordLevelInfo, fRecordChannel); });
    return info;
}

// ---- TBassASIOManager ----

KV_DEFINE_CLASS(TBassASIOManager, [](TClassInfoBuilder<TBassASIOManager>&) {})

TBassASIOManager::TBassASIOManager(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iPlaybackDevices,
                                   TRef<IRecordDeviceList> iRecordDevices)
    : TUpdateObject(iInstance), fPlaybackDevices(std::move(iPlaybackDevices)), fRecordDevices(std::move(iRecordDevices))
{
    // One device: the running JACK server, if any.
    std::string error;
    // The client opened for this test is a temporary, gone before the device's constructor opens
    // its own. Without a server the device list stays empty for the manager's lifetime.
    if (!TAlJackClient::Open("Kestrova", error))
        return;
    // The 0 is also the number in the configuration section and in the published IDs.
    fDevices.push_back(
        MakeInstanceObject<TBassASIOPhysicalDevice>(iInstance, 0, fPlaybackDevices.Get(), fRecordDevices.Get()));
}

TBassASIOManager::~TBassASIOManager()
{
    // The published devices were given references to the physical device, so they are removed from
    // both lists before fDevices is cleared.
    fPlaybackDevices->DeleteByDeviceClass(cDeviceClass);
    fRecordDevices->DeleteByDeviceClass(cDeviceClass);
    fDevices.clear();
}

// Turns an index into its device or raises. When no server was found the list is empty and every
// index raises, 0 included.
TBassASIOPhysicalDevice* TBassASIOManager::CheckedDevice(int iIndex) const
{
    if (iIndex < 0 || iIndex >= int(fDevices.size()))
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return fDevices[size_t(iIndex)].Get();
}

bool TBassASIOManager::IsDeviceEnabled(int iIndex) const
{
    return !CheckedDevice(iIndex)->IsIgnored();
}

void TBassASIOManager::InitDevice(int iIndex)
{
    CheckedDevice(iIndex)->InitDevice();
}

void TBassASIOManager::FreeDevice(int iIndex)
{
    CheckedDevice(iIndex)->FreeDevice();
}

TRef<ILevelInfo> TBassASIOManager::GetPlaybackLevelInfo(int iIndex)
{
    // Unlike the calls that go through CheckedDevice, the level queries answer an unknown index
    // with an empty reference instead of raising.
    if (iIndex < 0 || iIndex >= int(fDevices.size()))
        return {};
    return fDevices[size_t(iIndex)]->GetPlaybackLevelInfo();
}

TRef<ILevelInfo> TBassASIOManager::GetRecordLevelInfo(int iIndex)
{
    if (iIndex < 0 || iIndex >= int(fDevices.size()))
        return {};
    return fDevices[size_t(iIndex)]->GetRecordLevelInfo();
}
