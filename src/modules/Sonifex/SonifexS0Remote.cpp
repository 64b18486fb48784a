/*
 * Runs configured commands for the events of a Sonifex S0 mixer. Received bytes go through the
 * line mapper, and each resulting event picks its command from a table indexed by channel and
 * event. The same table is stored as one string per non-empty cell, next to the serial port's own
 * settings.
 */
#include "modules/Sonifex/SonifexS0Remote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Sonifex/SonifexEnumerationTables.h"

namespace {

// The enumeration tables must be registered before ToKey is used; repeated calls do nothing more.
// Changing the key format would orphan commands already stored.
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

// Every cell is overwritten: a key that is missing reads as empty and clears its command, which is
// what allows GetConfig to leave empty ones out.
void TSonifexS0RemoteConfigData::SetConfig(const IConfigValues* iConfig)
{
    for (int channel = 1; channel <= cS0ChannelCount; ++channel)
        for (int event = 0; event < cS0EventCount; ++event)
            Command(channel, EventAt(event)) = iConfig->ReadString(CommandKey(channel, EventAt(event)), QString());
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
        // Equal data returns early, so saving unchanged commands marks nothing as changed.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        // The restart flag is masked out because DoDataReceived reads the table afresh; a restart
        // would go through DoTurnOn and lose the fader and arming flags.
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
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

// The reset comes before the base turns the remote on, so half a line or flags from an earlier run
// cannot mix with new data.
void TSonifexS0Remote::DoTurnOn()
{
    fMapper.Reset();
    TBaseComPortRemote::DoTurnOn();
}

void TSonifexS0Remote::DoDataReceived(const QByteArray& iData)
{
    // One copy serves all events of this block, so a change made meanwhile takes effect with the
    // next block.
    const TSonifexS0RemoteConfigData data = GetConfigData();
    for (const TS0Event& event : fMapper.Feed(iData))
        ExecuteCommand(data.Command(event.Channel, event.Event));
}
