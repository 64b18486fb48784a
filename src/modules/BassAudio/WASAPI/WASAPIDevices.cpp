/*
 * Offers the sinks and sources of a PulseAudio sound server as playback and record devices of the
 * class "WASAPI". One connection lists devices and delivers events; streams use another through
 * TPulseServerLink, which renews it when it is lost. Server events are queued by a callback and
 * handled one by one on the notify thread, inside RunInUpdate, where the endpoint list is changed.
 * An endpoint is found again by name and keeps its number and logical devices while it is gone.
 * The same thread looks for a lost server and brings the list up to date once it answers.
 */
#include "WASAPIDevices.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleThread.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/BassTools.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Devices/DriverDevices.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include <QCoreApplication>

namespace {

const QString cCategory = QStringLiteral("bass");
const QString cDeviceClass = QStringLiteral("WASAPI");
// Between two looks for a sound server that went away, ms.
constexpr quint32 cServerLookMs = 200;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QString FromStd(const std::string& iText)
{
    return QString::fromStdString(iText);
}

TDriverDeviceNames OutputNames()
{
    return {QStringLiteral("WASAPI device %1"), QStringLiteral("BASS_WASAPI_Start")};
}

// A stream on the link's live connection; null while no server answers.
std::unique_ptr<TAlOutputDriver> MakeOutputDriver(TPulseServerLink& iLink, const TAlPulseStreamOptions& iOptions)
{
    // The driver takes a share in the connection, so the connection lives as long as the driver,
    // even after the link has moved on to a newer one.
    std::shared_ptr<TAlPulseServer> server = iLink.Get();
    if (!server)
        return nullptr;
    return std::make_unique<TAlPulseOutputDriver>(std::move(server), iOptions);
}

std::unique_ptr<TAlInputDriver> MakeInputDriver(TPulseServerLink& iLink, const TAlPulseStreamOptions& iOptions)
{
    std::shared_ptr<TAlPulseServer> server = iLink.Get();
    if (!server)
        return nullptr;
    return std::make_unique<TAlPulseInputDriver>(std::move(server), iOptions);
}

TDriverDeviceNames InputNames()
{
    return {QStringLiteral("WASAPI record device %1"), QStringLiteral("BASS_WASAPI_Start")};
}

} // namespace

// ---- TPulseServerLink ----

std::shared_ptr<TAlPulseServer> TPulseServerLink::Get()
{
    // Several devices share one link; the lock makes sure that only one of them reconnects and the
    // others get its result.
    std::lock_guard lock(fLock);
    if (!fServer || fServer->ConnectionLost()) {
        std::string error;
        // A failed connect leaves fServer null, so the next call tries again. The error text is
        // not passed on; callers see only the null.
        fServer = TAlPulseServer::Connect(std::string(), "Kestrova", error);
    }
    return fServer;
}

QString TWASAPIDeviceSettings::OptionText() const
{
    // Only options that are switched on are listed, always in this order.
    QStringList keys;
    if (EventDrivenBuffering)
        keys.append(QStringLiteral("EventDrivenBuffering"));
    if (RawMode)
        keys.append(QStringLiteral("RawMode"));
    return DeviceOptionText(keys, 2);
}

// ---- TBassWASAPIManager ----

KV_DEFINE_CLASS(TBassWASAPIManager, [](TClassInfoBuilder<TBassWASAPIManager>&) {})

TBassWASAPIManager::TBassWASAPIManager(IInstanceData* iInstance, TRef<IPlaybackDeviceList> iPlaybackDevices,
                                       TRef<IRecordDeviceList> iRecordDevices, TOutputWatchdogTiming iWatchdogTiming)
    : TUpdateObject(iInstance)
    , fPlaybackDevices(std::move(iPlaybackDevices))
    , fRecordDevices(std::move(iRecordDevices))
    , fWatchdogTiming(iWatchdogTiming)
{
    std::string error;
    // Streams and device list get a connection each, so list queries and events do not go through
    // the one that carries audio. The second is tried only when the first succeeded.
    fServer = TAlPulseServer::Connect(std::string(), "Kestrova", error);
    if (fServer)
        fListServer = TAlPulseServer::Connect(std::string(), "Kestrova device list", error);
    if (!fServer || !fListServer) {
        // With either connection missing the manager stays empty: no devices, no link and no
        // notify thread. The destructor and the query methods must therefore cope with null
        // members and an empty endpoint list.
        fServer.reset();
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcInfo, QStringLiteral("WASAPI: no sound server (%1)").arg(FromStd(error)));
        return;
    }
    // The link starts with the connection just made. It must exist before CreateDefaultDevices and
    // AddEndpoint, whose driver factories copy it.
    fStreamServer = std::make_shared<TPulseServerLink>(fServer);
    if (!fServer->RealtimeGranted()) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning, QStringLiteral("WASAPI: real-time scheduling is not allowed, the sound server's "
                                               "callbacks run at normal priority"));
    }
    RunInUpdate([&] {
        CreateDefaultDevices();
        fDefaultSink = fListServer->DefaultSinkName();
        fDefaultSource = fListServer->DefaultSourceName();
        // Sinks come before sources, and the order gives the numbers: two sinks and one source
        // become 0, 1 and 2. All endpoints exist before the first logical device is made from
        // them.
        for (const TAlPulseDeviceInfo& info : fListServer->Sinks())
            AddEndpoint(info, false);
        for (const TAlPulseDeviceInfo& info : fListServer->Sources())
            AddEndpoint(info, true);
        for (const auto& endpoint : fEndpoints)
            CreateDevices(*endpoint);
    });
    fNotifyThread = std::make_unique<TSimpleThread>(true, [this] { NotifyLoop(); },
                                                    QStringLiteral("WASAPI manager message thread"));
    // NotifyLoop and the event callback use this plain pointer, so it is set before the thread
    // starts. It also stays usable while fNotifyThread.reset() waits for the loop, when the
    // unique_ptr itself is already null.
    fNotifyThreadSelf = fNotifyThread.get();
    fNotifyThread->Start();
    // Subscribed last, so that the callback finds a thread to signal.
    SubscribeEvents();
}

void TBassWASAPIManager::SubscribeEvents()
{
    // The callback only queues and signals. Server queries and device changes are left to the
    // notify thread, so the connection's callback is not held up by them.
    fListServer->SetEventProc([this](TAlPulseEvent iEvent, uint32_t iIndex) {
        {
            std::lock_guard lock(fEventLock);
            fEvents.push_back({iEvent, iIndex});
        }
        // Signalled after the lock is released, so the woken thread does not run straight into it.
        fNotifyThreadSelf->SignalEvent();
    });
}

void TBassWASAPIManager::ReconnectListServer()
{
    std::string error;
    // Connecting happens outside the update block, as it may take time. On failure the old
    // connection object stays in place and still reports itself lost, which makes NotifyLoop try
    // again.
    std::shared_ptr<TAlPulseServer> server = TAlPulseServer::Connect(std::string(), "Kestrova device list", error);
    if (!server)
        return;
    RunInUpdate([&] {
        // The old connection loses its callback before it is replaced, so it can no longer add
        // events to the queue.
        fListServer->SetEventProc({});
        fListServer = server;
        fDefaultSink = fListServer->DefaultSinkName();
        fDefaultSource = fListServer->DefaultSourceName();
        // What the server has now; endpoints it lacks stay as they are
        // (their outputs are with the no-audio device until they return).
        for (const bool input : {false, true}) {
            for (const TAlPulseDeviceInfo& info : input ? fListServer->Sources() : fListServer->Sinks()) {
                // Matched by name, because the indexes known from the old connection mean nothing
                // to the new one; the index is refreshed below.
                TEndpoint* endpoint = FindByName(info.Name, input);
                if (!endpoint)
                    endpoint = &AddEndpoint(info, input);
                endpoint->Index = info.Index;
                // Read before IsEnabled is set, since it decides how the playback device is told
                // about the return.
                const bool wasDisabled = !endpoint->IsEnabled;
                endpoint->IsEnabled = true;
                CreateDevices(*endpoint);
                // One the server had removed before comes back now; the
                // others, taken off when the server went, reopen at once
                // rather than at the end of their back-off.
                if (wasDisabled && endpoint->Playback)
                    endpoint->Playback->DeviceEnabled();
                else if (endpoint->Playback)
                    endpoint->Playback->ServerReturned();
                // An input's stream died with the old connection.
                if (endpoint->Record) {
                    // Disabling and enabling in turn makes the record device drop its dead stream
                    // and open a new one, even though the endpoint itself may never have been
                    // marked as removed.
                    endpoint->Record->DeviceDisabled();
                    endpoint->Record->DeviceEnabled();
                }
            }
        }
    });
    // The default device is not in fEndpoints, so the loop above does not reach it.
    if (fDefaultPlayback)
        fDefaultPlayback->ServerReturned();
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcInfo, QStringLiteral("WASAPI: connected to the sound server again"));
    // SetEventProc belongs to a single connection, so the new one has to be subscribed afresh.
    SubscribeEvents();
}

TBassWASAPIManager::~TBassWASAPIManager()
{
    // The order follows who uses whom: the callback signals the thread, and the thread uses the
    // list connection and the endpoints. So the callback is taken off, the thread ended, the
    // devices deleted, and the connections released last.
    if (fListServer)
        fListServer->SetEventProc({});
    fNotifyThread.reset();
    fPlaybackDevices->DeleteByDeviceClass(cDeviceClass);
    fRecordDevices->DeleteByDeviceClass(cDeviceClass);
    fEndpoints.clear();
    fDefaultPlayback = nullptr;
    fDefaultRecord = nullptr;
    fListServer.reset();
    fServer.reset();
}

void TBassWASAPIManager::CreateDefaultDevices()
{
    // A system rate of 0 or less becomes 1, so the drivers never get a rate that is not positive.
    const int rate = qMax(1, Instance()->GetSystemSampleRate());
    // The factories hold the link by value, not the manager, so a device that outlives the manager
    // can still open a stream.
    const std::shared_ptr<TPulseServerLink> link = fStreamServer;
    const QString name = Tr("Windows Default Device");
    // These options name no device, which leaves the choice to the server. The format is fixed at
    // the system rate and two channels.
    fDefaultPlayback = MakeInstanceObject<TDriverPlaybackDevice>(
        Instance(), name, rate, 2, [link] { return MakeOutputDriver(*link, TAlPulseStreamOptions{}); },
        OutputNames(), fWatchdogTiming);
    fDefaultRecord = MakeInstanceObject<TDriverRecordDevice>(
        Instance(), name, rate, 2,
        [link] { return MakeInputDriver(*link, TAlPulseStreamOptions{}); }, InputNames(), fWatchdogTiming);
    // The display name contains the translated text, while the ID "WASAPI:default" is the same in
    // every language.
    const QString displayName = QStringLiteral("WASAPI: ") + name;
    fPlaybackDevices->Add(MakeInstanceObject<TBassPlaybackDevice>(
                              Instance(), TRef<IAudioSinkProvider>(fDefaultPlayback), 0, 2, 1, cDeviceClass,
                              QStringLiteral("WASAPI:default"), displayName, name, 0)
                              .Get());
    fRecordDevices->Add(MakeInstanceObject<TBassRecordDevice>(Instance(), TRef<IRecordDeviceAccess>(fDefaultRecord), 0,
                                                              2, 1, false, cDeviceClass,
                                                              QStringLiteral("WASAPI:default"), displayName, name, 0)
                            .Get());
}

TWASAPIDeviceSettings TBassWASAPIManager::ReadSettings(const TAlPulseDeviceInfo& iInfo, bool iIsInput) const
{
    TWASAPIDeviceSettings settings;
    // The server's own format is the starting point; it stands when there is no configuration or
    // when a key is not set.
    settings.SampleRate = int(iInfo.Rate);
    settings.Channels = int(iInfo.Channels);
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return settings;
    // The section is built from the server's device name, not from the description, so the
    // "Loopback: " prefix added in AddEndpoint plays no part in it.
    const QString section =
        (iIsInput ? QStringLiteral("WASAPI Record Device %1") : QStringLiteral("WASAPI Playback Device %1"))
            .arg(FromStd(iInfo.Name));
    const QString mode = config->ReadString(cCategory, section, QStringLiteral("Mode"), QStringLiteral("Shared"));
    // Only "Exclusive", in any case of letters, selects exclusive mode; any other text counts as
    // shared.
    settings.Mode = mode.compare(QLatin1String("Exclusive"), Qt::CaseInsensitive) == 0 ? wmExclusive : wmShared;
    settings.SampleRate = config->ReadInteger(cCategory, section, QStringLiteral("SampleRate"), settings.SampleRate);
    settings.Channels = config->ReadInteger(cCategory, section, QStringLiteral("Channels"), settings.Channels);
    // Bounded: the latency is asked of the server in milliseconds.
    settings.BufferSize =
        qBound(1, config->ReadInteger(cCategory, section, QStringLiteral("BufferSize"), settings.BufferSize), 2000);
    settings.UpdatePeriod = config->ReadInteger(cCategory, section, QStringLiteral("UpdatePeriod"), 0);
    settings.EventDrivenBuffering = config->ReadOnOff(cCategory, section, QStringLiteral("EventDrivenBuffering"), false);
    settings.RawMode = config->ReadOnOff(cCategory, section, QStringLiteral("RawMode"), false);
    // The values are still stored after the warning, so Summary shows what was configured rather
    // than what is in effect.
    ISystemLog* log = Instance()->GetSystemLog();
    if (log && (settings.Mode == wmExclusive || settings.RawMode || settings.EventDrivenBuffering))
        log->Log(lcWarning, QStringLiteral("WASAPI device %1: exclusive mode, raw mode and event-driven buffering "
                                           "are not available with the sound server and are ignored")
                                .arg(FromStd(iInfo.Description)));
    return settings;
}

QString TBassWASAPIManager::Summary(const TEndpoint& iEndpoint) const
{
    const TWASAPIDeviceSettings& s = iEndpoint.Settings;
    // Example: "Speakers, Mode=Shared, SampleRate=48000, Channels=2, BufferSize=30, Options="
    // followed by the option text.
    return QStringLiteral("%1, Mode=%2, SampleRate=%3, Channels=%4, BufferSize=%5, Options=%6")
        .arg(FromStd(iEndpoint.Info.Description), s.Mode == wmExclusive ? QStringLiteral("Exclusive")
                                                                          : QStringLiteral("Shared"))
        .arg(s.SampleRate)
        .arg(s.Channels)
        .arg(s.BufferSize)
        .arg(s.OptionText());
}

TBassWASAPIManager::TEndpoint& TBassWASAPIManager::AddEndpoint(const TAlPulseDeviceInfo& iInfo, bool iIsInput)
{
    auto endpoint = std::make_unique<TEndpoint>();
    endpoint->Index = iInfo.Index;
    // Taken before the endpoint is appended, so the number equals its position in fEndpoints.
    // GetLevelInfo relies on this, so endpoints must not be removed or reordered.
    endpoint->Number = int(fEndpoints.size());
    endpoint->IsInput = iIsInput;
    // A monitor source delivers what a sink is playing, so it is listed as a record device with
    // its own prefix.
    endpoint->IsLoopback = iIsInput && iInfo.IsMonitor;
    endpoint->Info = iInfo;
    // Only the description changes. Info.Name must stay as the server gave it, because FindByName
    // and the stream options use it.
    if (endpoint->IsLoopback)
        endpoint->Info.Description = "Loopback: " + iInfo.Description;
    endpoint->Settings = ReadSettings(endpoint->Info, iIsInput);
    const int rate = qMax(1, Instance()->GetSystemSampleRate());
    // The shared mix format: the server converts between it and ours.
    const int channels = qBound(1, int(iInfo.Channels), 32);
    const std::shared_ptr<TPulseServerLink> link = fStreamServer;
    TAlPulseStreamOptions options;
    options.Device = iInfo.Name;
    // Of the settings, only the buffer size goes into the stream options. A configured value lies
    // between 1 and 2000, so the cast to unsigned cannot wrap.
    options.LatencyMs = uint32_t(endpoint->Settings.BufferSize);
    const QString name = FromStd(endpoint->Info.Description);
    // Exactly one of Record and Playback is set, according to the direction; the other stays null,
    // and code handling both kinds tests for that. The factories copy link and options because
    // they can run long after this method has returned.
    if (iIsInput)
        endpoint->Record = MakeInstanceObject<TDriverRecordDevice>(
            Instance(), name, rate, channels,
            [link, options] { return MakeInputDriver(*link, options); }, InputNames(), fWatchdogTiming);
    else
        endpoint->Playback = MakeInstanceObject<TDriverPlaybackDevice>(
            Instance(), name, rate, channels,
            [link, options] { return MakeOutputDriver(*link, options); }, OutputNames(), fWatchdogTiming);
    fEndpoints.push_back(std::move(endpoint));
    // The vector holds pointers, so this reference stays valid when later endpoints make it grow.
    return *fEndpoints.back();
}

void TBassWASAPIManager::CreateDevices(TEndpoint& ioEndpoint)
{
    // Logical devices are made once per endpoint. One that comes back keeps the devices already
    // listed, so no duplicates appear.
    if (ioEndpoint.DevicesCreated)
        return;
    ioEndpoint.DevicesCreated = true;
    const QString id = QStringLiteral("WASAPI:") + FromStd(ioEndpoint.Info.Name);
    const QString name = FromStd(ioEndpoint.Info.Description);
    const QString summary = Summary(ioEndpoint);
    const int channels = qBound(0, int(ioEndpoint.Info.Channels), 32);
    if (ioEndpoint.IsInput) {
        if (channels < 1)
            return;
        fRecordDevices->Add(MakeInstanceObject<TBassRecordDevice>(
                                Instance(), TRef<IRecordDeviceAccess>(ioEndpoint.Record), 0, channels, 1, true,
                                cDeviceClass, id, QStringLiteral("WASAPI: %1").arg(name), summary,
                                ioEndpoint.IsLoopback ? 1001 : 1000)
                                .Get());
        return;
    }
    const TRef<IAudioSinkProvider> parent(ioEndpoint.Playback);
    // Each logical device is a window of iCount channels, starting at iOffset, on the one driver
    // device they all share.
    auto add = [&](int iOffset, int iCount, const QString& iID, const QString& iDisplayName) {
        fPlaybackDevices->Add(MakeInstanceObject<TBassPlaybackDevice>(Instance(), parent, iOffset, iCount, 1,
                                                                      cDeviceClass, iID, iDisplayName, summary, 1000)
                                  .Get());
    };
    if (channels >= 1 && channels <= 2) {
        add(0, channels, id, QStringLiteral("WASAPI: %1").arg(name));
    } else if (channels > 2) {
        add(0, channels, id, QStringLiteral("WASAPI: %1 (multichannel)").arg(name));
        // Besides the device with all channels, each full pair gets its own: 6 channels give 1/2,
        // 3/4 and 5/6 at offsets 0, 2 and 4. With 5 channels the last one is reachable only
        // through the multichannel device.
        for (int i = 0; i < channels / 2; ++i)
            add(2 * i, 2, QStringLiteral("%1:%2/%3").arg(id).arg(2 * i + 1).arg(2 * i + 2),
                QStringLiteral("WASAPI: %1 (%2/%3)").arg(name).arg(2 * i + 1).arg(2 * i + 2));
    }
}

TBassWASAPIManager::TEndpoint* TBassWASAPIManager::FindByName(const std::string& iName, bool iIsInput)
{
    // Disabled endpoints are found too, which is how a returning device gets its old entry back.
    // The direction is compared because sinks and sources share one list.
    for (const auto& endpoint : fEndpoints) {
        if (endpoint->IsInput == iIsInput && endpoint->Info.Name == iName)
            return endpoint.get();
    }
    return nullptr;
}

TBassWASAPIManager::TEndpoint* TBassWASAPIManager::FindByIndex(uint32_t iIndex, bool iIsInput)
{
    for (const auto& endpoint : fEndpoints) {
        // A disabled endpoint still holds its last index, so it is skipped; otherwise a removal
        // could hit an entry that is already gone.
        if (endpoint->IsInput == iIsInput && endpoint->IsEnabled && endpoint->Index == iIndex)
            return endpoint.get();
    }
    return nullptr;
}

void TBassWASAPIManager::NotifyLoop()
{
    while (!fNotifyThreadSelf->IsTerminated()) {
        // The whole queue is emptied before waiting again, since one signal may stand for several
        // events.
        for (;;) {
            TEvent event;
            {
                // The lock covers only taking the event out, so the callback can go on queuing
                // while this one is handled.
                std::lock_guard lock(fEventLock);
                if (fEvents.empty())
                    break;
                event = fEvents.front();
                fEvents.pop_front();
            }
            try {
                // An error in one event is logged and the loop goes on with the next; it must not
                // end the thread.
                RunInUpdate([&] { HandleEvent(event); });
            } catch (const Exception& e) {
                if (ISystemLog* log = Instance()->GetSystemLog())
                    log->Log(lcError, QStringLiteral("WASAPI: %1").arg(e.Message()));
            }
            // Counted after handling, and also when the event was dropped or raised an Exception,
            // so the count tells how many events are done with.
            RunInUpdate([&] { ++fHandledEvents; });
        }
        if (fListServer->ConnectionLost())
            ReconnectListServer();
        // While the server is away, it is looked for often: its outputs
        // reopen as soon as it answers again.
        fNotifyThreadSelf->WaitForEvent(fListServer->ConnectionLost() ? cServerLookMs : 1000);
    }
}

void TBassWASAPIManager::HandleEvent(const TEvent& iEvent)
{
    // The direction picks the right server query and endpoint kind; the server-changed case does
    // not use it.
    const bool input = iEvent.Kind == alpeSourceNew || iEvent.Kind == alpeSourceRemoved;
    switch (iEvent.Kind) {
    case alpeSinkNew:
    case alpeSourceNew: {
        TAlPulseDeviceInfo info;
        // An endpoint the server no longer describes: the message is dropped.
        if (!(input ? fListServer->SourceByIndex(iEvent.Index, info) : fListServer->SinkByIndex(iEvent.Index, info)))
            return;
        // A known name means a device coming back, or a repeated message; for an endpoint still
        // enabled, only the index is refreshed and nothing is reopened.
        TEndpoint* endpoint = FindByName(info.Name, input);
        const bool isNew = endpoint == nullptr;
        if (isNew)
            endpoint = &AddEndpoint(info, input);
        DebugLog(QStringLiteral("WASAPI: Device %1 (%2) connected")
                     .arg(endpoint->Number)
                     .arg(FromStd(endpoint->Info.Description)));
        endpoint->Index = info.Index;
        const bool wasDisabled = !endpoint->IsEnabled;
        endpoint->IsEnabled = true;
        CreateDevices(*endpoint);
        // A new endpoint has just been made with its device, so only one that had been disabled is
        // told to reopen.
        if (wasDisabled && !isNew) {
            if (endpoint->Playback)
                endpoint->Playback->DeviceEnabled();
            if (endpoint->Record)
                endpoint->Record->DeviceEnabled();
        }
        break;
    }
    case alpeSinkRemoved:
    case alpeSourceRemoved: {
        // A removal is matched by index, since the event carries no name and the server can no
        // longer be asked about the device. No enabled match means there is nothing to do.
        TEndpoint* endpoint = FindByIndex(iEvent.Index, input);
        if (!endpoint)
            return;
        DebugLog(QStringLiteral("WASAPI: Device %1 (%2) disconnected")
                     .arg(endpoint->Number)
                     .arg(FromStd(endpoint->Info.Description)));
        // The endpoint stays in the list, disabled, which keeps its number and lets FindByName
        // find it when it returns.
        endpoint->IsEnabled = false;
        // Its logical devices stay listed.
        if (endpoint->Playback)
            endpoint->Playback->DeviceDisabled();
        if (endpoint->Record)
            endpoint->Record->DeviceDisabled();
        break;
    }
    case alpeServerChanged: {
        // Both names are compared with the remembered ones, because the event does not say what
        // has changed. If neither differs, nothing is logged.
        const std::string sink = fListServer->DefaultSinkName();
        const std::string source = fListServer->DefaultSourceName();
        // "WASAPI:default" follows by itself: the server moves its streams.
        if (sink != fDefaultSink)
            if (TEndpoint* endpoint = FindByName(sink, false))
                DebugLog(QStringLiteral("WASAPI: Device %1 (%2) is now the default output device")
                             .arg(endpoint->Number)
                             .arg(FromStd(endpoint->Info.Description)));
        if (source != fDefaultSource)
            if (TEndpoint* endpoint = FindByName(source, true))
                DebugLog(QStringLiteral("WASAPI: Device %1 (%2) is now the default input device")
                             .arg(endpoint->Number)
                             .arg(FromStd(endpoint->Info.Description)));
        // Remembered even when no endpoint carries the name, so the next event is compared with
        // the server's latest state.
        fDefaultSink = sink;
        fDefaultSource = source;
        break;
    }
    }
}

void TBassWASAPIManager::DebugLog(const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->DebugLog(dlcWASAPI, iText);
}

int TBassWASAPIManager::GetHandledEventCount() const
{
    // Read under the lock, as the notify thread does the counting.
    return LockedRead(fHandledEvents);
}

TDriverPlaybackDevice* TBassWASAPIManager::FindPlaybackEndpoint(const QString& iName) const
{
    // The pointer returned is not counted; it stays good as long as the manager keeps its
    // endpoints. The explicit return type is needed because the lambda returns both a pointer and
    // nullptr.
    return RunInRead([&]() -> TDriverPlaybackDevice* {
        for (const auto& endpoint : fEndpoints) {
            if (!endpoint->IsInput && FromStd(endpoint->Info.Name) == iName)
                return endpoint->Playback.Get();
        }
        return nullptr;
    });
}

QString TBassWASAPIManager::GetDefaultOutputName() const
{
    // The text is converted inside the read block, because the notify thread may replace
    // fDefaultSink.
    return RunInRead([&] { return FromStd(fDefaultSink); });
}

TRef<ILevelInfo> TBassWASAPIManager::GetLevelInfo(int iDeviceIndex)
{
    // A negative index raises, while one past the end gives a null result, as does the number of
    // an input endpoint, which has no playback device.
    if (iDeviceIndex < 0)
        RaiseDeviceNotFound();
    TRef<TDriverPlaybackDevice> playback;
    RunInRead([&] {
        // Endpoints are numbered in order of appearance and never removed:
        // the number is the position.
        if (size_t(iDeviceIndex) < fEndpoints.size())
            playback = fEndpoints[size_t(iDeviceIndex)]->Playback;
    });
    // The counted reference keeps the device alive, so its level info is fetched after the read
    // block has ended.
    return playback ? playback->GetLevelInfo() : TRef<ILevelInfo>();
}
