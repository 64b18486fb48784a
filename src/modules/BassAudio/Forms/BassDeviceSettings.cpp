/*
 * Lists the devices known to ALSA, PulseAudio and JACK and moves their settings between the
 * structs and the configuration. The list functions fill in only identity and what the sound
 * system reports; Read then adds the stored values. Read must come before Write, because it builds
 * SectionName from the index or ID set by the listing and Write reuses that name. Each listing
 * makes its own connection for the duration of the call and returns an empty list when that fails.
 */
#include "modules/BassAudio/Forms/BassDeviceSettings.h"

#include "AudioLayer/AlJackEndpoint.h"
#include "AudioLayer/AlPortAudioEndpoint.h"
#include "AudioLayer/AlPulseEndpoint.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"

namespace {

const QString cBass = QStringLiteral("bass");

// S is deduced from the default, so callers pass a typed set; a bare enum member would select the
// wrong type.
template <class S>
S ReadOptions(IConfiguration* iConfig, const QString& iSection, S iDefault)
{
    return TEnumSetConfig<S>::FromConfig(iConfig, cBass, iSection, iDefault, {}, {});
}

template <class S>
void WriteOptions(IConfiguration* iConfig, const QString& iSection, S iValue)
{
    TEnumSetConfig<S>::ToConfig(iConfig, cBass, iSection, iValue, {}, {});
}

QString FromStd(const std::string& iText) { return QString::fromStdString(iText); }

} // namespace

void TPlaybackDeviceSettings::Read(IConfiguration* iConfig, int iSystemRate)
{
    // DeviceIndex must be set before this call, since every key below is looked up in the section
    // named here. The first output, number 1, uses "Device 1".
    SectionName = QStringLiteral("Device %1").arg(DeviceIndex);
    Samplerate = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("Samplerate"), iSystemRate);
    MixerBufferSize = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("MixerBufferSize"), 100);
    Options = ReadOptions(iConfig, SectionName, TBassNativePlaybackDeviceOptions{bnpdoSampleFloat});
}

void TPlaybackDeviceSettings::Write(IConfiguration* iConfig) const
{
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("Samplerate"), Samplerate);
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("MixerBufferSize"), MixerBufferSize);
    WriteOptions(iConfig, SectionName, Options);
}

void TRecordDeviceSettings::Read(IConfiguration* iConfig, int iSystemRate)
{
    // The separate prefix keeps inputs apart from outputs of the same number: input 1 reads
    // "Record Device 1", output 1 reads "Device 1".
    SectionName = QStringLiteral("Record Device %1").arg(DeviceIndex);
    Samplerate = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("Samplerate"), iSystemRate);
    Options = ReadOptions(iConfig, SectionName, TBassNativeRecordDeviceOptions{bnrdoSampleFloat});
}

void TRecordDeviceSettings::Write(IConfiguration* iConfig) const
{
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("Samplerate"), Samplerate);
    WriteOptions(iConfig, SectionName, Options);
}

void TWASAPIEndpointSettings::Read(IConfiguration* iConfig)
{
    // The section follows the server's name for the endpoint, not DeviceIndex, so settings stay
    // with the endpoint when the listing order changes.
    SectionName = (IsInput ? QStringLiteral("WASAPI Record Device %1") : QStringLiteral("WASAPI Playback Device %1"))
                      .arg(DeviceID);
    Mode = TEnum<TWASAPIMode>::FromKeyDef(iConfig->ReadString(cBass, SectionName, QStringLiteral("Mode"), {}), wmShared);
    // The defaults are the server's own rate and channel count, so the Shared fields must be
    // filled first. A 48000 Hz stereo sink with nothing stored gets 48000 and 2; once written, the
    // stored numbers win over what the server reports later.
    SampleRate = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("SampleRate"), SharedSampleRate);
    Channels = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("Channels"), SharedChannels);
    BufferSize = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("BufferSize"), 50);
    UpdatePeriod = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("UpdatePeriod"), 0);
    Options = ReadOptions(iConfig, SectionName, TWASAPIOptions{});
}

void TWASAPIEndpointSettings::Write(IConfiguration* iConfig) const
{
    iConfig->WriteString(cBass, SectionName, QStringLiteral("Mode"), TEnum<TWASAPIMode>::ToKey(Mode));
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("SampleRate"), SampleRate);
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("Channels"), Channels);
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("BufferSize"), BufferSize);
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("UpdatePeriod"), UpdatePeriod);
    WriteOptions(iConfig, SectionName, Options);
}

void TASIODeviceSettings::Read(IConfiguration* iConfig, int iSystemRate)
{
    SectionName = QStringLiteral("ASIO Device %1").arg(DeviceIndex);
    Samplerate = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("Samplerate"), iSystemRate);
    BufferSize = iConfig->ReadInteger(cBass, SectionName, QStringLiteral("BufferSize"), 0);
    // A device with no stored options starts with badoIgnoreDevice set, so using it takes a
    // deliberate change by the user.
    Options = ReadOptions(iConfig, SectionName, TBassASIODeviceOptions{badoIgnoreDevice, badoSampleFloat});
    OutputChannelGroups = iConfig->ReadString(cBass, SectionName, QStringLiteral("OutputChannelGroups"), {});
    InputChannelGroups = iConfig->ReadString(cBass, SectionName, QStringLiteral("InputChannelGroups"), {});
}

void TASIODeviceSettings::Write(IConfiguration* iConfig) const
{
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("Samplerate"), Samplerate);
    iConfig->WriteInteger(cBass, SectionName, QStringLiteral("BufferSize"), BufferSize);
    WriteOptions(iConfig, SectionName, Options);
    iConfig->WriteString(cBass, SectionName, QStringLiteral("OutputChannelGroups"), OutputChannelGroups);
    iConfig->WriteString(cBass, SectionName, QStringLiteral("InputChannelGroups"), InputChannelGroups);
}

QList<TNativeDeviceInfo> ListNativeDevices(bool iInputs)
{
    QList<TNativeDeviceInfo> result;
    AlQuietJackMessages();
    // Held in a local so that it outlives the device query below.
    const TAlPaLibrary library;
    if (!library.IsOk())
        return result;
    int output = 0;
    int input = 0;
    for (const TAlPaDeviceInfo& info : AlPaAlsaDevices()) {
        // Each direction counts only devices that have channels in it. With A (2 out, 2 in), B (1
        // in) and C (8 out), the outputs are A=1 and C=2, the inputs A=0 and B=1. These numbers
        // end up in the section names, so the pre- and post-increment must not be swapped.
        if (!iInputs && info.MaxOutputChannels > 0)
            result.append({++output, FromStd(info.Name), info.MaxOutputChannels, int(info.DefaultRate)});
        if (iInputs && info.MaxInputChannels > 0)
            result.append({input++, FromStd(info.Name), info.MaxInputChannels, int(info.DefaultRate)});
    }
    return result;
}

QList<TWASAPIEndpointSettings> ListSoundServerEndpoints(QString* oError)
{
    QList<TWASAPIEndpointSettings> result;
    std::string error;
    const std::shared_ptr<TAlPulseServer> server = TAlPulseServer::Connect(std::string(), "Kestrova configuration", error);
    if (!server) {
        if (oError)
            *oError = FromStd(error);
        return result;
    }
    // The index runs on from sinks to sources: two sinks and three sources get 0 and 1, then 2, 3
    // and 4.
    int index = 0;
    for (const bool input : {false, true}) {
        for (const TAlPulseDeviceInfo& info : input ? server->Sources() : server->Sinks()) {
            TWASAPIEndpointSettings endpoint;
            endpoint.DeviceIndex = index++;
            endpoint.DeviceID = FromStd(info.Name);
            // The prefix is for display only; DeviceID keeps the plain server name that the
            // section is built from.
            endpoint.DeviceName = (info.IsMonitor ? QStringLiteral("Loopback: ") : QString()) + FromStd(info.Description);
            endpoint.IsInput = input;
            endpoint.SharedSampleRate = int(info.Rate);
            endpoint.SharedChannels = int(info.Channels);
            result.append(endpoint);
        }
    }
    return result;
}

QList<TASIODeviceSettings> ListJackDevices(QString* oError)
{
    QList<TASIODeviceSettings> result;
    AlQuietJackMessages();
    std::string error;
    // The client is opened only to find out whether a server answers, and is released on return.
    // InfoRetrieved stays false, so RetrieveJackDeviceInfo still has its work to do.
    const std::shared_ptr<TAlJackClient> client = TAlJackClient::Open("Kestrova configuration", error);
    if (!client) {
        if (oError)
            *oError = FromStd(error);
        return result;
    }
    TASIODeviceSettings device;
    device.DeviceIndex = 0;
    device.DeviceName = QStringLiteral("JACK");
    device.DeviceDriver = QStringLiteral("jackd");
    result.append(device);
    return result;
}

void RetrieveJackDeviceInfo(TASIODeviceSettings& ioDevice)
{
    // Later calls cost nothing once the details are in. After a failed open the flag is still
    // false, so the next call tries again, and the fields are left as they were.
    if (ioDevice.InfoRetrieved)
        return;
    AlQuietJackMessages();
    std::string error;
    const std::shared_ptr<TAlJackClient> client = TAlJackClient::Open("Kestrova configuration", error);
    if (!client)
        return;
    ioDevice.OutputChannelNames.clear();
    ioDevice.InputChannelNames.clear();
    for (const std::string& port : client->PhysicalPorts(true))
        ioDevice.OutputChannelNames.append(FromStd(port));
    for (const std::string& port : client->PhysicalPorts(false))
        ioDevice.InputChannelNames.append(FromStd(port));
    // The counts are taken from the name lists, so a channel number below the count always has a
    // name.
    ioDevice.OutputChannels = int(ioDevice.OutputChannelNames.size());
    ioDevice.InputChannels = int(ioDevice.InputChannelNames.size());
    // JACK runs all clients with one server-wide buffer size, so there is no range to choose from:
    // at 1024 frames all three values are 1024.
    ioDevice.BufferMin = ioDevice.BufferMax = ioDevice.BufferDefault = int(client->BufferFrames());
    ioDevice.Version = 2;
    ioDevice.InfoRetrieved = true;
}
