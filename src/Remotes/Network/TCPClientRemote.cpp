/*
 * Runs a line-based TCP client whose received lines become text commands. Persisted fields are
 * copied into a run copy by CaptureRunSettings, and the connection handlers read only that copy.
 * Once connected, the login line goes out first; after that each received line is dropped, run
 * whole or run without its prefix.
 */
#include "Remotes/Network/TCPClientRemote.h"

#include "Remotes/Network/NetworkInput.h"

KV_DEFINE_CLASS(TTCPClientRemote, [](TClassInfoBuilder<TTCPClientRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TCPClient")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Network")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("TCP Client")));
    b.Field("fPassword", &TTCPClientRemote::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fCommandPrefix", &TTCPClientRemote::fCommandPrefix,
            PersistentStringAttribute(QStringLiteral("CommandPrefix"), QString()));
    b.Field("fDummyMode", &TTCPClientRemote::fDummyMode,
            PersistentBooleanAttribute(QStringLiteral("DummyMode"), false));
    b.Field("fAllowFileCommands", static_cast<bool TTCPClientRemote::*>(&TTCPClientRemote::fAllowFileCommands),
            PersistentOnOffAttribute(QStringLiteral("AllowFileCommands"), false));
    b.Implements<ITCPClientRemote>();
    b.Implements<IRemoteCommandPolicy>();
})

TTCPClientRemote::TTCPClientRemote(IInstanceData* iInstance)
    : TBaseAsyncSimpleTCPClientRemote(iInstance)
{
}

TTCPClientRemote::~TTCPClientRemote() = default;

void TTCPClientRemote::SetDefaults()
{
    // The base goes first, so the port set here replaces whatever default it chose.
    TBaseAsyncSimpleTCPClientRemote::SetDefaults();
    fPort = 9303;
}

void TTCPClientRemote::CaptureRunSettings()
{
    TBaseAsyncSimpleTCPClientRemote::CaptureRunSettings();
    // RunSettings takes the same lock, so a handler gets password, prefix and dummy flag from one
    // capture, never a mix of two. A field changed later reaches the handlers only with the next
    // capture.
    std::lock_guard lock(fSettingsLock);
    fRunSettings = {fPassword, fCommandPrefix, fDummyMode};
    SetRunPolicy(fAllowFileCommands, GetDefaultCaption());
}

TTCPClientRemote::TRunSettings TTCPClientRemote::RunSettings() const
{
    std::lock_guard lock(fSettingsLock);
    return fRunSettings;
}

void TTCPClientRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    const TRunSettings settings = RunSettings();
    if (!settings.Password.isEmpty() && !settings.DummyMode)
        WriteLine(QStringLiteral("AUTH %1").arg(settings.Password));
}

void TTCPClientRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    // The line is read before the dummy check, so dummy mode still takes it off the connection.
    const QString line = DecodeAscii7(iSender->Connection().ReadLn());
    const TRunSettings settings = RunSettings();
    if (settings.DummyMode)
        return;
    if (settings.CommandPrefix.isEmpty()) {
        ExecuteCommand(line);
        return;
    }
    // The blank belongs to the match: with prefix "KV", "KV PLAY" runs "PLAY", while "KVPLAY" and
    // a bare "KV" are ignored.
    const QString prefix = settings.CommandPrefix + u' ';
    if (line.startsWith(prefix))
        ExecuteCommand(line.mid(prefix.size()));
}
