/*
 * Lists the ALSA devices found through PortAudio, numbers outputs and inputs separately, and adds
 * logical "BASS" devices for them to the shared device lists. A physical output keeps two use
 * counts, one for the library and one for the mixer; the first mixer user creates a decoding mixer
 * channel and an endpoint that plays it, and the last one closes both. A watchdog compares the
 * endpoint's frame progress over time, moves the mixer channel to the no-audio mixer when the
 * output fails, and reopens it later. Inputs are handed to the driver record device class with a
 * PortAudio input driver. State that the watchdog and callers share is changed inside RunInUpdate.
 */
#include "NativeDevices.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TickCount.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTools.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/Devices/DriverDevices.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include <QCoreApplication>

namespace {

const QString cCategory = QStringLiteral("bass");
// Used both to register the logical devices and to delete them by class in the manager's
// destructor, so the two must stay the same text.
const QString cDeviceClass = QStringLiteral("BASS");
const QString cApiName = QStringLiteral("ALSA");
// ALSA plug-ins report what they accept (often 128 channels), not speakers.
constexpr int cMaxSpeakers = 8;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Without a system log the text is dropped, so callers need no check of their own.
void Log(IInstanceData* iInstance, TLogCategory iCategory, const QString& iText)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(iCategory, iText);
}

struct TPlaybackOptionKey
{
    TBassNativePlaybackDeviceOption Value;
    QString Key;
};
// Drives both the reading of the settings and the summary text; an option without an entry here is
// neither read nor shown.
const TPlaybackOptionKey cPlaybackOptionKeys[] = {
    {bnpdoForceMultichannel, QStringLiteral("ForceMultichannel")},
    {bnpdoEnableMultichannelDevice, QStringLiteral("EnableMultichannelDevice")},
    {bnpdoIgnoreSpeakers, QStringLiteral("IgnoreSpeakers")},
    {bnpdoSampleFloat, QStringLiteral("SampleFloat")},
};

QString PlaybackOptionText(TBassNativePlaybackDeviceOptions iOptions)
{
    QStringList members;
    for (const TPlaybackOptionKey& option : cPlaybackOptionKeys) {
        if (iOptions.Contains(option.Value))
            members.append(option.Key);
    }
    return DeviceOptionText(members, int(std::size(cPlaybackOptionKeys)));
}

// A configured rate above 0 wins; otherwise the system rate is taken, but at least 1. With 0
// configured and a system rate of 48000 the result is 48000; with 0 for both it is 1, so the
// result is positive in each case.
int SystemRate(IInstanceData* iInstance, int iConfigured)
{
    return iConfigured > 0 ? iConfigured : qMax(1, iInstance->GetSystemSampleRate());
}

} // namespace

// ---- TBassNativePhysicalPlaybackDevice ----

KV_DEFINE_CLASS(TBassNativePhysicalPlaybackDevice, [](TClassInfoBuilder<TBassNativePhysicalPlaybackDevice>&) {})

TBassNativePhysicalPlaybackDevice::TBassNativePhysicalPlaybackDevice(IInstanceData* iInstance, int iNumber,
                                                                     const TAlPaDeviceInfo& iInfo,
                                                                     IPlaybackDeviceList* iPlaybackDevices)
    : TUpdateObject(iInstance), fNumber(iNumber), fInfo(iInfo)
{
    const QString section = QStringLiteral("Device %1").arg(iNumber);
    int configuredRate = 0;
    if (IConfiguration* config = Instance()->GetConfig()) {
        configuredRate = config->ReadInteger(cCategory, section, QStringLiteral("Samplerate"), 0);
        fMixerBufferSize = config->ReadInteger(cCategory, section, QStringLiteral("MixerBufferSize"), 100);
        for (const TPlaybackOptionKey& option : cPlaybackOptionKeys) {
            // The option's present state is the default for the read: a missing key leaves
            // SampleFloat on and the other three off, as the field's initializer set them.
            if (config->ReadOnOff(cCategory, section, option.Key, fOptions.Contains(option.Value)))
                fOptions.Include(option.Value);
            else
                fOptions.Exclude(option.Value);
        }
    }
    fSampleRate = SystemRate(iInstance, configuredRate);
    // Limits the buffer to 1 to 2000 ms, so a configured 0 becomes 1 and 5000 becomes 2000.
    fMixerBufferSize = qBound(1, fMixerBufferSize, 2000);
    if (fOptions.Contains(bnpdoForceMultichannel) || fOptions.Contains(bnpdoIgnoreSpeakers))
        Log(Instance(), lcWarning,
            QStringLiteral("Audio device %1: ForceMultichannel and IgnoreSpeakers have no ALSA counterpart and are "
                           "ignored")
                .arg(iNumber));
    // A plug-in that reports 128 channels is treated as having 8.
    fSpeakers = qBound(0, iInfo.MaxOutputChannels, cMaxSpeakers);
    // A failure while the logical devices are registered is logged and not passed on, so the
    // physical device still exists and those added before the failure stay in the list.
    try {
        const QString name = QString::fromStdString(iInfo.Name);
        // GetSummary reads the rate, buffer size and options, so these must have their final
        // values by now.
        const QString summary = GetSummary();
        // Adds one logical device that covers iCount channels from channel iOffset. It receives a
        // counted reference to this object as its sink provider, which is how opening a logical
        // device leads back to this output.
        auto add = [&](int iOffset, int iCount, const QString& iID, const QString& iDisplayName) {
            iPlaybackDevices->Add(MakeInstanceObject<TBassPlaybackDevice>(Instance(), TRef<IAudioSinkProvider>(this),
                                                                          iOffset, iCount, 1, cDeviceClass, iID,
                                                                          iDisplayName, summary, 2000)
                                      .Get());
        };
        // A mono or stereo output gets one device with the plain ID "BASS:n"; an output with no
        // channels gets none.
        if (fSpeakers <= 2) {
            if (fSpeakers >= 1)
                add(0, fSpeakers, QStringLiteral("BASS:%1").arg(iNumber), QStringLiteral("%1: %2").arg(cApiName, name));
        } else {
            // Output 3 with 6 speakers gives "BASS:3:1/2", "BASS:3:3/4" and "BASS:3:5/6" at
            // offsets 0, 2 and 4. With 5 speakers the division leaves two pairs, and the fifth
            // channel is reached just through the multichannel device.
            for (int i = 0; i < fSpeakers / 2; ++i)
                add(2 * i, 2, QStringLiteral("BASS:%1:%2/%3").arg(iNumber).arg(2 * i + 1).arg(2 * i + 2),
                    QStringLiteral("%1: %2 (%3/%4)").arg(cApiName, name).arg(2 * i + 1).arg(2 * i + 2));
            // The plain ID is free here, because the pairs carry their channel numbers in theirs.
            if (fOptions.Contains(bnpdoEnableMultichannelDevice))
                add(0, fSpeakers, QStringLiteral("BASS:%1").arg(iNumber),
                    QStringLiteral("%1: %2 (multichannel)").arg(cApiName, name));
        }
    } catch (const Exception& e) {
        Log(Instance(), lcError, Tr("Initializing audio device %1 failed: %2").arg(iNumber).arg(e.Message()));
    }
}

TBassNativePhysicalPlaybackDevice::~TBassNativePhysicalPlaybackDevice()
{
    // The watchdog must be gone before the mixer is closed, since Watch works on the same handles.
    fWatchdog.reset();
    CloseMixer();
}

void TBassNativePhysicalPlaybackDevice::BeforeDestroy()
{
    // Watch enters RunInUpdate on this object, so the watchdog is stopped while the object is
    // still whole and before the base class starts its part.
    fWatchdog.reset();
    TUpdateObject::BeforeDestroy();
}

int TBassNativePhysicalPlaybackDevice::GetFailoverCount() const
{
    return LockedRead(fFailovers);
}

int TBassNativePhysicalPlaybackDevice::GetReopenCount() const
{
    return LockedRead(fReopens);
}

// Needs an existing fMixerChannel and a surrounding update; both AcquirePlaybackDevice and Watch
// provide them. It raises when no endpoint can be made, and in that case fTakenOff keeps its
// value, so a failed reopening remains due for another try.
void TBassNativePhysicalPlaybackDevice::StartOutput()
{
    fEndpoint =
        AlEndpointCreate(fMixerChannel, std::make_unique<TAlPaOutputDriver>(fInfo.Index, uint32_t(fMixerBufferSize)));
    BassCheck(QStringLiteral("BASS_ChannelPlay"), fEndpoint != 0);
    fProgress = AlEndpointGetProgress(fEndpoint);
    // The present frame count is the starting point for the health check, so progress is measured
    // from this start.
    fHealth.Start(qint64(TickCount64()), fProgress ? fProgress->Frames.load(std::memory_order_acquire) : 0,
                  quint32(qMax(1, fSampleRate)));
    fTakenOff = false;
    // Made on the first start and then kept, even while the mixer is closed. A reopening runs
    // inside the watchdog's own callback, where replacing the watchdog would destroy the object
    // that is making the call.
    if (!fWatchdog)
        fWatchdog = std::make_unique<TOutputWatchdog>(QStringLiteral("BASS %1").arg(fNumber),
                                                      TOutputWatchdogTiming().PollMs, [this] { Watch(); });
}

// A look finds one of three states: no mixer, where there is nothing to do; a running endpoint,
// which is checked; or an output taken off, which is reopened once fRetryAtMs has come.
void TBassNativePhysicalPlaybackDevice::Watch()
{
    try {
        RunInUpdate([&] {
            if (fMixerChannel == 0)
                return;
            const TOutputWatchdogTiming timing;
            const qint64 now = qint64(TickCount64());
            if (fEndpoint != 0 && fProgress) {
                const QString reason =
                    fHealth.Check(now, fProgress->Frames.load(std::memory_order_acquire), false, QString());
                if (reason.isEmpty()) {
                    // The back-off is forgotten only after the output has run for HealthyMs. A
                    // device that fails again soon after reopening thus goes on from its last
                    // delay and does not start over.
                    if (fRetryMs > 0 && fHealth.RunningMs(now) >= timing.HealthyMs)
                        fRetryMs = 0;
                    return;
                }
                // The endpoint is freed before the channel joins the no-audio mixer, so the two do
                // not draw from the same decoding channel at once.
                AlEndpointFree(fEndpoint);
                fEndpoint = 0;
                fProgress.reset();
                fNoAudioMixer = GetBassAudioModule(Instance())->GetNoAudioMixer();
                // The no-audio mixer goes on drawing from the channel, so the sources feeding it
                // keep moving while the device is away. Without such a mixer the output is still
                // marked as taken off and retried.
                if (fNoAudioMixer)
                    AlMixerAddChannel(fNoAudioMixer->GetHandle(), fMixerChannel, 0);
                fTakenOff = true;
                ++fFailovers;
                fRetryMs = timing.RetryAfterFailureMs(fRetryMs);
                fRetryAtMs = now + fRetryMs;
                Log(Instance(), lcError,
                    Tr("Audio device %1 failed (%2): its audio goes on without the device, reopening in %3 ms")
                        .arg(fNumber)
                        .arg(reason)
                        .arg(fRetryMs));
            } else if (fTakenOff && now >= fRetryAtMs) {
                // The channel leaves the no-audio mixer before the new endpoint starts to draw
                // from it.
                AlMixerRemoveChannel(fMixerChannel);
                try {
                    StartOutput();
                    // Released only after a successful start, because the handler below needs it
                    // to put the channel back.
                    fNoAudioMixer = nullptr;
                    ++fReopens;
                    Log(Instance(), lcInfo, Tr("Audio device %1 reopened").arg(fNumber));
                } catch (const Exception& e) {
                    if (fNoAudioMixer)
                        AlMixerAddChannel(fNoAudioMixer->GetHandle(), fMixerChannel, 0);
                    fRetryMs = timing.RetryAfterFailedReopenMs(fRetryMs);
                    // Counts from the time taken at the start of this look, not from the end of
                    // the failed attempt.
                    fRetryAtMs = now + fRetryMs;
                    Log(Instance(), lcWarning,
                        Tr("Audio device %1 could not be reopened (%2), trying again in %3 ms")
                            .arg(fNumber)
                            .arg(e.Message())
                            .arg(fRetryMs));
                }
            }
        });
    } catch (const Exception& e) {
        // Keeps an Exception raised during a look from leaving the callback, so a later look can
        // try again.
        Log(Instance(), lcError, Tr("Audio device %1: %2").arg(fNumber).arg(e.Message()));
    }
}

QString TBassNativePhysicalPlaybackDevice::GetSummary() const
{
    return QStringLiteral("%1, SampleRate=%2, MixerBufferSize=%3, Options=%4")
        .arg(QString::fromStdString(fInfo.Name))
        .arg(fSampleRate)
        .arg(fMixerBufferSize)
        .arg(PlaybackOptionText(fOptions));
}

int TBassNativePhysicalPlaybackDevice::GetUseCount() const
{
    return LockedRead(fUseCount);
}

int TBassNativePhysicalPlaybackDevice::GetMixerUseCount() const
{
    return LockedRead(fMixerUseCount);
}

// The library is built in a local and moved into the field once it reports success; the count
// rises after that. A failed start therefore leaves the count at 0, and the next call tries from
// the beginning.
void TBassNativePhysicalPlaybackDevice::AcquireLibrary()
{
    RunInUpdate([&] {
        if (fUseCount == 0) {
            auto library = std::make_unique<TAlPaLibrary>();
            if (!library->IsOk())
                RaiseBassError(QStringLiteral("BASS_Init(%1,%2)").arg(fNumber).arg(fSampleRate), aleInit);
            fLibrary = std::move(library);
        }
        ++fUseCount;
    });
}

void TBassNativePhysicalPlaybackDevice::ReleaseLibrary()
{
    RunInUpdate([&] {
        // A release without a matching acquire raises before the count can fall below 0.
        if (fUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        if (--fUseCount == 0)
            fLibrary.reset();
    });
}

// The first user takes one library use and builds mixer, sink and output; later users just raise
// the mixer count. One InitPlaybackDevice and two calls of this method give fUseCount 2 and
// fMixerUseCount 2, since the mixer as a whole holds a single library use.
TBassHandle TBassNativePhysicalPlaybackDevice::AcquirePlaybackDevice()
{
    TBassHandle mixer = 0;
    RunInUpdate([&] {
        if (fMixerUseCount == 0) {
            AcquireLibrary();
            // A mixer or stream that cannot be made gives the library device back.
            try {
                // The channel is a decoding one: it makes no sound itself and is drawn from by the
                // endpoint or the no-audio mixer. It gets at least one channel even when fSpeakers
                // is 0.
                fMixerChannel = AlMixerCreate(uint32_t(fSampleRate), uint32_t(qMax(1, fSpeakers)),
                                              kAlSampleFloat | kAlStreamDecode | kAlMixerNonStop);
                BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel != 0);
                fAudioSink = MakeInstanceObject<TBassMixer>(Instance(), fMixerChannel, 1);
                StartOutput();
            } catch (...) {
                // The mixer is closed while the library is still held, and the exception goes on
                // to the caller. The mixer count has not risen yet, so the next call builds
                // everything again.
                CloseMixer();
                ReleaseLibrary();
                throw;
            }
        }
        ++fMixerUseCount;
        mixer = fMixerChannel;
    });
    return mixer;
}

void TBassNativePhysicalPlaybackDevice::ReleasePlaybackDevice()
{
    RunInUpdate([&] {
        if (fMixerUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        if (--fMixerUseCount > 0)
            return;
        // Undoes the first acquire in reverse order: the channel and endpoint go before the
        // library use that they rely on.
        CloseMixer();
        ReleaseLibrary();
    });
}

// Also works on a half-built state, since handles that are 0 are skipped; the destructor and a
// failed acquire depend on this. The endpoint goes before the mixer channel it draws from.
// Clearing fTakenOff and fRetryMs lets the next opening begin without an old back-off, while the
// failover and reopen counts carry on.
void TBassNativePhysicalPlaybackDevice::CloseMixer()
{
    fLevelInfo = nullptr;
    if (fEndpoint != 0)
        AlEndpointFree(fEndpoint);
    fEndpoint = 0;
    fProgress.reset();
    fAudioSink = nullptr;
    if (fMixerChannel != 0)
        AlStreamFree(fMixerChannel);
    fMixerChannel = 0;
    fNoAudioMixer = nullptr;
    fTakenOff = false;
    fRetryMs = 0;
}

TRef<IAudioSink> TBassNativePhysicalPlaybackDevice::Open()
{
    TRef<IAudioSink> sink;
    RunInUpdate([&] { sink = OpenMixerSink(Instance(), this, fAudioSink); });
    return sink;
}

TRef<ILevelInfo> TBassNativePhysicalPlaybackDevice::GetLevelInfo()
{
    TRef<ILevelInfo> info;
    // fLevelInfo goes with the mixer channel: CloseMixer drops it, so a later mixer does not
    // inherit the meter of a freed handle.
    RunInUpdate([&] { info = ChannelLevelInfo(fLevelInfo, fMixerChannel); });
    return info;
}

// ---- TBassNativeAudioManager ----

KV_DEFINE_CLASS(TBassNativeAudioManager, [](TClassInfoBuilder<TBassNativeAudioManager>&) {})

TBassNativeAudioManager::TBassNativeAudioManager(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iPlaybackDevices,
                                                 TRef<IRecordDeviceList> iRecordDevices)
    : TUpdateObject(iInstance), fPlaybackDevices(std::move(iPlaybackDevices)), fRecordDevices(std::move(iRecordDevices))
{
    // Without the library both maps stay empty, so the Init and Free methods raise "not found" and
    // the level queries return null.
    if (!fLibrary.IsOk())
        return;
    IConfiguration* config = Instance()->GetConfig();
    int output = 0;
    int input = 0;
    for (const TAlPaDeviceInfo& info : AlPaAlsaDevices()) {
        if (info.MaxOutputChannels > 0) {
            // The number is used up before the IgnoreDevice setting is read, so leaving out
            // "BASS:2" does not renumber the third output: it stays "BASS:3".
            const int number = ++output;
            if (config && config->ReadOnOff(QStringLiteral("devices"), QStringLiteral("IgnoreDevice"),
                                            QStringLiteral("BASS:%1").arg(number), false))
                continue;
            // An output that cannot be created is logged and the loop goes on to the remaining
            // devices.
            try {
                fPlaybackDeviceMap.insert(number, MakeInstanceObject<TBassNativePhysicalPlaybackDevice>(
                                                      iInstance, number, info, fPlaybackDevices.Get()));
            } catch (const Exception& e) {
                Log(Instance(), lcError,
                    Tr("Error initializing native audio device %1: %2").arg(number).arg(e.Message()));
            }
        }
        if (info.MaxInputChannels > 0) {
            const int number = input++;
            const QString section = QStringLiteral("Record Device %1").arg(number);
            int rate = 0;
            int channels = 2;
            // The layer records float samples whatever SampleFloat says; the summary shows the setting.
            bool sampleFloat = true;
            if (config) {
                rate = config->ReadInteger(cCategory, section, QStringLiteral("Samplerate"), 0);
                channels = config->ReadInteger(cCategory, section, QStringLiteral("Channels"), 2);
                sampleFloat = config->ReadOnOff(cCategory, section, QStringLiteral("SampleFloat"), true);
            }
            // The configured count is held between 1 and what the input offers, with 32 as the
            // upper limit: 64 configured on a stereo input gives 2, and 0 gives 1.
            channels = qBound(1, channels, qMin(info.MaxInputChannels, 32));
            // Copied so that the driver factory below captures a plain number by value and does
            // not refer to the loop's info.
            const int device = info.Index;
            const TRef<TDriverRecordDevice> physical = MakeInstanceObject<TDriverRecordDevice>(
                iInstance, QString::fromStdString(info.Name), SystemRate(iInstance, rate), channels,
                [device] { return std::make_unique<TAlPaInputDriver>(device, 50); },
                TDriverDeviceNames{QStringLiteral("Audio record device %1"), QStringLiteral("BASS_RecordStart")});
            // The map holds the physical device under the same number as the logical device's
            // "BASS:n" ID.
            fRecordDeviceMap.insert(number, physical);
            const QString name = QString::fromStdString(info.Name);
            const QStringList recordOptions = sampleFloat ? QStringList{QStringLiteral("SampleFloat")} : QStringList();
            fRecordDevices->Add(MakeInstanceObject<TBassRecordDevice>(
                                    iInstance, TRef<IRecordDeviceAccess>(physical), 0, channels, 1, true, cDeviceClass,
                                    QStringLiteral("BASS:%1").arg(number), QStringLiteral("%1: %2").arg(cApiName, name),
                                    QStringLiteral("%1, Options=%2")
                                        .arg(name, DeviceOptionText(recordOptions, 1)),
                                    2000)
                                    .Get());
        }
    }
}

TBassNativeAudioManager::~TBassNativeAudioManager()
{
    // The logical devices were given references to the physical ones, so they leave the lists
    // first; clearing the maps then drops the manager's own references.
    fPlaybackDevices->DeleteByDeviceClass(cDeviceClass);
    fRecordDevices->DeleteByDeviceClass(cDeviceClass);
    fPlaybackDeviceMap.clear();
    fRecordDeviceMap.clear();
}

// value() yields a null reference for an unknown number, hence a null result. The pointer is not
// counted: it relies on the map's reference, so it must not be kept beyond the manager's life.
TBassNativePhysicalPlaybackDevice* TBassNativeAudioManager::PlaybackDevice(int iIndex) const
{
    return fPlaybackDeviceMap.value(iIndex).Get();
}

TDriverRecordDevice* TBassNativeAudioManager::RecordDevice(int iIndex) const
{
    return fRecordDeviceMap.value(iIndex).Get();
}

// Takes a library use without opening a mixer. Uses are counted, so each successful call needs its
// own FreePlaybackDevice.
void TBassNativeAudioManager::InitPlaybackDevice(int iIndex)
{
    TBassNativePhysicalPlaybackDevice* device = PlaybackDevice(iIndex);
    if (!device)
        RaiseDeviceNotFound();
    device->AcquireLibrary();
}

void TBassNativeAudioManager::FreePlaybackDevice(int iIndex)
{
    TBassNativePhysicalPlaybackDevice* device = PlaybackDevice(iIndex);
    if (!device)
        RaiseDeviceNotFound();
    device->ReleaseLibrary();
}

// An unknown number gives null here instead of the exception that the Init and Free methods raise.
TRef<ILevelInfo> TBassNativeAudioManager::GetPlaybackLevelInfo(int iIndex)
{
    TBassNativePhysicalPlaybackDevice* device = PlaybackDevice(iIndex);
    return device ? device->GetLevelInfo() : TRef<ILevelInfo>();
}

// Unlike InitPlaybackDevice, this acquires the record device itself and not just the library;
// FreeRecordDevice is its counterpart.
void TBassNativeAudioManager::InitRecordDevice(int iIndex)
{
    TDriverRecordDevice* device = RecordDevice(iIndex);
    if (!device)
        RaiseDeviceNotFound();
    device->AcquireRecordDevice();
}

void TBassNativeAudioManager::FreeRecordDevice(int iIndex)
{
    TDriverRecordDevice* device = RecordDevice(iIndex);
    if (!device)
        RaiseDeviceNotFound();
    device->ReleaseRecordDevice();
}

TRef<ILevelInfo> TBassNativeAudioManager::GetRecordLevelInfo(int)
{
    // Input meters are the logical record devices' (their level info).
    return {};
}
