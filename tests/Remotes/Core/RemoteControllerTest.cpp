/*
 * Feeds command texts to a TRemoteController and checks the MSG_EXECUTE messages it announces.
 * Texts enter directly through ExecuteCommand and ExecuteCommandWithPolicy, or from test remotes
 * added to the controller, which notify it with MSG_REMOTE_COMMAND. The fixture's queue observes
 * the controller and records the announcements, and the fake system log shows refusals as
 * warnings. Both records grow through a test, so tests with several calls note the size before a
 * call and look only at what follows. Parts after a SLEEP can arrive once the call has returned,
 * so those tests wait for a count before reading.
 */
#include "Remotes/Core/RemoteController.h"

#include "Classes/Config/ConfigObject.h"
#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/MessageTestSupport.h"
#include "Foundation/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A local device: it posts what it "receives" to its observers, the list.
class TTestRemote : public TConfigObject, public virtual IRemote
{
    KV_CLASS(TTestRemote, TConfigObject)

public:
    using TConfigObject::TConfigObject;

    // The controller becomes an observer of the remote through Add, so a remote must be added
    // before it receives anything. The text may hold several commands; splitting it is left to the
    // controller.
    void Receive(const QString& iText) { NotifyObservers(MSG_REMOTE_COMMAND, TVariantArray{iText}, {}); }

protected:
    // Not public, so instances are held through TRef instead of living on the stack.
    // TTestNetworkRemote derives from this class and needs the access.
    ~TTestRemote() override = default;

    // This remote has no policy of its own, and its caption then turns up as the source in the
    // policy its commands carry, as EachRemotesCommandsRunUnderItsPolicy expects.
    QString GetDefaultCaption() const override { return QStringLiteral("Test remote"); }
};

// A remote whose commands come from the network.
class TTestNetworkRemote final : public TTestRemote, public virtual IRemoteCommandPolicy
{
    KV_CLASS(TTestNetworkRemote, TTestRemote)

public:
    using TTestRemote::TTestRemote;

    // The false refuses file, script and RPC commands; the text names the source at the head of
    // the warning about a refusal.
    TCommandPolicy GetCommandPolicy() const override { return {false, QStringLiteral("Network remote")}; }

private:
    ~TTestNetworkRemote() override = default;
};

KV_DEFINE_CLASS(TTestRemote, [](TClassInfoBuilder<TTestRemote>& b) { b.Implements<IRemote>(); })
KV_DEFINE_CLASS(TTestNetworkRemote, [](TClassInfoBuilder<TTestNetworkRemote>& b) {
    b.Implements<IRemoteCommandPolicy>();
})

QStringList Texts(const QList<TMessageRec>& iMessages)
{
    QStringList texts;
    for (const TMessageRec& message : iMessages)
        texts.append(message.Data.value(0).toString());
    return texts;
}

class RemoteControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterActionEnumerationTables();
        InitializeSharedMessageDispatchers();
        ASSERT_TRUE(fRoot.isValid());
        fInstance.SetRootFolder(fRoot.path() + u'/');
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fObserver = fInstance.Dispatcher().CreateQueue(
            [this](const TMessageRec& iMessage) {
                // Other message types are left out, or the counts that the tests wait for would be
                // off.
                if (iMessage.MessageType == MSG_EXECUTE)
                    fAnnounced.Append(iMessage);
            },
            false);
        fController->AddObserver(fObserver);
    }
    // The queue goes first because its handler writes to fAnnounced through this. The controller
    // is detached from the instance before the fixture drops its reference, and the shared
    // dispatchers, set up before the controller, are finalized after it.
    void TearDown() override
    {
        fInstance.Dispatcher().DeleteQueue(fObserver);
        fInstance.SetRemoteController(nullptr);
        fController.Reset();
        FinalizeSharedMessageDispatchers();
    }

    // Returns a copy, so a test can go through it while later commands are still being recorded.
    QList<TMessageRec> Announced() const { return fAnnounced.Items(); }
    // Counts from the start of the test, not from the last call: callers add the number of
    // commands they expect to the size noted before.
    bool WaitForAnnounced(qsizetype iCount) const { return fAnnounced.WaitForCount(iCount); }
    // Only entries of the warning category count, so other log lines do not disturb tests that
    // compare the number of warnings before and after a command.
    QStringList Warnings() const
    {
        QStringList warnings;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
            if (entry.Category == lcWarning)
                warnings.append(entry.Message);
        }
        return warnings;
    }

    // Declared before the instance and the controller, so the folder is removed only after both
    // are gone.
    QTemporaryDir fRoot;
    TFakeInstanceData fInstance;
    TRef<TRemoteController> fController;
    // Records the announced commands on the posting thread.
    TMessageHandle fObserver = 0;
    TRecorder<TMessageRec> fAnnounced;
};

// A sleep is the upper-case word, one blank and digits, and it is used up without being announced.
// The near misses (lower case, no number, two blanks) are announced as ordinary commands. In the
// same way only the bare word BUGREPORT is taken by the controller.
TEST_F(RemoteControllerTest, EachCommandOfATextIsAnnouncedInOrder)
{
    const struct
    {
        const char* Name;
        QString Text;
        QStringList Announced;
        // The least time between the first and the last command, in ms.
        qint64 Sleeps;
    } rows[] = {
        {"one command", QStringLiteral("PLAYLIST 1 NEXT"), {QStringLiteral("PLAYLIST 1 NEXT")}, 0},
        {"trimmed", QStringLiteral("  PLAYLIST 1 NEXT  "), {QStringLiteral("PLAYLIST 1 NEXT")}, 0},
        {"a sleep between two", QStringLiteral("PLAYER 1-1 START;SLEEP 500;PLAYER 1-2 START"),
         {QStringLiteral("PLAYER 1-1 START"), QStringLiteral("PLAYER 1-2 START")}, 500},
        {"empty parts", QStringLiteral("A; ;B;"), {QStringLiteral("A"), QStringLiteral("B")}, 0},
        {"quoted", QStringLiteral("\"X;Y\";Z"), {QStringLiteral("X;Y"), QStringLiteral("Z")}, 0},
        {"quoted alone", QStringLiteral("\"X;Y\""), {QStringLiteral("X;Y")}, 0},
        {"doubled quotes", QStringLiteral("\"A\"\"B\";C"), {QStringLiteral("A\"B"), QStringLiteral("C")}, 0},
        {"a quote after a blank", QStringLiteral("; \"X;Y\""), {QStringLiteral("\"X"), QStringLiteral("Y\"")}, 0},
        {"letters after the sleep's digits", QStringLiteral("SLEEP 100abc"), {}, 100},
        {"sleep in lower case", QStringLiteral("sleep 100"), {QStringLiteral("sleep 100")}, 0},
        {"sleep without a number", QStringLiteral("SLEEP"), {QStringLiteral("SLEEP")}, 0},
        {"sleep with two blanks", QStringLiteral("SLEEP  100"), {QStringLiteral("SLEEP  100")}, 0},
        {"bug report", QStringLiteral("BUGREPORT"), {}, 0},
        {"bug report with a word", QStringLiteral("BUGREPORT now"), {QStringLiteral("BUGREPORT now")}, 0},
        {"blanks only", QStringLiteral("   "), {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const qsizetype before = Announced().size();
        fController->ExecuteCommand(row.Text);
        // The part after a sleep comes later, so the row has to wait for it. For rows that expect
        // nothing the count is already reached.
        ASSERT_TRUE(WaitForAnnounced(before + row.Announced.size()));
        const QList<TMessageRec> messages = Announced().mid(before);
        EXPECT_EQ(Texts(messages), row.Announced);
        for (const TMessageRec& message : messages)
            EXPECT_EQ(message.Sender, fController->GetObjectID());
        // A pause shows only between two announced commands. For "PLAYER 1-1 START;SLEEP
        // 500;PLAYER 1-2 START" the second message must be created at least 500 ms after the
        // first.
        if (row.Sleeps > 0 && messages.size() == 2) {
            EXPECT_GE(messages.at(1).Created - messages.at(0).Created, row.Sleeps);
        }
    }
}

// Subscribing to the message type and observing the controller are separate ways to hear a
// command, and each delivers both commands once.
TEST_F(RemoteControllerTest, SubscribersOfTheTypeHearEveryCommandAsWell)
{
    // As notification scripts with a command handler listen.
    TRecorder<QString> heard;
    const TMessageHandle subscriber = fInstance.Dispatcher().CreateQueue(
        [&](const TMessageRec& iMessage) { heard.Append(iMessage.Data.value(0).toString()); }, false);
    fInstance.Dispatcher().SubscribeToMessage(subscriber, MSG_EXECUTE);
    fController->ExecuteCommand(QStringLiteral("A;B"));
    // The handler holds a reference to heard, so the queue must go before the recorder leaves
    // scope. No wait is needed: without a sleep both commands are delivered by the time the call
    // returns.
    fInstance.Dispatcher().DeleteQueue(subscriber);
    EXPECT_EQ(heard.Items(), (QStringList{"A", "B"}));
    EXPECT_EQ(Texts(Announced()), (QStringList{"A", "B"}));
}

// Nothing in the fixture turns bug reports on, yet one is saved. The root is a fresh temporary
// folder, so the single file in Log comes from this call.
TEST_F(RemoteControllerTest, BugReportIsSavedUnconditionally)
{
    fController->ExecuteCommand(QStringLiteral("BUGREPORT"));
    const QStringList reports = QDir(fRoot.filePath(QStringLiteral("Log"))).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const TFakeLogEntry& iEntry) {
        return iEntry.Message.startsWith(QLatin1String("Bug report saved as"));
    }));
}

TEST_F(RemoteControllerTest, ASleepBeyondItsRangeFailsAfterThePartsBeforeIt)
{
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits, passing as no sleep at all. 600001
    // fits easily but lies just over ten minutes in milliseconds.
    for (const QString& sleep : {QStringLiteral("SLEEP 4294967296"), QStringLiteral("SLEEP 600001")}) {
        SCOPED_TRACE(sleep.toStdString());
        const qsizetype before = Announced().size();
        EXPECT_THROW(fController->ExecuteCommand(QStringLiteral("A;") + sleep + QStringLiteral(";B")), EConvertError);
        // The range is checked when the sleep is reached, not ahead: A is already out when the
        // exception comes, and B is dropped.
        EXPECT_EQ(Texts(Announced().mid(before)), QStringList{"A"});
    }
}

TEST_F(RemoteControllerTest, ASleepOnTheDispatchThreadHoldsNobodyUp)
{
    const TRef<TTestRemote> remote = MakeInstanceObject<TTestRemote>(&fInstance);
    fController->Add(static_cast<IRemote*>(remote.Get()));

    // Both texts are posted before the sleep is over. If the sleep blocked the dispatch thread, C
    // would have to wait behind the rest of the first text and the order would be A, B, C.
    remote->Receive(QStringLiteral("A;SLEEP 300;B"));
    remote->Receive(QStringLiteral("C"));

    ASSERT_TRUE(WaitForAnnounced(3));
    const QList<TMessageRec> messages = Announced();
    // C, posted after the whole text, comes before the part after the sleep.
    EXPECT_EQ(Texts(messages), (QStringList{"A", "C", "B"}));
    EXPECT_GE(messages.at(2).Created - messages.at(0).Created, 300);
}

TEST_F(RemoteControllerTest, ASleepNeverHoldsTheCallersThread)
{
    // As a receiver's own thread calls (network sync, a server).
    QElapsedTimer timer;
    timer.start();
    // The policy refuses neither part, since A and B are not file, script or RPC commands.
    fController->ExecuteCommandWithPolicy(QStringLiteral("A;SLEEP 3000;B"), TCommandPolicy{false, QStringLiteral("Peer")});
    // Half of the sleep leaves room for a slow machine, while a call that waited would take at
    // least 3000 ms.
    EXPECT_LT(timer.elapsed(), 1500) << "the caller waited for the sleep";
    EXPECT_EQ(Texts(Announced()), QStringList{"A"});
    ASSERT_TRUE(WaitForAnnounced(2));
    const QList<TMessageRec> messages = Announced();
    EXPECT_EQ(Texts(messages), (QStringList{"A", "B"}));
    EXPECT_GE(messages.at(1).Created - messages.at(0).Created, 3000);
}

// The registered word must match from the start, in the same case, and be followed by a blank or
// the end of the command. "PLAYER 1-1" therefore takes "PLAYER 1-1 START" and the bare "PLAYER
// 1-1" but not "PLAYER 1-10 START", and "player 1-2 STOP" reaches neither handler.
TEST_F(RemoteControllerTest, AHandlerHearsOnlyTheCommandsOfItsWord)
{
    TRecorder<QString> first;
    TRecorder<QString> second;
    // The queue keeps a reference to the recorder, so the recorder must outlive it; both queues
    // are deleted at the end of the test.
    const auto makeHandler = [this](TRecorder<QString>& oHeard) {
        return fInstance.Dispatcher().CreateQueue(
            [&oHeard](const TMessageRec& iMessage) {
                if (iMessage.MessageType == MSG_EXECUTE)
                    oHeard.Append(iMessage.Data.value(0).toString());
            },
            false);
    };
    const TMessageHandle player1 = makeHandler(first);
    const TMessageHandle player2 = makeHandler(second);
    fController->AddCommandHandler(player1, QStringLiteral("PLAYER 1-1"));
    fController->AddCommandHandler(player2, QStringLiteral("PLAYER 1-2"));

    fController->ExecuteCommand(
        QStringLiteral("PLAYER 1-1 START;PLAYER 1-10 START;PLAYLIST 1 NEXT;PLAYER 1-1;player 1-2 STOP;PLAYER 1-2 STOP"));
    ASSERT_TRUE(WaitForAnnounced(6));
    EXPECT_EQ(first.Items(), (QStringList{"PLAYER 1-1 START", "PLAYER 1-1"}));
    EXPECT_EQ(second.Items(), QStringList{"PLAYER 1-2 STOP"});
    // The observers still hear everything.
    EXPECT_EQ(Announced().size(), 6);

    // Registering the same queue again replaces its word: afterwards it hears "PLAYER 2-1 STOP"
    // but no longer "PLAYER 1-1 STOP".
    fController->AddCommandHandler(player1, QStringLiteral("PLAYER 2-1"));
    fController->RemoveCommandHandler(player2);
    fController->ExecuteCommand(QStringLiteral("PLAYER 1-1 STOP;PLAYER 1-2 STOP;PLAYER 2-1 STOP"));
    ASSERT_TRUE(WaitForAnnounced(9));
    EXPECT_EQ(first.Items(), (QStringList{"PLAYER 1-1 START", "PLAYER 1-1", "PLAYER 2-1 STOP"}));
    EXPECT_EQ(second.Items(), QStringList{"PLAYER 1-2 STOP"});
    // The word is removed before the queue is deleted, so the controller keeps no handle of a
    // deleted queue. For player2 this was done above.
    fController->RemoveCommandHandler(player1);
    fInstance.Dispatcher().DeleteQueue(player1);
    fInstance.Dispatcher().DeleteQueue(player2);
}

// Even a policy that allows file commands lets them reach only files inside the data folder, with
// links and ".." resolved. Refusing them blocks these commands wherever the file lies. The files
// made here cover both sides of that border.
TEST_F(RemoteControllerTest, FileCommandsFromOutsideFollowTheSourcesPolicy)
{
    ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("lists")));
    QFile inside(fRoot.filePath(QStringLiteral("lists/Jingles.kva")));
    // Opening for writing creates the file; it can stay empty because only its existence and place
    // matter.
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.filePath(QStringLiteral("Foreign.kva")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    // By its path the link lies inside the root, but it leads out of it. Comparing path texts
    // alone would let "link/Foreign.kva" through.
    ASSERT_TRUE(QFile::link(elsewhere.path(), fRoot.filePath(QStringLiteral("link"))));
    // Climbs from lists to the root and on to its parent, where the other temporary folder lies
    // too, so the path names the existing outside file though it begins inside.
    const QString escape = QStringLiteral("lists/../../") + QFileInfo(elsewhere.path()).fileName() +
                           QStringLiteral("/Foreign.kva");
    // The matrix mixer's files are bare names in its own folder.
    ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("config/MatrixMixer")));
    QFile mix(fRoot.filePath(QStringLiteral("config/MatrixMixer/mix.txt")));
    ASSERT_TRUE(mix.open(QIODevice::WriteOnly));
    // A bare name in the mixer's own folder that leads to the outside file: saving to it would
    // write there.
    ASSERT_TRUE(QFile::link(outside.fileName(), fRoot.filePath(QStringLiteral("config/MatrixMixer/link.txt"))));
    // Presets name page files, which lie inside the folders too (a missing one gives an empty page).
    const auto writePreset = [&](const QString& iName, const QStringList& iPages) {
        // The file is closed when the lambda returns, so the whole preset is on disk before a
        // command names it.
        QFile preset(fRoot.filePath(iName));
        EXPECT_TRUE(preset.open(QIODevice::WriteOnly));
        QString xml = QStringLiteral("<CartwallPages>");
        for (const QString& page : iPages)
            xml += QStringLiteral("<CartwallPage Filename=\"%1\"/>").arg(page);
        preset.write((xml + QStringLiteral("</CartwallPages>")).toUtf8());
    };
    writePreset(QStringLiteral("lists/Inside.kcpx"), {QStringLiteral("lists/Jingles.kva"), QStringLiteral("lists/None.kcp")});
    // The preset itself lies inside; only its second page does not. The command must be refused
    // for what the file contains, not for its own path.
    writePreset(QStringLiteral("lists/Outside.kcpx"), {QStringLiteral("lists/Jingles.kva"), outside.fileName()});

    const struct
    {
        QString Command;
        // Expected when the policy allows file commands, which leaves the check of their paths.
        bool PassesAllowed;
        // Expected when the policy refuses them: only "PLAYLIST 1 NEXT" passes, as it names no
        // file and is no script or RPC command.
        bool PassesRefused;
    } rows[] = {
        {QStringLiteral("PLAYLIST 1 NEXT"), true, true},
        {QStringLiteral("RUNACTIONLIST lists/Jingles.kva"), true, false},
        {QStringLiteral("RUNSCRIPT $DATAFOLDER\\lists/Jingles.kva"), true, false},
        {QStringLiteral("PLAYLIST 2 LOAD ") + inside.fileName(), true, false},
        {QStringLiteral("PLAYLIST 2 ADDFILE ") + outside.fileName(), false, false},
        {QStringLiteral("PLAYLIST 2 INSERTFILE ") + escape, false, false},
        {QStringLiteral("CARTWALL 3 LOAD link/Foreign.kva"), false, false},
        {QStringLiteral("CARTWALL LOAD PAGE lists/Missing.kvc"), false, false},
        {QStringLiteral("MATRIXMIXER LOAD http://example.invalid/mix.txt"), false, false},
        {QStringLiteral("MATRIXMIXER LOAD mix.txt"), true, false},
        {QStringLiteral("MATRIXMIXER LOAD lists/Jingles.kva"), false, false},
        {QStringLiteral("MATRIXMIXER LOAD missing.txt"), false, false},
        {QStringLiteral("MATRIXMIXER SAVE new.txt"), true, false},
        {QStringLiteral("MATRIXMIXER SAVE ../new.txt"), false, false},
        {QStringLiteral("MATRIXMIXER SAVE link.txt"), false, false},
        {QStringLiteral("CARTWALL LOAD PRESET lists/Inside.kcpx"), true, false},
        {QStringLiteral("CARTWALL LOAD PRESET lists/Outside.kcpx"), false, false},
        {QStringLiteral("RPC other PLAYLIST 1 NEXT"), true, false},
        // A playlist saved by name: an existing file or a new one in a folder inside.
        {QStringLiteral("PLAYLIST 1 SAVEAS lists/New.kvp"), true, false},
        {QStringLiteral("PLAYLIST 1 SAVEAS lists/Jingles.kva"), true, false},
        {QStringLiteral("PLAYLIST 1 SAVEAS ") + outside.fileName(), false, false},
        {QStringLiteral("PLAYLIST 1 SAVEAS ") + elsewhere.filePath(QStringLiteral("New.kvp")), false, false},
        {QStringLiteral("PLAYLIST 1 SAVEAS link/New.kvp"), false, false},
        {QStringLiteral("PLAYLIST 1 SAVEAS missing/New.kvp"), false, false},
        {QStringLiteral("PLAYLIST 1 SAVEAS http://example.invalid/New.kvp"), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Command.toStdString());
        for (const bool allowed : {true, false}) {
            const qsizetype before = Announced().size();
            const qsizetype warned = Warnings().size();
            fController->ExecuteCommandWithPolicy(row.Command, TCommandPolicy{allowed, QStringLiteral("Test")});
            const bool passes = allowed ? row.PassesAllowed : row.PassesRefused;
            // A command that passes is announced exactly as it was given, with $DATAFOLDER and
            // backslashes still in it; the check does not rewrite it.
            EXPECT_EQ(Texts(Announced().mid(before)), passes ? QStringList{row.Command} : QStringList());
            // A refusal leaves exactly one warning, a command that passes leaves none.
            EXPECT_EQ(Warnings().size() - warned, passes ? 0 : 1);
        }
        // Callers on this machine (scripts, actions) are not checked.
        const qsizetype before = Announced().size();
        // The same text without a policy is announced even where both policies refused it, such as
        // the paths outside the folder.
        fController->ExecuteCommand(row.Command);
        EXPECT_EQ(Texts(Announced().mid(before)), QStringList{row.Command});
    }
}

TEST_F(RemoteControllerTest, EachRemotesCommandsRunUnderItsPolicy)
{
    const TRef<TTestRemote> local = MakeInstanceObject<TTestRemote>(&fInstance);
    const TRef<TTestNetworkRemote> network = MakeInstanceObject<TTestNetworkRemote>(&fInstance);
    fController->Add(static_cast<IRemote*>(local.Get()));
    fController->Add(static_cast<IRemote*>(network.Get()));

    // A refusal drops only its own part: the RPC command goes, the playlist command after it still
    // runs. Of the three commands sent here two are announced.
    network->Receive(QStringLiteral("RPC other X;PLAYLIST 1 NEXT"));
    local->Receive(QStringLiteral("RPC other Y"));

    ASSERT_TRUE(WaitForAnnounced(2));
    EXPECT_EQ(Texts(Announced()), (QStringList{"PLAYLIST 1 NEXT", "RPC other Y"}));
    // Each command carries its source's policy to the handlers (for the lists they run).
    const auto sourceOf = [](const TMessageRec& iMessage) {
        // The query gives null when a message carries no such wrapper; the source is then empty
        // and the comparison below fails instead of crashing.
        const TRef<IDataWrapper<TCommandPolicy>> policy = Query<IDataWrapper<TCommandPolicy>>(iMessage.ExtData.Get());
        return policy ? policy->GetData().Source : QString();
    };
    EXPECT_EQ(sourceOf(Announced().at(0)), QStringLiteral("Network remote"));
    EXPECT_EQ(sourceOf(Announced().at(1)), QStringLiteral("Test remote"));
    // The only warning comes from the network remote. The local one sent an RPC command as well,
    // but without IRemoteCommandPolicy its commands are not refused.
    EXPECT_EQ(Warnings(), QStringList{"Network remote: command \"RPC other X\" refused: file, script and RPC "
                                      "commands are not allowed"});
}

// The copy still holds the remote and answers as an IRemoteList, but it is no IRemoteController,
// so it cannot be used to execute commands.
TEST_F(RemoteControllerTest, ACopyIsAPassiveListThatRoutesNothing)
{
    const TRef<TTestRemote> remote = MakeInstanceObject<TTestRemote>(&fInstance);
    fController->Add(static_cast<IRemote*>(remote.Get()));

    const TRef<ISerializableList> copy = fController->CloneList();
    EXPECT_FALSE(Supports<IRemoteController>(copy.Get()));
    ASSERT_TRUE(Supports<IRemoteList>(copy.Get()));
    EXPECT_EQ(QueryForced<IRemoteList>(copy)->GetCount(), 1);
    // Indexes start at 0, so with one remote in the list 1 is the first index out of range.
    EXPECT_THROW(fController->GetItem(1), EArgumentOutOfRangeException);
}

} // namespace
