#include "modules/Sonifex/SonifexS0Remote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Sonifex/SonifexEnumerationTables.h"

namespace {

QString CommandKey(int iChannel, TS0ChannelEvent iEvent)
{
    RegisterSonifexEnumerationTables();
    return QStringLiteral("Channel%1%2").arg(iChannel).arg(TEnum<TS0ChannelEvent>::ToKey(iEvent));
}

TS0ChannelEvent EventAt(int iIndex)
{
    return static_cast<TS0ChannelEvent>(iIndex);
}

} // namespace

// ---- TSonifexS0RemoteConfigData ----

TRef<IConfigValues> TSonifexS0RemoteConfigData::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    for (int channel = 1; channel <= cS0ChannelCount; ++channel)
        for (int event = 0; event < cS0EventCount; ++event)
            if (!Command(channel, EventAt(event)).isEmpty())
                config->WriteString(CommandKey(channel, EventAt(event)), Command(channel, EventAt(event)));
    return config;
}

void TSonifexS0RemoteConfigData::SetConfig(const IConfigValues* iConfig)
{
    for (int channel = 1; channel <= cS0ChannelCount; ++channel)
        for (int event = 0; event < cS0EventCount; ++event)
            Command(channel, EventAt(event)) = iConfig->ReadString(CommandKey(channel, EventAt(event)), QString());
}

// ---- TSonifexS0LineMapper ----

QList<TS0Event> TSonifexS0LineMapper::Feed(const QByteArray& iData)
{
    QList<TS0Event> events;
    fBuffer.append(iData);
    for (qsizetype end = fBuffer.indexOf('\r'); end >= 0; end = fBuffer.indexOf('\r')) {
        const QByteArray line = fBuffer.left(end);
        fBuffer.remove(0, end + 1);
        if (fSkipping)
            fSkipping = false;
        else
            events.append(HandleLine(line));
    }
    if (fBuffer.size() > cMaxLine) {
        // No status line is that long: skip the rest of it.
        fBuffer.clear();
        fSkipping = true;
    }
    return events;
}

QList<TS0Event> TSonifexS0LineMapper::HandleLine(const QByteArray& iLine)
{
    // "#" + kind + one digit, nothing else (a line feed left from "\r\n"
    // before it makes the line match nothing).
    if (iLine.size() != 3 || iLine.at(0) != '#' || iLine.at(2) < '1' || iLine.at(2) > '9')
        return {};
    const int channel = iLine.at(2) - '0';
    TChannel& state = fChannels[std::size_t(channel - 1)];
    QList<TS0Event> events;
    const auto add = [&](TS0ChannelEvent iEvent) { events.append({channel, iEvent}); };
    switch (iLine.at(1)) {
    case 'b':
        add(cePFLOn);
        break;
    case 'c':
        add(cePFLOff);
        break;
    case '2':
        state.FaderOpen = true;
        add(ceFaderOpen);
        if (state.StartArmed)
            add(ceFaderStartOn);
        break;
    case '3':
        state.FaderOpen = false;
        add(ceFaderClose);
        if (state.StartArmed)
            add(ceFaderStartOff);
        break;
    case '1':
        add(ceStartButton);
        if (state.FaderOpen) {
            state.StartArmed = true;
            add(ceFaderStartOn);
        } else {
            state.StartArmed = !state.StartArmed;
        }
        break;
    default:
        break;
    }
    return events;
}

void TSonifexS0LineMapper::Reset()
{
    fBuffer.clear();
    fSkipping = false;
    fChannels = {};
}

// ---- TSonifexS0Remote ----

KV_DEFINE_CLASS(TSonifexS0Remote, [](TClassInfoBuilder<TSonifexS0Remote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SonifexS0")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Sonifex")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Sonifex S0")));
    b.Implements<ISonifexS0Remote>();
})

TSonifexS0Remote::TSonifexS0Remote(IInstanceData* iInstance)
    : TBaseComPortRemote(iInstance)
{
}

TSonifexS0Remote::~TSonifexS0Remote() = default;

TSonifexS0RemoteConfigData TSonifexS0Remote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TSonifexS0Remote::SetConfigData(const TSonifexS0RemoteConfigData& iValue)
{
    RunInUpdate([&] {
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TSonifexS0Remote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseComPortRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig().Get());
    return config;
}

void TSonifexS0Remote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseComPortRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig);
}

void TSonifexS0Remote::DoTurnOn()
{
    fMapper.Reset();
    TBaseComPortRemote::DoTurnOn();
}

void TSonifexS0Remote::DoDataReceived(const QByteArray& iData)
{
    const TSonifexS0RemoteConfigData data = GetConfigData();
    for (const TS0Event& event : fMapper.Feed(iData))
        ExecuteCommand(data.Command(event.Channel, event.Event));
}
