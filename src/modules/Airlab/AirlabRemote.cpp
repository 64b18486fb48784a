#include "modules/Airlab/AirlabRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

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
    for (int channel = 1; channel <= cAirlabChannelCount; ++channel)
        for (const bool on : {true, false})
            ChannelCommands[std::size_t(channel - 1)][on] = iConfig->ReadString(ChannelKey(channel, on), QString());
    for (int signal = 1; signal <= cAirlabOnAirCount; ++signal)
        for (const bool on : {true, false})
            OnAirCommands[std::size_t(signal - 1)][on] = iConfig->ReadString(OnAirKey(signal, on), QString());
}

// ---- TAirlabMessageReader ----

QList<TAirlabEvent> TAirlabMessageReader::Feed(const QByteArray& iData)
{
    QList<TAirlabEvent> events;
    fBuffer.append(iData);
    qsizetype position = 0;
    while (position < fBuffer.size()) {
        const auto first = static_cast<quint8>(fBuffer.at(position));
        if (first < 0x82 || first > 0x85) {
            ++position;
            continue;
        }
        if (fBuffer.size() - position < 3)
            break;
        const auto channel = static_cast<quint8>(fBuffer.at(position + 1));
        const auto value = static_cast<quint8>(fBuffer.at(position + 2));
        if (first <= 0x83) {
            if (channel < cAirlabChannelCount)
                events.append({TAirlabEvent::Channel, channel + 1, first == 0x82});
        } else if (value <= 1) {
            events.append({TAirlabEvent::OnAir, first - 0x83, value == 1});
        }
        position += 3;
    }
    fBuffer.remove(0, position);
    // Only a message's first two bytes can be left, but a cap costs nothing.
    if (fBuffer.size() > cMaxBuffered)
        fBuffer.clear();
    return events;
}

QString AirlabCommand(const TAirlabRemoteConfigData& iData, const TAirlabEvent& iEvent)
{
    if (iEvent.Kind == TAirlabEvent::Channel) {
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
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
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
    SetPort(iConfig->ReadString(QStringLiteral("Port"), QStringLiteral("COM1")));
    fConfigData.SetConfig(iConfig);
}

void TAirlabRemote::DoTurnOff()
{
    TBaseComPortRemote::DoTurnOff();
    fReader.Reset();
}

void TAirlabRemote::DoDataReceived(const QByteArray& iData)
{
    const TAirlabRemoteConfigData data = GetConfigData();
    for (const TAirlabEvent& event : fReader.Feed(iData))
        ExecuteCommand(AirlabCommand(data, event));
}
