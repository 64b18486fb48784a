/*
 * Turns AEQ datagrams into commands. DoUDPRead drops datagrams from a sender that is not allowed,
 * lets fStates decide whether a GPI changed, and executes the command stored for that GPI and its
 * new state. The commands sit in fConfigData, which GetConfigData and SetConfigData copy under the
 * remote's lock, while the allowed sender is fixed at turn-on.
 */
#include "modules/AEQ/AEQVirtualGPIORemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

constexpr int cDefaultPort = 2001;

// Reading and writing both build their keys here, so they stay in step: GPI 5 with iOn true gives
// "GPI5On".
QString GPIKey(int iGPI, bool iOn)
{
    return QStringLiteral("GPI%1%2").arg(iGPI).arg(iOn ? QStringLiteral("On") : QStringLiteral("Off"));
}

} // namespace

// ---- TAEQVirtualGPIOConfigData ----

TRef<IConfigValues> TAEQVirtualGPIOConfigData::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    for (int gpi = 0; gpi < cAEQGPICount; ++gpi)
        for (const bool on : {true, false})
            if (!GPICommands[std::size_t(gpi)][on].isEmpty())
                config->WriteString(GPIKey(gpi, on), GPICommands[std::size_t(gpi)][on]);
    return config;
}

void TAEQVirtualGPIOConfigData::SetConfig(const IConfigValues* iConfig)
{
    // Overwrites every entry, so a key that GetConfig left out for an empty command clears the
    // command held before.
    for (int gpi = 0; gpi < cAEQGPICount; ++gpi)
        for (const bool on : {true, false})
            GPICommands[std::size_t(gpi)][on] = iConfig->ReadString(GPIKey(gpi, on), QString());
}

// ---- TAEQVirtualGPIORemote ----

KV_DEFINE_CLASS(TAEQVirtualGPIORemote, [](TClassInfoBuilder<TAEQVirtualGPIORemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AEQVirtualGPIO")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("AEQ")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("AEQ Virtual GPIO (Capitol IP, Forum IP)")));
    b.Field("fAllowedSender", &TAEQVirtualGPIORemote::fAllowedSender,
            PersistentStringAttribute(QStringLiteral("AllowedSender"), QString()));
    b.Implements<IAEQVirtualGPIORemote>();
})

TAEQVirtualGPIORemote::TAEQVirtualGPIORemote(IInstanceData* iInstance)
    : TBaseUDPServerRemote(iInstance)
{
    fPort = cDefaultPort;
}

TAEQVirtualGPIORemote::~TAEQVirtualGPIORemote() = default;

void TAEQVirtualGPIORemote::SetDefaults()
{
    TBaseUDPServerRemote::SetDefaults();
    // Set after the base's defaults, so 2001 stands whatever port the base chose.
    fPort = cDefaultPort;
}

TAEQVirtualGPIOConfigData TAEQVirtualGPIORemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TAEQVirtualGPIORemote::SetConfigData(const TAEQVirtualGPIOConfigData& iValue)
{
    RunInUpdate([&] {
        // Equal data returns before MarkChanged, so storing the same commands again reports no
        // change.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
    });
}

TRef<IConfigValues> TAEQVirtualGPIORemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseUDPServerRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig().Get());
    return config;
}

void TAEQVirtualGPIORemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseUDPServerRemote::DoSetConfig(iConfig);
    // A configuration without "Port" gives 2001 here, whatever the base made of the missing key.
    fPort = iConfig->ReadInteger(QStringLiteral("Port"), cDefaultPort);
    fConfigData.SetConfig(iConfig);
}

void TAEQVirtualGPIORemote::DoTurnOn()
{
    const QString sender = fAllowedSender.trimmed();
    QHostAddress allowed;
    // Parsed before the base turns on, so a malformed address stops the turn-on with an exception.
    // An empty setting leaves the address null.
    if (!sender.isEmpty() && !allowed.setAddress(sender))
        throw EMessage(QStringLiteral("AEQ: Invalid allowed sender: %1").arg(sender));
    fRunAllowedSender = allowed;
    TBaseUDPServerRemote::DoTurnOn();
}

void TAEQVirtualGPIORemote::DoUDPRead(const TUDPDatagram& iDatagram)
{
    // The check comes before fStates.Handle, so a rejected datagram cannot alter the remembered
    // states. The tolerant comparison also matches an IPv4 sender reported in IPv4-mapped IPv6
    // form.
    if (!fRunAllowedSender.isNull() && !iDatagram.PeerAddress.isEqual(fRunAllowedSender, QHostAddress::TolerantConversion))
        return;
    const std::optional<TAEQGPIChange> change = fStates.Handle(iDatagram.Data);
    if (!change)
        return;
    // Copies the command under the read lock and executes it after the lock is released.
    const QString command =
        RunInRead([&] { return fConfigData.GPICommands[std::size_t(change->GPI)][change->On]; });
    ExecuteCommand(command);
}
