/*
 * Turns the console's serial bytes into configured commands and stores those commands. Received
 * data goes from DoDataReceived through fReader, which yields events, to AirlabCommand, which
 * looks up the text that ExecuteCommand runs. The commands share one flat set of keys with the
 * serial port settings of the base class, so DoGetConfig and DoSetConfig call the base first and
 * then add or read their own part.
 */
#include "modules/Airlab/AirlabRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

// Used for both writing and reading, so the stored names cannot drift apart: channel 3 switched on
// is "Channel3On".
QString ChannelKey(int iChannel, bool iOn)
{
    return QStringLiteral("Channel%1%2").arg(iChannel).arg(iOn ? QStringLiteral("On") : QStringLiteral("Off"));
}

QString OnAirKey(int iSignal, bool iOn)
{
    return QStringLiteral("OnAir%1%2").arg(iSignal).arg(iOn ? QStringLiteral("On") : QStringLiteral("Off"));
}

void WriteIfSet(IConfigValues* ioConfig, const QString& iKey, const QString& iValue)
{
    if (!iValue.isEmpty())
        ioConfig->WriteString(iKey, iValue);
}

} // namespace

// ---- TAirlabRemoteConfigData ----

TRef<IConfigValues> TAirlabRemoteConfigData::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    // Channels count from 1 and the array from 0. The bool is the second index, so true picks
    // entry 1, the on command.
    for (int channel = 1; channel <= cAirlabChannelCount; ++channel)
        for (const bool on : {true, false})
            WriteIfSet(config.Get(), ChannelKey(channel, on), ChannelCommands[std::size_t(channel - 1)][on]);
    for (int signal = 1; signal <= cAirlabOnAirCount; ++signal)
        for (const bool on : {true, false})
            WriteIfSet(config.Get(), OnAirKey(signal, on), OnAirCommands[std::size_t(signal - 1)][on]);
    return config;
}

void TAirlabRemoteConfigData::SetConfig(const IConfigValues* iConfig)
{
    // Every entry is assigned, so a command whose key is missing is cleared and does not survive
    // from the earlier configuration.
    for (int channel = 1; channel <= cAirlabChannelCount; ++channel)
        for (const bool on : {true, false})
            ChannelCommands[std::size_t(channel - 1)][on] = iConfig->ReadString(ChannelKey(channel, on), QString());
    for (int signal = 1; signal <= cAirlabOnAirCount; ++signal)
        for (const bool on : {true, false})
            OnAirCommands[std::size_t(signal - 1)][on] = iConfig->ReadString(OnAirKey(signal, on), QString());
}

QString AirlabCommand(const TAirlabRemoteConfigData& iData, const TAirlabEvent& iEvent)
{
    if (iEvent.Kind == TAirlabEvent::Channel) {
        // Checked before the subtraction, as Number 0 would become a huge unsigned index.
        if (iEvent.Number < 1 || iEvent.Number > cAirlabChannelCount)
            return {};
        return iData.ChannelCommands[std::size_t(iEvent.Number - 1)][iEvent.On];
    }
    if (iEvent.Number < 1 || iEvent.Number > cAirlabOnAirCount)
        return {};
    return iData.OnAirCommands[std::size_t(iEvent.Number - 1)][iEvent.On];
}

// ---- TAirlabRemote ----

KV_DEFINE_CLASS(TAirlabRemote, [](TClassInfoBuilder<TAirlabRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Airlab")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("D&R")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AIRLAB")));
    b.Implements<IAirlabRemote>();
})

TAirlabRemote::TAirlabRemote(IInstanceData* iInstance)
    : TBaseComPortRemote(iInstance)
{
}

TAirlabRemote::~TAirlabRemote() = default;

TAirlabRemoteConfigData TAirlabRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TAirlabRemote::SetConfigData(const TAirlabRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Storing an equal record marks no change.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
    });
}

TRef<IConfigValues> TAirlabRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseComPortRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig().Get());
    return config;
}

void TAirlabRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseComPortRemote::DoSetConfig(iConfig);
    // A configuration without a port selects COM1.
    SetPort(iConfig->ReadString(QStringLiteral("Port"), QStringLiteral("COM1")));
    fConfigData.SetConfig(iConfig);
}

void TAirlabRemote::DoTurnOff()
{
    TBaseComPortRemote::DoTurnOff();
    // Drops a half-received message. A leftover 0x82 would otherwise take the first two bytes
    // after the next start as its own, and the message they belong to would be lost.
    fReader.Reset();
}

void TAirlabRemote::DoDataReceived(const QByteArray& iData)
{
    // One copy serves the whole batch, so all events of this call use the same commands even if
    // the configuration is replaced meanwhile.
    const TAirlabRemoteConfigData data = GetConfigData();
    for (const TAirlabEvent& event : fReader.Feed(iData))
        ExecuteCommand(AirlabCommand(data, event));
}
