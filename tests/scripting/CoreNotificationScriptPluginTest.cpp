/*
 * Runs a notification script against the playout, cartwall, item, PFL, timer and system messages
 * and checks which procedures are called and with what arguments. Each script procedure writes its
 * name and arguments as one line, so a delivered message can be judged by the text it leaves
 * behind. Ordinary messages are handed straight to the script, while timer messages first land in
 * a queue owned by the fixture and are then delivered by the test. That detour lets the tests
 * inspect, delay or order the timer messages themselves.
 */
#include "scripting/CoreNotificationScriptPlugin.h"

#include "Cartwall/CartwallItems.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Playout/PlayerControlIntf.h"
#include "scripting/KestrovaNotificationScript.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Every event procedure writes its name and arguments, one line each.
const char* const cEventScript = R"(
function B(x: boolean): string; begin if x then Result := 'T' else Result := 'F'; end;
function F(x: double): string; begin Result := FloatToStr(x); end;
procedure OnOnAir; begin WriteLn('OnOnAir'); end;
procedure OnOffAir; begin WriteLn('OnOffAir'); end;
procedure OnAutomationOn(PlaylistIndex: Integer); begin WriteLn('OnAutomationOn ', PlaylistIndex); end;
procedure OnAutomationOff(PlaylistIndex: Integer); begin WriteLn('OnAutomationOff ', PlaylistIndex); end;
procedure OnPlayerStart(PlaylistIndex: Integer; PlayerIndex: Integer; Item: IPlaylistItem);
begin WriteLn('OnPlayerStart ', PlaylistIndex, ' ', PlayerIndex, ' ', B(Item <> nil)); end;
procedure OnPlayerStop(PlaylistIndex: Integer; PlayerIndex: Integer; Duration: TTimeValue; Item: IPlaylistItem);
begin WriteLn('OnPlayerStop ', PlaylistIndex, ' ', PlayerIndex, ' ', F(Duration), ' ', B(Item <> nil)); end;
procedure OnPlayerEOFWarning(PlaylistIndex: Integer; PlayerIndex: Integer);
begin WriteLn('OnPlayerEOFWarning ', PlaylistIndex, ' ', PlayerIndex); end;
procedure OnPlayerStateChange(PlaylistIndex: Integer; PlayerIndex: Integer; OldState: TPlayerState; NewState: TPlayerState; Item: IPlaylistItem);
begin WriteLn('OnPlayerStateChange ', PlaylistIndex, ' ', PlayerIndex, ' ', Ord(OldState), ' ', Ord(NewState), ' ', B(Item <> nil)); end;
procedure OnPlayerPFLOn(PlaylistIndex: Integer; PlayerIndex: Integer; PFLCount: Integer);
begin WriteLn('OnPlayerPFLOn ', PlaylistIndex, ' ', PlayerIndex, ' ', PFLCount); end;
procedure OnPlayerPFLOff(PlaylistIndex: Integer; PlayerIndex: Integer; PFLCount: Integer);
begin WriteLn('OnPlayerPFLOff ', PlaylistIndex, ' ', PlayerIndex, ' ', PFLCount); end;
procedure OnPlaylistChange(PlaylistIndex: Integer); begin WriteLn('OnPlaylistChange ', PlaylistIndex); end;
procedure OnCartwallPlayerStart(PlayerIndex: Integer; Item: IAudioCartwallItem; PlaylistItem: IPlaylistItem);
begin WriteLn('OnCartwallPlayerStart ', PlayerIndex, ' ', B(Item <> nil), ' ', B(PlaylistItem <> nil)); end;
procedure OnCartwallPlayerStop(PlayerIndex: Integer; Item: IAudioCartwallItem; PlaylistItem: IPlaylistItem; Duration: TTimeValue);
begin WriteLn('OnCartwallPlayerStop ', PlayerIndex, ' ', B(Item <> nil), ' ', B(PlaylistItem <> nil), ' ', F(Duration)); end;
procedure OnCartwallPlayerEOFWarning(PlayerIndex: Integer; Item: IAudioCartwallItem; PlaylistItem: IPlaylistItem);
begin WriteLn('OnCartwallPlayerEOFWarning ', PlayerIndex, ' ', B(Item <> nil), ' ', B(PlaylistItem <> nil)); end;
procedure OnCartwallOnAirModeChange(OldMode: TCartwallOnAirMode; NewMode: TCartwallOnAirMode);
begin WriteLn('OnCartwallOnAirModeChange ', Ord(OldMode), ' ', Ord(NewMode)); end;
procedure OnCartwallPlayerStateChange(PlayerIndex: Integer; OldState, NewState: TPlayerState; Item: IAudioCartwallItem; PlaylistItem: IPlaylistItem; OnAirMode: TCartwallOnAirMode);
begin WriteLn('OnCartwallPlayerStateChange ', PlayerIndex, ' ', Ord(OldState), ' ', Ord(NewState), ' ', B(Item <> nil), ' ', B(PlaylistItem <> nil), ' ', Ord(OnAirMode)); end;
procedure OnCartwallPlayerStateChangeEx(PlayerIndex: Integer; OldState, NewState: TPlayerState; Item: IAudioCartwallItem; PlaylistItem: IPlaylistItem; OnAirMode: TCartwallOnAirMode; Selected: Boolean);
begin WriteLn('OnCartwallPlayerStateChangeEx ', PlayerIndex, ' ', Ord(OldState), ' ', Ord(NewState), ' ', B(Selected)); end;
procedure OnCartwallActivePageChange(OldPage: ICartwallPageControl; NewPage: ICartwallPageControl);
begin WriteLn('OnCartwallActivePageChange ', B(OldPage <> nil), ' ', B(NewPage <> nil)); end;
procedure OnItemStart(Item: IPlaylistItem; Region: Byte; OnAir: Boolean; UniqueID: string);
begin WriteLn('OnItemStart ', B(Item <> nil), ' ', Region, ' ', B(OnAir), ' ', UniqueID); end;
procedure OnItemStop(Item: IPlaylistItem; Region: Byte; OnAir: Boolean; UniqueID: string; Duration: TTimeValue);
begin WriteLn('OnItemStop ', B(Item <> nil), ' ', Region, ' ', B(OnAir), ' ', UniqueID, ' ', F(Duration)); end;
procedure OnItemCueMarker(Item: IPlaylistItem; MarkerType: TCuePositionType);
begin WriteLn('OnItemCueMarker ', B(Item <> nil), ' ', Ord(MarkerType)); end;
procedure OnItemMetadata(Item: IPlaylistItem; Metadata: string); begin WriteLn('OnItemMetadata ', B(Item <> nil), ' ', Metadata); end;
procedure OnPFLOn(Item: IPlaylistItem; PFLCount: Integer); begin WriteLn('OnPFLOn ', B(Item <> nil), ' ', PFLCount); end;
procedure OnPFLOff(Item: IPlaylistItem; PFLCount: Integer); begin WriteLn('OnPFLOff ', B(Item <> nil), ' ', PFLCount); end;
procedure OnExtPFLOn(Item: IPlaylistItem; ExtPFLCount: Integer); begin WriteLn('OnExtPFLOn ', B(Item <> nil), ' ', ExtPFLCount); end;
procedure OnExtPFLOff(Item: IPlaylistItem; ExtPFLCount: Integer); begin WriteLn('OnExtPFLOff ', B(Item <> nil), ' ', ExtPFLCount); end;
procedure OnPlaylistEmpty(PlaylistIndex: Integer); begin WriteLn('OnPlaylistEmpty ', PlaylistIndex); end;
procedure OnExecuteCommand(Command: string); begin WriteLn('OnExecuteCommand ', Command); end;
procedure OnTimerEx(ID: string); begin WriteLn('OnTimerEx ', ID); end;
procedure OnTimer; begin WriteLn('OnTimer'); end;
procedure OnRuntimeDataChange(Key: string; Value: string); begin WriteLn('OnRuntimeDataChange ', Key, ' ', Value); end;
procedure OnSerialData(Port: string; Data: AnsiString); begin WriteLn('OnSerialData ', Port, ' ', Data); end;
procedure OnSystemLog(Category: TLogCategory; Message: string); begin WriteLn('OnSystemLog ', Ord(Category), ' ', Message); end;
procedure OnAfterEditPlaylistItem(Item: IPlaylistItem); begin WriteLn('OnAfterEditPlaylistItem ', B(Item <> nil)); end;
procedure StartTimers; begin EnableTimerEx('t1', 0); EnableTimer(0); end;
)";

// Owns the script, the queue its timers post to, and the two buffers the tests read: fOutput for
// script text and fPosted for queued messages. Nothing in fPosted reaches the script until a test
// passes it to Deliver.
class CoreNotificationScriptPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        fHandle = fInstance.Dispatcher().CreateQueue(
            [this](const TMessageRec& iMessage) {
                // The same lock is taken in Posted, so a message can arrive from another thread
                // while the test is polling.
                const std::lock_guard lock(fLock);
                fPosted.append(iMessage);
            },
            false);
        // The script is given the queue's handle, so the queue has to be created first.
        fScript = std::make_unique<TKestrovaNotificationScript>(&fInstance, fHandle);
        fScript->SetOutput([this](const QString& iText) { fOutput += iText; });
    }
    void TearDown() override
    {
        // Teardown reverses SetUp: the script goes while its queue still exists, and the queue
        // goes before the shared dispatchers are finalized.
        fScript.reset();
        fInstance.Dispatcher().DeleteQueue(fHandle);
        FinalizeSharedMessageDispatchers();
    }

    // The lines the script wrote for the message.
    QStringList Deliver(const TMessageRec& iMessage)
    {
        // Leaves just the lines caused by this message, since the output callback only ever
        // appends.
        fOutput.clear();
        fScript->ProcessMessage(iMessage);
        // WriteLn ends each line with a newline, which would otherwise add an empty last entry. A
        // message that calls nothing gives an empty list.
        return fOutput.split(u'\n', Qt::SkipEmptyParts);
    }
    // The timer messages posted so far, once at least iCount are there.
    QList<TMessageRec> Posted(qsizetype iCount)
    {
        // Polls for up to 15 seconds. On a timeout the messages that did arrive are returned,
        // possibly fewer than iCount, so callers assert the size before they index the list.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 15000) {
            {
                const std::lock_guard lock(fLock);
                if (fPosted.size() >= iCount)
                    return std::exchange(fPosted, {});
            }
            // The sleep is outside the locked block, which gives the queue callback a chance to
            // append.
            QThread::msleep(5);
        }
        const std::lock_guard lock(fLock);
        return std::exchange(fPosted, {});
    }

    TFakeInstanceData fInstance;
    TMessageHandle fHandle = 0;
    std::unique_ptr<TKestrovaNotificationScript> fScript;
    QString fOutput;
    std::mutex fLock;
    QList<TMessageRec> fPosted;
};

// Stores every object under the one type TRef<IInterface>, whatever its class. A null pointer
// becomes a variant holding a null reference, not an invalid variant, as the active page row
// needs.
QVariant Intf(IInterface* iObject)
{
    return QVariant::fromValue(TRef<IInterface>(iObject));
}

} // namespace

TEST_F(CoreNotificationScriptPluginTest, EveryEventCallsItsProcedureWithTheMessagesValues)
{
    fScript->SetText(QString::fromLatin1(cEventScript));
    ASSERT_NO_THROW(fScript->Compile());
    // The loop below accounts for 32 of these names and the timers for the other two.
    EXPECT_EQ(TCoreNotificationScriptPlugin::EventNames().size(), 34);

    const TRef<IPlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    // The cart is built around the item. That is why the cart player rows, which send only the
    // cart, still expect T for the playlist item.
    const TRef<TAudioCartwallItem> cart = MakeInstanceObject<TAudioCartwallItem>(&fInstance, item);
    // The start, stop and EOF warning rows carry no player index, so the 5 they expect comes from
    // here.
    cart->SetIndex(5);
    const TRef<TFakePlaybackControl> control = MakeRef<TFakePlaybackControl>();
    // This ID ties the playlist change rows to the control: sender 4711 is found in the engine,
    // sender 99 is not.
    control->SetObjectID(4711);
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    // The control with the ID is second in the engine, at index 1, which is the playlist index
    // expected from OnPlaylistChange. The unnamed control before it keeps that index from being 0.
    modules->Add(MakeInstanceObject<TFakePlayoutModule>(
                     &fInstance, MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{
                                     MakeRef<TFakePlaybackControl>(), TRef<IPlaybackControl>(control.Get())}))
                     .Get());
    fInstance.SetModules(modules.Get());
    // Two increments make the count 2. The player PFL rows carry no count, so the last 2 in
    // "OnPlayerPFLOn 1 2 2" is read from the instance, whereas the PFL source rows bring their own
    // count in the message.
    fInstance.IncPFLCount();
    fInstance.IncPFLCount();
    TSystemLogEntry logEntry;
    // The log row has empty Data and passes this entry through ExtData instead. The script prints
    // the level as its ordinal, hence "OnSystemLog 1 disk full".
    logEntry.LogLevel = lcError;
    logEntry.LogMessage = QStringLiteral("disk full");
    // Player control messages start with the player type, which is not passed to the script. It
    // decides whether a procedure is called at all.
    const int ordinary = int(ptOrdinaryPlayer);

    // Sender and ExtData come last and have defaults, so that most rows can leave them out.
    struct TCase
    {
        TMessageType Type;
        TVariantArray Data;
        QStringList Expected;
        TObjectID Sender = 0;
        TRef<IInterface> ExtData = {};
    };
    // Data follows the message's layout, and Expected shows what remains of it. For example, the
    // stop row {ordinary, 1, 2, 12.5, item} drops the type and prints "OnPlayerStop 1 2 12.5 T".
    // One message can call two procedures: the cartwall state change prints the on-air mode 2
    // through the first and the selected flag T through the Ex variant. An empty Expected means
    // that no procedure may run.
    const TCase cases[] = {
        {MSG_INSTANCE_ONAIRCHANGE, {true, QStringLiteral("studio")}, {"OnOnAir"}},
        {MSG_INSTANCE_ONAIRCHANGE, {false, QStringLiteral("studio")}, {"OnOffAir"}},
        {MSG_PLAYBACKCONTROL_AUTOMATIONON, {2}, {"OnAutomationOn 2"}},
        {MSG_PLAYBACKCONTROL_AUTOMATIONOFF, {3}, {"OnAutomationOff 3"}},
        {MSG_PLAYERCONTROL_START, {ordinary, 1, 2, Intf(item.Get())}, {"OnPlayerStart 1 2 T"}},
        {MSG_PLAYERCONTROL_STOP, {ordinary, 1, 2, 12.5, Intf(item.Get())}, {"OnPlayerStop 1 2 12.5 T"}},
        {MSG_PLAYERCONTROL_EOFWARNING, {ordinary, 1, 2}, {"OnPlayerEOFWarning 1 2"}},
        {MSG_PLAYERCONTROL_STATECHANGE, {ordinary, 1, 2, 3, 4, Intf(item.Get())}, {"OnPlayerStateChange 1 2 3 4 T"}},
        {MSG_PLAYERCONTROL_PFLON, {ordinary, 1, 2}, {"OnPlayerPFLOn 1 2 2"}},
        {MSG_PLAYERCONTROL_PFLOFF, {ordinary, 1, 2}, {"OnPlayerPFLOff 1 2 2"}},
        // A PFL player's messages call nothing.
        {MSG_PLAYERCONTROL_START, {int(ptPFLPlayer), 1, 2, Intf(item.Get())}, {}},
        {MSG_PLAYERCONTROL_STOP, {int(ptErrorCheck), 1, 2, 1.0, Intf(item.Get())}, {}},
        {MSG_PLAYLIST_CHANGE, {1}, {"OnPlaylistChange 1"}, 4711},
        // Not from a playback control of the engine, or not a content change.
        {MSG_PLAYLIST_CHANGE, {1}, {}, 99},
        {MSG_PLAYLIST_CHANGE, {2}, {}, 4711},
        {MSG_CARTPLAYERCONTROL_START, {Intf(cart.Get())}, {"OnCartwallPlayerStart 5 T T"}},
        {MSG_CARTPLAYERCONTROL_STOP, {Intf(cart.Get()), 3.5}, {"OnCartwallPlayerStop 5 T T 3.5"}},
        {MSG_CARTPLAYERCONTROL_EOFWARNING, {Intf(cart.Get())}, {"OnCartwallPlayerEOFWarning 5 T T"}},
        {MSG_CARTWALLCONTROL_ONAIRMODECHANGE, {0, 1}, {"OnCartwallOnAirModeChange 0 1"}},
        {MSG_CARTWALLCONTROL_PLAYERSTATECHANGE,
         {4, 1, 3, Intf(cart.Get()), Intf(item.Get()), 2, true},
         {"OnCartwallPlayerStateChange 4 1 3 T T 2", "OnCartwallPlayerStateChangeEx 4 1 3 T"}},
        {MSG_CARTWALLCONTROL_ACTIVEPAGECHANGE, {Intf(nullptr), Intf(nullptr)}, {"OnCartwallActivePageChange F F"}},
        {MSG_ITEM_START, {Intf(item.Get()), 2, true, QStringLiteral("uid")}, {"OnItemStart T 2 T uid"}},
        {MSG_ITEM_STOP, {Intf(item.Get()), 2, false, QStringLiteral("uid"), 7.0}, {"OnItemStop T 2 F uid 7"}},
        {MSG_ONAIRSOURCECONTROL_MARKER, {Intf(item.Get()), 5}, {"OnItemCueMarker T 5"}},
        {MSG_ITEM_CURRENTTITLE, {Intf(item.Get()), 0, QStringLiteral("Now playing")}, {"OnItemMetadata T Now playing"}},
        {MSG_PFLSOURCECONTROL_START, {Intf(item.Get()), 1}, {"OnPFLOn T 1"}},
        {MSG_PFLSOURCECONTROL_STOP, {Intf(item.Get()), 0}, {"OnPFLOff T 0"}},
        {MSG_EXTPFLSOURCECONTROL_START, {Intf(item.Get()), 1}, {"OnExtPFLOn T 1"}},
        {MSG_EXTPFLSOURCECONTROL_STOP, {Intf(item.Get()), 0}, {"OnExtPFLOff T 0"}},
        {MSG_PLAYBACKCONTROL_PLAYLISTEMPTY, {1}, {"OnPlaylistEmpty 1"}},
        {MSG_EXECUTE, {QStringLiteral("PLAYER 1-1 START")}, {"OnExecuteCommand PLAYER 1-1 START"}},
        {MSG_RUNTIMEDATA_CHANGE, {QStringLiteral("k"), QStringLiteral("v")}, {"OnRuntimeDataChange k v"}},
        {MSG_COMPORT_DATA, {QStringLiteral("COM1"), QByteArray("ab")}, {"OnSerialData COM1 ab"}},
        {MSG_SYSTEMLOG_LOG, {}, {"OnSystemLog 1 disk full"}, 0, TRef<IInterface>(TDataWrapper<TSystemLogEntry>::Create(logEntry).Get())},
        {MSG_AFTEREDITPLAYLISTITEM, {Intf(item.Get())}, {"OnAfterEditPlaylistItem T"}},
    };
    // Collects the name of each procedure that ran, to be compared with the plug-in's full list at
    // the end.
    QStringList seen;
    for (const TCase& c : cases) {
        // A new record is built for each row, with the row's sender, because the playlist change
        // handling depends on where the message came from.
        const TMessageRec message = TMessageRec::Create(c.Sender, c.Type, c.Data, c.ExtData);
        const QStringList lines = Deliver(message);
        EXPECT_EQ(lines, c.Expected) << "message " << c.Type;
        for (const QString& line : lines)
            seen << line.section(u' ', 0, 0);
    }
    // The timers: their messages go to the owner's queue and come back.
    fScript->FindProcedure(QStringLiteral("StartTimers"))({});
    const QList<TMessageRec> timers = Posted(2);
    ASSERT_EQ(timers.size(), 2);
    // StartTimers enables t1 first, and the test relies on the messages arriving in that order.
    EXPECT_EQ(Deliver(timers.at(0)), QStringList{"OnTimerEx t1"});
    EXPECT_EQ(Deliver(timers.at(1)), QStringList{"OnTimer"});
    // The timer lines were checked outside the loop, so their names have to be added by hand.
    seen << QStringLiteral("OnTimerEx") << QStringLiteral("OnTimer");
    seen.removeDuplicates();
    QStringList names = TCoreNotificationScriptPlugin::EventNames();
    // Both lists are sorted because only their content matters. Equality works in both directions:
    // an event without a row and a row for an unlisted event would each fail here, so a new event
    // needs a new row.
    std::sort(seen.begin(), seen.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(seen, names);
    // Takes the module list out of the fixture's instance before the local references end.
    fInstance.SetModules(nullptr);
}

TEST_F(CoreNotificationScriptPluginTest, ReenablingATimerSilencesTheOldChain)
{
    // Each EnableTimer call posts a message of its own, so one run of Start leaves two chains in
    // the queue. Only the second matches the timer's current state.
    fScript->SetText(QStringLiteral("procedure Start; begin EnableTimer(0); EnableTimer(0); end;\n"
                                    "procedure OnTimer; begin WriteLn('tick'); end;"));
    ASSERT_NO_THROW(fScript->Compile());
    fScript->FindProcedure(QStringLiteral("Start"))({});
    // Both messages are held back until the second call has replaced the timer, which makes the
    // first one stale by the time it is delivered.
    const QList<TMessageRec> chains = Posted(2);
    ASSERT_EQ(chains.size(), 2);
    // The first chain carries the old random value: dropped, and not posted again.
    EXPECT_EQ(Deliver(chains.at(0)), QStringList());
    EXPECT_EQ(Deliver(chains.at(1)), QStringList{"tick"});
    // Delivering the valid message ran OnTimer and posted the next tick. Finding exactly one
    // message confirms that the stale one added nothing.
    const QList<TMessageRec> next = Posted(1);
    ASSERT_EQ(next.size(), 1);
    // Equal data means the repeated message carries the same random value, so the chain stays
    // valid from tick to tick.
    EXPECT_EQ(next.at(0).Data, chains.at(1).Data);
}

TEST_F(CoreNotificationScriptPluginTest, DisablingInsideTheHandlerEndsTheChain)
{
    // The handler writes the ID before it disables the timer, so the first delivery still leaves a
    // line to check.
    fScript->SetText(QStringLiteral("procedure Start; begin EnableTimerEx('x', 0); end;\n"
                                    "procedure OnTimerEx(ID: string); begin WriteLn(ID); DisableTimerEx(ID); end;"));
    ASSERT_NO_THROW(fScript->Compile());
    fScript->FindProcedure(QStringLiteral("Start"))({});
    // A single message is expected even with an interval of 0, because the next one is posted only
    // once this one has been delivered.
    const QList<TMessageRec> first = Posted(1);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(Deliver(first.at(0)), QStringList{"x"});
    // The message is posted once more, and then finds no timer.
    const QList<TMessageRec> again = Posted(1);
    ASSERT_EQ(again.size(), 1);
    // Empty output shows that OnTimerEx was not called again for the disabled ID.
    EXPECT_EQ(Deliver(again.at(0)), QStringList());
}
