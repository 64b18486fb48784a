#include "ASIODevices.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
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

TChannelGroups CheckedChannelGroups(const QString& iText, int iChannelCount, const QString& iKind)
{
    TChannelGroups groups;
    if (iText.trimmed().isEmpty()) {
        for (int c = 0; c + 1 < iChannelCount; c += 2)
            groups.append({c, c + 1});
        return groups;
    }
    groups = ParseChannelGroups(iText);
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
    const QString section = QStringLiteral("ASIO Device %1").arg(iDeviceIndex);
    fSampleRate = Instance()->GetSystemSampleRate();
    if (IConfiguration* config = Instance()->GetConfig()) {
        fSampleRate = config->ReadInteger(cCategory, section, QStringLiteral("Samplerate"), fSampleRate);
        fBufferSize = config->ReadInteger(cCategory, section, QStringLiteral("BufferSize"), 0);
        fIsIgnored = config->ReadOnOff(cCategory, section, QStringLiteral("IgnoreDevice"), true);
        fSampleFloat = config->ReadOnOff(cCategory, section, QStringLiteral("SampleFloat"), true);
        fSeparateThread = config->ReadOnOff(cCategory, section, QStringLiteral("SeparateThread"), false);
        fOutputChannelGroups = config->ReadString(cCategory, section, QStringLiteral("OutputChannelGroups"), QString());
        fInputChannelGroups = config->ReadString(cCategory, section, QStringLiteral("InputChannelGroups"), QString());
    }
    if (fIsIgnored) {
        fDeviceName += QStringLiteral(" ") + Tr("(ignored)");
        return;
    }
    try {
        Publish(iPlaybackDevices, iRecordDevices);
    } catch (const Exception& e) {
        Log(Instance(), lcError, Tr("Error initializing ASIO device %1: %2").arg(iDeviceIndex).arg(e.Message()));
    }
}

TBassASIOPhysicalDevice::~TBassASIOPhysicalDevice()
{
    Stop();
}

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

void TBassASIOPhysicalDevice::Publish(IPlaybackDeviceList* iPlaybackDevices, IRecordDeviceList* iRecordDevices)
{
    DebugOutputFmt(QStringLiteral("Trying physical ASIO device: %1, %2"), fDeviceName, cDriverName);
    std::string error;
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
    int offset = 0;
    for (const QList<int>& group : outputs) {
        fEnabledOutputChannels.append(group);
        const QString id = QStringLiteral("ASIO:%1:%2").arg(fDeviceIndex).arg(
            groupText(group, [](int c) { return QString::number(c + 1); }, QStringLiteral("/")));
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

bool TBassASIOPhysicalDevice::IsRunning() const
{
    return RunInRead([&] { return fClient != nullptr && fClient->IsActive(); });
}

std::shared_ptr<TAlJackClient> TBassASIOPhysicalDevice::Client() const
{
    return RunInRead([&] { return fClient; });
}

void TBassASIOPhysicalDevice::AcquireDevice()
{
    RunInUpdate([&] {
        if (fUseCount == 0) {
            try {
                std::string error;
                fClient = TAlJackClient::Open(QStringLiteral("Kestrova ASIO %1").arg(fDeviceIndex).toStdString(), error);
                if (!fClient)
                    throw EBassAudio(QStringLiteral("BASS_ASIO_Init: %1").arg(QString::fromStdString(error)));
                std::vector<std::string> targets;
                for (const int channel : fEnabledOutputChannels)
                    targets.push_back(fOutputPorts[size_t(channel)]);
                std::vector<std::string> sources;
                for (const int channel : fEnabledInputChannels)
                    sources.push_back(fInputPorts[size_t(channel)]);
                if (!fClient->Setup(targets, sources))
                    RaiseBassError(QStringLiteral("BASS_ASIO_ChannelEnable(%1)").arg(1), aleDriver);
                const uint32_t rate = fClient->Rate();
                if (!sources.empty()) {
                    fCapture = std::make_unique<TAlCaptureBuffer>(rate, uint32_t(sources.size()));
                    fRecordChannel = fCapture->CreateStream();
                    BassCheck(QStringLiteral("BASS_StreamCreate"), fRecordChannel != 0);
                    fSplitChannel = AlSplitCreate(fRecordChannel, kAlStreamDecode, nullptr);
                    BassCheck(QStringLiteral("BASS_Split_StreamCreate"), fSplitChannel != 0);
                    fNoAudioMixer = GetBassAudioModule(Instance())->GetNoAudioMixer();
                    // The input is drained in real time even when nobody records.
                    if (fNoAudioMixer)
                        BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
                                  AlMixerAddChannel(fNoAudioMixer->GetHandle(), fSplitChannel, 0));
                    fClient->SetCapture(fCapture.get());
                }
                if (!targets.empty()) {
                    fMixerChannel = AlMixerCreate(rate, uint32_t(targets.size()),
                                                  kAlStreamDecode | kAlMixerNonStop | kAlSampleFloat);
                    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fMixerChannel != 0);
                    fAudioSink = MakeInstanceObject<TBassMixer>(Instance(), fMixerChannel, 1);
                    fEndpoint = AlEndpointCreate(fMixerChannel, std::make_unique<TAlJackOutputDriver>(fClient));
                    BassCheck(QStringLiteral("BASS_ASIO_Start"), fEndpoint != 0);
                } else if (!fClient->Activate(nullptr)) {
                    RaiseBassError(QStringLiteral("BASS_ASIO_Start"), aleDriver);
                }
                if (!fClient->IsRealtime())
                    Log(Instance(), lcWarning,
                        QStringLiteral("ASIO device %1: the JACK server runs without real-time scheduling")
                            .arg(fDeviceIndex));
            } catch (...) {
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
        if (fUseCount <= 0)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        if (--fUseCount == 0)
            Stop();
    });
}

void TBassASIOPhysicalDevice::Stop()
{
    fPlaybackLevelInfo = nullptr;
    fRecordLevelInfo = nullptr;
    if (fEndpoint != 0)
        AlEndpointFree(fEndpoint);
    fEndpoint = 0;
    if (fClient)
        fClient->Deactivate();
    fAudioSink = nullptr;
    if (fMixerChannel != 0)
        AlStreamFree(fMixerChannel);
    if (fSplitChannel != 0)
        AlStreamFree(fSplitChannel);
    if (fRecordChannel != 0)
        AlStreamFree(fRecordChannel);
    fMixerChannel = 0;
    fSplitChannel = 0;
    fRecordChannel = 0;
    fClient.reset();
    fCapture.reset();
    fNoAudioMixer = nullptr;
}

TBassHandle TBassASIOPhysicalDevice::AcquirePlaybackDevice()
{
    TBassHandle mixer = 0;
    RunInUpdate([&] {
        if (fEnabledOutputChannels.isEmpty())
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        AcquireDevice();
        mixer = fMixerChannel;
    });
    return mixer;
}

void TBassASIOPhysicalDevice::ReleasePlaybackDevice()
{
    ReleaseDevice();
}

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
    if (!TAlJackClient::Open("Kestrova", error))
        return;
    fDevices.push_back(
        MakeInstanceObject<TBassASIOPhysicalDevice>(iInstance, 0, fPlaybackDevices.Get(), fRecordDevices.Get()));
}

TBassASIOManager::~TBassASIOManager()
{
    fPlaybackDevices->DeleteByDeviceClass(cDeviceClass);
    fRecordDevices->DeleteByDeviceClass(cDeviceClass);
    fDevices.clear();
}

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
