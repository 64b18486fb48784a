/*
 * Takes a list of monitored streams from configuration to the choice of which ones are audible.
 * Initialize sets up the playback node, the stream configuration and the two action lists, and
 * activates the streams last. From then on the module reacts to messages of the list:
 * DoProcessMessage passes state changes to the log and the list's other messages to UpdateOnAir,
 * which starts and stops streams and runs an action list when availability begins or ends.
 * Finalize takes this down again. fObserving keeps BeginObserve and EndObserve paired across
 * construction, Initialize, Finalize and destruction.
 */
#include "modules/StreamMonitor/StreamMonitorModule.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/StreamMonitor/MonitoredStream.h"
#include "modules/StreamMonitor/StreamMonitorEnumerationTables.h"
#include "modules/StreamMonitor/StreamMonitorRESTPlugin.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <limits>

KV_DEFINE_CLASS(TStreamMonitorModule, [](TClassInfoBuilder<TStreamMonitorModule>& b) {
    b.Implements<IStreamMonitorModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamMonitor")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stream Monitor")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ProvidesClassAttribute(ClassOf<TMonitoredStream>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TStreamMonitorRESTPlugin>(), 0));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The two names have the same text but separate uses: the first is the configuration category, the
// second the playback node the streams open on. The node name is also the prefix by which Finalize
// deletes nodes.
const QString cCategory = QStringLiteral("StreamMonitor");
const QString cRoutingNode = QStringLiteral("StreamMonitor");

} // namespace

TStreamMonitorModule::TStreamMonitorModule(IInstanceData* iInstance) : TModule(iInstance)
{
    fStreams = MakeInstanceObject<TMonitoredStreamList>(iInstance, true);
}

TStreamMonitorModule::~TStreamMonitorModule() = default;

void TStreamMonitorModule::AfterConstruction()
{
    TModule::AfterConstruction();
    MessageQueue()->BeginObserve(fStreams.Get());
    // Initialize tests this flag, so the first Initialize does not observe the list a second time;
    // one that follows a Finalize does.
    fObserving = true;
}

// Covers a module destroyed without Finalize. After a Finalize the flag is already false and
// EndObserve is not called again.
void TStreamMonitorModule::BeforeDestroy()
{
    if (fObserving && MessageQueue())
        MessageQueue()->EndObserve(fStreams.Get());
    fObserving = false;
    fStreams->SetActive(false);
    TModule::BeforeDestroy();
}

// For smalOnAir the key is "OnAir", which gives StreamMonitorOnAirActions.kva. The key depends on
// the prefix "smal", which Initialize registers before it builds the names.
QString TStreamMonitorModule::ActionListFileName(IInstanceData* iInstance, TStreamMonitorActionList iType)
{
    return iInstance->GetConfigFolder() + QStringLiteral("/StreamMonitor") + TEnum<TStreamMonitorActionList>::ToKey(iType)
           + QStringLiteral("Actions.kva");
}

void TStreamMonitorModule::Initialize()
{
    TModule::Initialize();
    RegisterStreamMonitorEnumerationTables();
    // Finalize stopped observing the streams.
    if (!fObserving) {
        MessageQueue()->BeginObserve(fStreams.Get());
        fObserving = true;
    }
    // The node has to be there before the streams are activated below, because they open on it.
    // Without an audio engine this step is skipped and the rest of Initialize still runs.
    if (IModuleList* modules = Instance()->GetModules())
        if (const TRef<IBassAudioModule> engine = modules->Find<IBassAudioModule>(false))
            if (const TRef<IPlaybackAudioRouting> playback = engine->GetPlaybackRouting())
                playback->AddPlaybackNode(cRoutingNode, QStringLiteral("Default"), QString(),
                                          Tr("Stream Monitor") + u'\\' + Tr("Playback"), 9, ncOther, {});
    if (IConfiguration* config = Instance()->GetConfig())
        fStreams->SetConfig(config->ReadMultiSectionValues(cCategory, fStreams->GetSectionPrefix()).Get());
    // A list whose file does not exist stays empty, so both slots are filled either way.
    for (const TStreamMonitorActionList type : {smalOnAir, smalOffAir}) {
        TRef<IActionList> list = Instance()->GetFactory()->CreateActionList();
        const QString fileName = ActionListFileName(Instance(), type);
        if (QFileInfo::exists(fileName)) {
            try {
                list->LoadFromFile(fileName);
            } catch (const Exception& e) {
                // Loading may have failed halfway, so a new empty list replaces the partly filled
                // one. The failure is logged and does not stop Initialize.
                list = Instance()->GetFactory()->CreateActionList();
                if (ISystemLog* log = Instance()->GetSystemLog())
                    log->Log(lcWarning, Tr("Error loading %1: %2").arg(fileName, e.Message()));
            }
        }
        // The file is read outside the lock; only the finished list is stored under it, where
        // GetActionList reads it.
        RunInUpdate([&] { fActionLists[size_t(type)] = list; });
    }
    // In other run modes the streams are configured and can be listed, but this method does not
    // activate them.
    if (Instance()->GetRunMode() == rmPlayout)
        fStreams->SetActive(true);
}

void TStreamMonitorModule::Finalize()
{
    if (IModuleList* modules = Instance()->GetModules())
        if (const TRef<IBassAudioModule> engine = modules->Find<IBassAudioModule>(false))
            if (const TRef<IPlaybackAudioRouting> playback = engine->GetPlaybackRouting())
                playback->DeleteNodesByPrefix(cRoutingNode);
    TModule::Finalize();
    // With the slots empty UpdateOnAir finds no list to run, so switching the streams off below
    // does not set off the off-air actions.
    RunInUpdate([&] {
        for (TRef<IActionList>& list : fActionLists)
            list = nullptr;
    });
    if (fObserving)
        MessageQueue()->EndObserve(fStreams.Get());
    fObserving = false;
    fStreams->SetActive(false);
}

TRef<IMonitoredStreamList> TStreamMonitorModule::GetStreams() const
{
    // Read without the lock: the pointer is set in the constructor and not replaced later.
    return fStreams;
}

TRef<IActionList> TStreamMonitorModule::GetActionList(TStreamMonitorActionList iType) const
{
    return RunInRead([&] { return fActionLists[size_t(iType)]; });
}

void TStreamMonitorModule::DoProcessMessage(const TMessageRec& iMessage)
{
    TModule::DoProcessMessage(iMessage);
    if (iMessage.Sender != fStreams->GetObjectID())
        return;
    // The state change message only feeds the log. The on-air choice is made on the list's other
    // messages.
    if (iMessage.MessageType == MSG_MONITOREDSTREAMS_STREAMSTATECHANGE) {
        LogStateChange(iMessage);
        return;
    }
    UpdateOnAir();
}

void TStreamMonitorModule::LogStateChange(const TMessageRec& iMessage) const
{
    // Entries 1 to 4 are read below: old state, new state, URL and description. A shorter message
    // is ignored.
    if (iMessage.Data.size() < 5)
        return;
    const auto old = static_cast<TMonitoredStreamState>(iMessage.Data[1].toInt());
    const auto now = static_cast<TMonitoredStreamState>(iMessage.Data[2].toInt());
    // Switching a stream off, and its first step from disabled to offline, are not logged. A
    // change from available to offline is, as is one from offline to available.
    if (now == mssDisabled || (old == mssDisabled && now == mssOffline))
        return;
    const QString url = RedactURL(iMessage.Data[3].toString());
    const QString description = iMessage.Data[4].toString();
    const QString name = description.isEmpty() ? url : QStringLiteral("%1 (%2)").arg(description, url);
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcInfo, Tr("Stream Monitor: Stream %1 is now %2").arg(name, TEnum<TMonitoredStreamState>::ToCaption(now)));
}

// Works in two passes, because the lowest priority value is known only once all streams have been
// seen. With available streams of priority 1, 1 and 2, the first two are started and the third is
// stopped. Disabled and offline streams take no part, so an unreachable stream of priority 0 does
// not hold back the others.
void TStreamMonitorModule::UpdateOnAir()
{
    bool anyAvailable = false;
    try {
        {
            // Held over both passes, so that other threads cannot change the list between finding
            // the lowest value and applying it.
            const TReadScope<TMonitoredStreamList> read(*fStreams);
            qint32 lowest = std::numeric_limits<qint32>::max();
            const int count = fStreams->GetCount();
            QList<TRef<IMonitoredStream>> candidates;
            for (int index = 0; index < count; ++index) {
                const TRef<IMonitoredStream> stream = fStreams->GetItem(index);
                const TMonitoredStreamState state = stream->GetState();
                if (state != mssAvailable && state != mssOnAir)
                    continue;
                anyAvailable = true;
                lowest = qMin(lowest, stream->GetPriority());
                candidates.append(stream);
            }
            for (const TRef<IMonitoredStream>& stream : candidates) {
                if (stream->GetPriority() == lowest)
                    stream->Start();
                else
                    stream->Stop();
            }
        }
    } catch (const Exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("Stream Monitor: %1").arg(e.Message()));
    }
    TRef<IActionList> run;
    // fOnAir changes only when the first stream becomes available or the last one is lost. Losing
    // one of two available streams therefore runs no list. The list is picked under the lock but
    // started after it is released.
    RunInUpdate([&] {
        if (anyAvailable == fOnAir)
            return;
        fOnAir = anyAvailable;
        run = fActionLists[size_t(fOnAir ? smalOnAir : smalOffAir)];
    });
    if (run)
        run->ExecuteAsync(0, 0.0);
}
