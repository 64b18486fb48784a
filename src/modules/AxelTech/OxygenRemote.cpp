/*
 * Links the console's TCP lines to the channel mapper and keeps the settings twice. fConfigData is
 * the editable copy; CaptureRunSettings copies it to fRunConfig, which connecting and receiving
 * read under fRunLock. An edit therefore affects the mapping of lines only after the next capture.
 */
#include "modules/AxelTech/OxygenRemote.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TOxygenRemote, [](TClassInfoBuilder<TOxygenRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AxelTechOxygen")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Axel Tech")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Axel Tech Oxygen 1000/2000/3000")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Implements<IOxygenRemote>();
})

TOxygenRemote::TOxygenRemote(IInstanceData* iInstance)
    : TBaseAsyncSimpleTCPClientRemote(iInstance)
{
}

TOxygenRemote::~TOxygenRemote() = default;

void TOxygenRemote::SetDefaults()
{
    // The base goes first, so that the port set here is the one that remains.
    TBaseAsyncSimpleTCPClientRemote::SetDefaults();
    fPort = 93;
}

TOxygenRemoteConfigData TOxygenRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TOxygenRemote::SetConfigData(const TOxygenRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TOxygenRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseAsyncSimpleTCPClientRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TOxygenRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseAsyncSimpleTCPClientRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

void TOxygenRemote::CaptureRunSettings()
{
    TBaseAsyncSimpleTCPClientRemote::CaptureRunSettings();
    std::lock_guard lock(fRunLock);
    fRunConfig = fConfigData;
}

void TOxygenRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    // Input left over from the previous connection must not run into the first line of this one.
    // fMapper is left alone on purpose of its kept states: after a reconnect, only values that
    // differ from them cause commands.
    fLines.Reset();
    QStringList lines;
    {
        // The lines are built under the lock and sent after its release, so a slow write does not
        // hold up CaptureRunSettings.
        std::lock_guard lock(fRunLock);
        lines = fRunConfig.SubscriptionLines(fPlayoutConfig);
    }
    for (const QString& line : lines)
        WriteLine(line);
}

void TOxygenRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    for (const QByteArray& line : fLines.Read(iSender->Connection(), 1000)) {
        QStringList commands;
        QString warning;
        {
            // Only the mapping needs fRunConfig; logging and ExecuteCommand run after the lock is
            // released.
            std::lock_guard lock(fRunLock);
            commands = fMapper.Handle(QString::fromUtf8(line), fRunConfig, fPlayoutConfig, &warning);
        }
        if (!warning.isEmpty())
            DoClientLog(iSender, llWarning, warning);
        for (const QString& command : commands)
            ExecuteCommand(command);
    }
}
