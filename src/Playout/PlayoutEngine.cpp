/*
 * Start-up runs in AfterConstruction, which builds the event list, the playback controls and the
 * cartwall and observes them, so that their messages reach DoProcessMessage. A player's start or
 * stop message names its sender by numbers; SendingPlayer turns them back into the player before
 * the list of active players changes. A due event arrives as an object ID and goes through
 * ExecuteEvent, which checks its conditions and hands its actions off. The active players have a
 * lock of their own, because GetActivePlayers reads the list that the messages change.
 */
#include "Playout/PlayoutEngine.h"

#include "Actions/ActionListIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "logging/LoggerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString cMainCategory = QStringLiteral("Kestrova");
const QString cEventFileName = QStringLiteral("events.kve");

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Each option is an on/off value in the section "Engine", named by the option's key; one that is
// not stored counts as off. Without a configuration the set stays empty.
TEngineOptions ReadEngineOptions(IConfiguration* iConfig)
{
    TEngineOptions options;
    if (!iConfig)
        return options;
    const TEnumTable& table = EnumTable(EnumTypeInfo<TEngineOption>());
    // The table sets the range, so an option added to it is read here without further code.
    for (int ordinal = 0; ordinal < table.Count(); ++ordinal) {
        const auto option = static_cast<TEngineOption>(ordinal);
        if (iConfig->ReadOnOff(cMainCategory, QStringLiteral("Engine"), TEnum<TEngineOption>::ToKey(option), false))
            options.Include(option);
    }
    return options;
}

} // namespace

KV_DEFINE_CLASS(TPlayoutEngine, [](TClassInfoBuilder<TPlayoutEngine>& b) {
    b.Implements<IPlayoutEngine>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TPlayoutEngine::TPlayoutEngine(IInstanceData* iInstance, TPlaybackControlConstructor iPlaybackControls,
                               TCartwallControlConstructor iCartwall, bool iEventListLater)
    : TUpdateObject(iInstance)
    , fPlaybackControlConstructor(std::move(iPlaybackControls))
    , fCartwallConstructor(std::move(iCartwall))
    , fEventListLater(iEventListLater)
{
}

TPlayoutEngine::~TPlayoutEngine()
{
    {
        // The list holds references of its own to the players, so it is emptied before the
        // controls that hand them out are let go.
        std::lock_guard lock(fActivePlayersLock);
        fActivePlayers.clear();
    }
    fCartwallControl.Reset();
    fEventList.Reset();
    fPlaybackControls.clear();
}

void TPlayoutEngine::LogStatus(const char* iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcStatus, Translated(iText));
}

void TPlayoutEngine::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    IInstanceData* instance = Instance();
    fOptions = ReadEngineOptions(instance->GetConfig());
    IFactory* factory = instance->GetFactory();
    // Raised before anything is started: the event list comes from the factory, and the steps
    // below use it without asking whether it exists.
    if (!factory)
        throw EAssertionFailed(QStringLiteral("The playout engine needs the instance's factory"));
    fEventList = factory->CreateEventList();
    LogStatus("Starting Engine...");
    // Item logging is optional; a logger that does not offer IItemLogger is passed over.
    if (const TRef<IItemLogger> logger = Query<IItemLogger>(instance->GetLogger()))
        logger->GetLogInterfaces()->SetActive(true);
    // Loading here fills the list before it is observed and enabled. With fEventListLater it is
    // enabled empty, and whoever made the engine calls LoadEventList afterwards.
    if (!fEventListLater)
        LoadEventList();
    // Observing comes before enabling, so an event announced as soon as the list is on already
    // finds the engine listening.
    Observe(fEventList.Get());
    fEventList->SetEnabled(true);
    LogStatus("Initializing Players...");
    CreatePlaybackControls();
    CreateCartwall();
}

void TPlayoutEngine::LoadEventList()
{
    IInstanceData* instance = Instance();
    const QString candidates[] = {
        IncludeTrailingPathDelimiterOrEmpty(instance->GetConfigFolder()) + cEventFileName,
        instance->GetRootFolder() + QStringLiteral("standard0.kve"),
        instance->GetRootFolder() + QStringLiteral("standard.kve"),
    };
    for (const QString& file : candidates) {
        if (!QFileInfo(file).isFile())
            continue;
        // The first file that exists decides, also when it cannot be read.
        fLoadedEventFile = file;
        // A failure is logged and the start goes on. fLoadedEventFile is already set, so it then
        // names the file that was chosen.
        try {
            fEventList->LoadFromFile(file);
        } catch (const Exception& e) {
            if (ISystemLog* log = instance->GetSystemLog())
                log->Log(lcError, Translated("Error loading event list: %1").arg(e.Message()));
        }
        return;
    }
}

void TPlayoutEngine::CreatePlaybackControls()
{
    IInstanceData* instance = Instance();
    IConfiguration* config = instance->GetConfig();
    const int configured =
        config ? config->ReadInteger(cMainCategory, QStringLiteral("General"), QStringLiteral("PlaylistCount"), 1) : 1;
    // A stored -2 gives 0 and a value that is too large gives cMaxPlaylistCount. With 0 the loop
    // makes nothing and the engine runs without playlists.
    const int count = std::clamp(configured, 0, cMaxPlaylistCount);
    if (!fPlaybackControlConstructor)
        return;
    for (int index = 0; index < count; ++index) {
        TRef<IPlaybackControl> control = fPlaybackControlConstructor(instance, index);
        if (!control)
            continue;
        fPlaybackControls.push_back(control);
        Observe(control.Get());
        // The end is found by asking: GetPlayer is empty for the first index without a player.
        // With two players, 0 and 1 are observed and 2 ends the loop.
        for (int player = 0;; ++player) {
            const TRef<IPlaylistPlayerControl> playerControl = control->GetPlayer(player);
            if (!playerControl)
                break;
            Observe(playerControl.Get());
        }
    }
}

void TPlayoutEngine::CreateCartwall()
{
    IInstanceData* instance = Instance();
    IConfiguration* config = instance->GetConfig();
    // On unless switched off: a missing configuration or a missing value counts as enabled.
    const bool enabled =
        !config || config->ReadOnOff(cMainCategory, QStringLiteral("Cartwall"), QStringLiteral("Enabled"), true);
    // Without a cartwall in the program the engine runs without one.
    if (!fCartwallConstructor || !enabled)
        return;
    LogStatus("Initializing Cartwall...");
    fCartwallControl = fCartwallConstructor(instance);
    Observe(fCartwallControl.Get());
}

void TPlayoutEngine::Observe(IInterface* iObject)
{
    TMessageQueue* queue = MessageQueue();
    // An object that does not offer IObservable is skipped silently, so callers need not check
    // what they pass.
    if (const TRef<IObservable> observable = Query<IObservable>(iObject); queue && observable)
        queue->BeginObserve(observable.Get());
}

TRef<IEventList> TPlayoutEngine::GetEventList() const
{
    return fEventList;
}

void TPlayoutEngine::SaveEventList()
{
    IInstanceData* instance = Instance();
    try {
        // This is the first place LoadEventList looks, also when the list came from a standard
        // file. After such a save the next start finds this copy first and no longer reads the
        // standard file.
        fEventList->SaveToFile(IncludeTrailingPathDelimiterOrEmpty(instance->GetConfigFolder()) + cEventFileName);
    } catch (const Exception& e) {
        if (ISystemLog* log = instance->GetSystemLog())
            log->Log(lcError, Translated("Error saving event list: %1").arg(e.Message()));
    }
}

int TPlayoutEngine::GetPlaybackControlCount() const
{
    return static_cast<int>(fPlaybackControls.size());
}

TRef<IPlaybackControl> TPlayoutEngine::GetPlaybackControl(int iIndex) const
{
    // Checked before the cast below, which would turn -1 into a huge index. With two controls, 0
    // and 1 pass while -1 and 2 raise.
    if (iIndex < 0 || iIndex >= GetPlaybackControlCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    return fPlaybackControls[static_cast<size_t>(iIndex)];
}

TRef<ICartwallControl> TPlayoutEngine::GetCartwallControl() const
{
    return fCartwallControl;
}

QList<TRef<IPlayerControl>> TPlayoutEngine::GetActivePlayers() const
{
    // The copy is made under the lock, so a caller can walk it while players start and stop.
    std::lock_guard lock(fActivePlayersLock);
    return fActivePlayers;
}

void TPlayoutEngine::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_PLAYERCONTROL_START:
        PlayerStarted(iMessage);
        break;
    case MSG_PLAYERCONTROL_STOP:
        PlayerStopped(iMessage);
        break;
    case MSG_EVENTLIST_EVENT:
        // The data holds the event's object ID and then the forced flag; a missing flag reads as
        // false, so the event's mode is checked.
        if (fEventList)
            ExecuteEvent(iMessage.Data.value(0).toLongLong(), iMessage.Data.value(1).toBool());
        break;
    default:
        break;
    }
}

TRef<IPlayerControl> TPlayoutEngine::SendingPlayer(const TMessageRec& iMessage) const
{
    // The data is player type, playlist and player, both numbers 0-based: ptOrdinaryPlayer, 1, 0
    // is the first player of the second playlist. Other player types are refused, since the lookup
    // below knows only the playlists' players.
    if (iMessage.Data.size() < 3 || iMessage.Data.value(0).toInt() != ptOrdinaryPlayer)
        throw EMessage(QStringLiteral("Invalid sender"));
    const int playlist = iMessage.Data.value(1).toInt();
    const int player = iMessage.Data.value(2).toInt();
    if (playlist < 0 || playlist >= GetPlaybackControlCount())
        throw EMessage(QStringLiteral("Invalid sender"));
    TRef<IPlayerControl> result = fPlaybackControls[static_cast<size_t>(playlist)]->GetPlayer(player);
    if (!result)
        throw EMessage(QStringLiteral("Invalid sender"));
    return result;
}

void TPlayoutEngine::PlayerStarted(const TMessageRec& iMessage)
{
    // Resolved before locking, so the lock is not held during the call into the playback control,
    // and an invalid sender raises with the list unchanged.
    const TRef<IPlayerControl> player = SendingPlayer(iMessage);
    std::lock_guard lock(fActivePlayersLock);
    // Removing first keeps a player in the list once, even when it starts again without a stop: if
    // the second of two players starts, it moves to the front.
    fActivePlayers.removeAll(player);
    fActivePlayers.prepend(player);
}

void TPlayoutEngine::PlayerStopped(const TMessageRec& iMessage)
{
    const TRef<IPlayerControl> player = SendingPlayer(iMessage);
    std::lock_guard lock(fActivePlayersLock);
    fActivePlayers.removeAll(player);
}

bool TPlayoutEngine::ModeConditionHolds(const IEventListItem& iEvent, bool iForced) const
{
    const int playlist = iEvent.GetPlaylist();
    // A playlist out of range, such as -1, has no automation state to compare with, so the event
    // passes as a forced one does.
    if (iForced || playlist < 0 || playlist >= GetPlaybackControlCount())
        return true;
    const bool automation = fPlaybackControls[static_cast<size_t>(playlist)]->GetAutomation();
    // Only the flag of the current mode counts. An event with neither flag set runs on a valid
    // playlist only when forced.
    return (iEvent.GetRunInAutomation() && automation) || (iEvent.GetRunInAssist() && !automation);
}

void TPlayoutEngine::ExecuteEvent(qint64 iObjectID, bool iForced)
{
    // The message carries only an ID, so an event that has left the list by now is dropped
    // quietly.
    const TRef<IEventListItem> event = Query<IEventListItem>(fEventList->FindByID(iObjectID));
    if (!event)
        return;
    IInstanceData* instance = Instance();
    const bool onAir = instance->GetOnAir();
    // iForced has no say here: a forced event that has only RunOnAir set still does not run while
    // the instance is off air.
    const bool onAirHolds = (onAir && event->GetRunOnAir()) || (!onAir && event->GetRunOffAir());
    if (!ModeConditionHolds(*event, iForced) || !onAirHolds)
        return;
    ISystemLog* log = instance->GetSystemLog();
    try {
        // GetNoLogging silences this announcement only; an error below is logged regardless.
        if (!event->GetNoLogging() && log)
            log->Log(lcInfo, Translated("Executing event %1").arg(event->GetDescription()));
        // Does not wait for the actions, so the catch covers preparing and starting them, not what
        // they raise later on their own threads.
        event->GetActions()->ExecuteAsync(event->GetPlaylist(), 0);
    } catch (const Exception& e) {
        if (log)
            log->Log(lcError, e.Message());
        if (instance->GetOptions().Contains(goDebugMode))
            SaveBugReport(instance, false);
    }
}
