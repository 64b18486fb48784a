/*
 * Runs the session with an Axia device: it logs in, asks for GPO reports and executes the commands
 * that AxiaGPOCommands makes of each line. fConfigData holds the settings that are edited and
 * stored, fRunConfig the copy used while receiving; CaptureRunSettings carries the one over to the
 * other. The remote keeps no port levels between lines.
 */
#include "modules/Axia/AxiaRemote.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TAxiaRemote, [](TClassInfoBuilder<TAxiaRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AxiaTCPClient")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Livewire")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Axia GPIO TCP/IP Direct Interface (LWRP)")));
    b.Implements<IAxiaRemote>();
})

TAxiaRemote::TAxiaRemote(IInstanceData* iInstance)
    : TBaseAsyncSimpleTCPClientRemote(iInstance)
{
}

TAxiaRemote::~TAxiaRemote() = default;

void TAxiaRemote::SetDefaults()
{
    // Host and port are set after the base's defaults so that they take precedence.
    TBaseAsyncSimpleTCPClientRemote::SetDefaults();
    fHost = QStringLiteral("127.0.0.1");
    fPort = 93;
}

TAxiaRemoteConfigData TAxiaRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TAxiaRemote::SetConfigData(const TAxiaRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Setting equal settings marks no change, so saving an unedited form has no effect on the
        // object.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TAxiaRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseAsyncSimpleTCPClientRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TAxiaRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseAsyncSimpleTCPClientRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

void TAxiaRemote::CaptureRunSettings()
{
    TBaseAsyncSimpleTCPClientRemote::CaptureRunSettings();
    // DoReceive reads fRunConfig on the read thread, so the copy must not be replaced in the
    // middle of a mapping.
    std::lock_guard lock(fRunLock);
    fRunConfig = fConfigData;
}

void TAxiaRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    // Drops leftovers of the previous connection, so that they are not joined to the first line of
    // this one.
    fLines.Reset();
    WriteLine(QStringLiteral("LOGIN"));
    WriteLine(QStringLiteral("ADD GPO"));
}

void TAxiaRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    for (const QByteArray& line : fLines.Read(iSender->Connection(), 1000)) {
        QStringList commands;
        QString warning;
        {
            // Held for the mapping only. The commands are a separate list by then and run without
            // the lock.
            std::lock_guard lock(fRunLock);
            commands = AxiaGPOCommands(QString::fromUtf8(line), fRunConfig, fPlayoutConfig, &warning);
        }
        if (!warning.isEmpty())
            DoClientLog(iSender, llWarning, warning);
        for (const QString& command : commands)
            ExecuteCommand(command);
    }
}
