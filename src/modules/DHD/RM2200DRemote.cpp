/*
 * Feeds the bytes of the console connection through a frame reader, parses each finished frame and
 * lets the fader mapper turn it into commands, which ExecuteCommand gets one by one. The editable
 * console settings in fConfigData are kept apart from those the receive path uses:
 * CaptureRunSettings copies them into fRun under fRunLock, so an edit reaches the mapping only
 * with the next capture. The frame reader is emptied at each capture and after each disconnect.
 */
#include "modules/DHD/RM2200DRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"

KV_DEFINE_CLASS(TRM2200DRemote, [](TClassInfoBuilder<TRM2200DRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RM2200D")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("DHD")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DHD RM2200D")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(ObservePlayoutAttribute(true));
    b.Implements<IRM2200DRemote>();
})

TRM2200DRemote::TRM2200DRemote(IInstanceData* iInstance)
    : TBaseAsyncSimpleTCPClientRemote(iInstance)
{
}

TRM2200DRemote::~TRM2200DRemote() = default;

void TRM2200DRemote::SetDefaults()
{
    TBaseAsyncSimpleTCPClientRemote::SetDefaults();
    fPort = 2200;
    fConfigData.CartwallConfig.AudioID = -1;
    for (TRM2200DVTConfig& vt : fConfigData.VTConfig)
        vt.AudioID = -1;
}

TRM2200DRemoteConfigData TRM2200DRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TRM2200DRemote::SetConfigData(const TRM2200DRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TRM2200DRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseAsyncSimpleTCPClientRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TRM2200DRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseAsyncSimpleTCPClientRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

std::unique_ptr<TBaseSimpleTCPClient> TRM2200DRemote::CreateTCPClient()
{
    std::unique_ptr<TBaseSimpleTCPClient> client = TBaseAsyncSimpleTCPClientRemote::CreateTCPClient();
    // The base makes the asynchronous kind, whose writer SendPacket uses.
    fAsyncClient = static_cast<TSimpleAsyncTCPClient*>(client.get());
    // The caller owns the client; fAsyncClient only borrows it and is valid just as long as the
    // caller keeps the client.
    return client;
}

void TRM2200DRemote::CaptureRunSettings()
{
    TBaseAsyncSimpleTCPClientRemote::CaptureRunSettings();
    std::lock_guard lock(fRunLock);
    fRun.Config = fConfigData;
    fRun.ReadTimeout = fReadTimeout;
    // No read thread runs while the remote is off.
    fReader.Reset();
}

void TRM2200DRemote::DoAfterDisconnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterDisconnect(iSender);
    // The read thread is gone: the next connection hunts for a start byte.
    // The fader table stays.
    fReader.Reset();
}

void TRM2200DRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    int readTimeout = 0;
    {
        std::lock_guard lock(fRunLock);
        readTimeout = fRun.ReadTimeout;
    }
    TTCPConnection& connection = iSender->Connection();
    // Without a positive timeout the wait falls back to 1000 and a partial frame survives it; with
    // 500, a wait that ends inside a frame drops the part received. Silence between frames is no
    // error.
    if (!connection.WaitForData(readTimeout > 0 ? readTimeout : 1000)) {
        if (readTimeout > 0 && fReader.InFrame()) {
            fReader.Reset();
            DoClientLog(iSender, llError, QStringLiteral("Read timed out inside a frame"));
        }
        return;
    }
    const TRM2200DFrameReader::TResult result = fReader.Append(connection.ReadAvailable());
    // Errors and frames come in separate lists, so the errors of a chunk are logged before its
    // frames run, whatever their order in the data.
    for (const QString& error : result.Errors)
        DoClientLog(iSender, llError, error);
    for (const QByteArray& frame : result.Frames)
        HandleFrame(frame);
}

void TRM2200DRemote::HandleFrame(const QByteArray& iValues)
{
    NotifyObservers(MSG_RM2200D_RECEIVE, {iValues}, {});
    QStringList commands;
    {
        // The lock covers the mapping, which reads fRun.Config; the commands run after it is
        // released.
        std::lock_guard lock(fRunLock);
        commands = fMapper.Handle(ParseRM2200DMessage(iValues), fRun.Config, fPlayoutConfig);
    }
    for (const QString& command : commands)
        ExecuteCommand(command);
}

void TRM2200DRemote::SendPacket(const QByteArray& iData)
{
    RunInUpdate([&] {
        // Observers get the bare data, the console the encoded frame. Encoding comes first, so
        // nothing is announced if it throws.
        const QByteArray frame = EncodeRM2200DFrame(iData);
        NotifyObservers(MSG_RM2200D_SEND, {iData}, {});
        fAsyncClient->Write(frame);
    });
}
