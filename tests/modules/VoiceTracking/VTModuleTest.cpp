/*
 * Exercises the voice tracking module from start to Finalize: stored settings, routing nodes,
 * start and stop announcements, the command list and the NOVT and ISVT prefixes. Each test calls
 * UseModule first and then works through fVT, reading results back from the configuration, the
 * routing tables or recorded messages. Prefixed commands take effect later than the call that
 * sends them, so those tests wait for an announced command before they judge the outcome.
 */
#include "VTTestSupport.h"

#include "Foundation/EnumHelpers.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <gtest/gtest.h>

namespace {

class VTModuleTest : public VTTestBase
{
protected:
    // Keeps only the start and stop messages, in recorded order, so that other messages from the
    // module do not upset the count. ObserveModule must have run before, because the optional
    // recorder is dereferenced unchecked.
    QList<TMessageRec> VTMessages() const
    {
        QList<TMessageRec> result;
        for (const TMessageRec& message : fModuleRecorder->Messages())
            if (message.MessageType == MSG_VT_START || message.MessageType == MSG_VT_STOP)
                result.append(message);
        return result;
    }

    // Call after UseModule, since fVT must be set. The recorder is created first because its
    // handle is what gets registered.
    void ObserveModule()
    {
        fModuleRecorder.emplace(fInstance.Dispatcher());
        fVT->AddObserver(fModuleRecorder->Handle());
    }

    // The recorder was built on the dispatcher of the base fixture's fInstance, so it goes before
    // the base is torn down. Resetting it is harmless in tests that never created it.
    void TearDown() override
    {
        fModuleRecorder.reset();
        VTTestBase::TearDown();
    }

    // Optional because the recorder needs a dispatcher when constructed, and only a test that
    // calls ObserveModule fills it.
    std::optional<TPostRecorder> fModuleRecorder;
};

TEST_F(VTModuleTest, AnEmptyConfigurationGivesTheDefaultsAndSavedSettingsReadBack)
{
    UseModule();
    EXPECT_EQ(fVT->GetOptions(), (TVTOptions{vtoShowTitle, vtoAdjustPlayerVolume, vtoCartwall, vtoSaveConfirmation,
                                             vtoCancelConfirmation}));
    EXPECT_EQ(fVT->GetProgressBarOptions(), (TProgressBarOptions{pboEnabled, pboRamp, pboSplit}));
    // Both paths are cleaned so that a difference in form, such as a doubled slash, does not
    // count.
    EXPECT_EQ(QDir::cleanPath(fVT->GetOutputFolder()), QDir::cleanPath(fFolder.path() + QStringLiteral("/VoiceTracks")));
    // A new module starts in 16-bit linear PCM.
    EXPECT_EQ(fVT->GetFileEncoderSettings()->GetAudioFormat(), effWAV16);

    // Neither option is among the five defaults, so a module that merely fell back to its defaults
    // would fail the comparison after the restart.
    const TVTOptions options{vtoAutoFadeOutPlayerA, vtoAutoStopCartwall};
    fVT->SetOptions(options);
    // The default bars are left out here, so reading back without them shows that their off state
    // was stored too.
    fVT->SetProgressBarOptions({pboNearestRamp, pboAutoHide});
    fVT->SetOutputFolder(fFolder.path() + QStringLiteral("/Tracks"));
    fVT->SaveSettings();
    // A folder below the data folder is stored relative to it: the temporary path plus /Tracks
    // becomes $DATAFOLDER\Tracks. The last check of this test confirms that it expands again.
    EXPECT_EQ(fConfig->ReadString(cVTCategory, QStringLiteral("Output"), QStringLiteral("Folder"), {}),
              QStringLiteral("$DATAFOLDER\\Tracks"));
    // Each fallback is the opposite of the expected value, so a missing key cannot pass.
    EXPECT_FALSE(fConfig->ReadOnOff(cVTCategory, QStringLiteral("Options"), QStringLiteral("ShowTitle"), true));
    EXPECT_TRUE(fConfig->ReadOnOff(cVTCategory, QStringLiteral("Options"), QStringLiteral("AutoStopCartwall"), false));

    // Finalizing and starting again makes a new module read what SaveSettings wrote.
    fVT->Finalize();
    fVT = StartModule();
    EXPECT_EQ(fVT->GetOptions(), options);
    // The page never writes AutoHide: it comes back as its default, off.
    EXPECT_EQ(fVT->GetProgressBarOptions(), TProgressBarOptions{pboNearestRamp});
    EXPECT_EQ(QDir::cleanPath(fVT->GetOutputFolder()), QDir::cleanPath(fFolder.path() + QStringLiteral("/Tracks")));
}

TEST_F(VTModuleTest, SettersMarkTheModuleChangedOnlyForANewValue)
{
    UseModule();
    // Only equality with this starting value matters, not the number itself.
    const qint32 before = fVT->GetUpdateState();
    fVT->SetOptions(fVT->GetOptions());
    fVT->SetProgressBarOptions(fVT->GetProgressBarOptions());
    fVT->SetOutputFolder(fVT->GetOutputFolder());
    EXPECT_EQ(fVT->GetUpdateState(), before);
    // The defaults are not empty, so clearing them is a real change.
    fVT->SetOptions({});
    EXPECT_NE(fVT->GetUpdateState(), before);
}

TEST_F(VTModuleTest, RegistersTheRecorderRoutingNodes)
{
    UseModule();
    struct Row
    {
        bool Record;
        const char* ID;
        const char* Part;
        int Priority;
    };
    // VT_Mic appears twice because playback and recording have separate routing tables; the Record
    // flag picks the table to search.
    const Row rows[] = {{false, "VT_PlayerA", "Player A", 7},
                        {false, "VT_PlayerB", "Player B", 7},
                        {false, "VT_Mic", "Mic Monitor", 9},
                        {true, "VT_Mic", "Mic Input", 9}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.ID) + (row.Record ? " record" : " playback"));
        TAudioRoutingNode node;
        const bool found = row.Record ? fModule->GetRecordRouting()->TryGetNode(QLatin1String(row.ID), node)
                                      : fModule->GetPlaybackRouting()->TryGetNode(QLatin1String(row.ID), node);
        ASSERT_TRUE(found);
        EXPECT_EQ(node.ReadablePath, QStringLiteral("Voice Tracking\\") + QLatin1String(row.Part));
        EXPECT_EQ(node.Priority, row.Priority);
        EXPECT_EQ(node.DefaultNodeID, QStringLiteral("Default"));
    }
    // Finalize must take the nodes out of the routing again, checked here with one playback node.
    fVT->Finalize();
    fVT = nullptr;
    TAudioRoutingNode node;
    EXPECT_FALSE(fModule->GetPlaybackRouting()->TryGetNode(QStringLiteral("VT_PlayerA"), node));
}

TEST_F(VTModuleTest, TwoRecordersAnnounceStartAndStopOnce)
{
    UseModule();
    ObserveModule();
    // Starts and stops are counted: two starts give 2, the first stop leaves 1 and the module
    // still started, the second reaches 0. Only the steps from 0 to 1 and from 1 to 0 are
    // announced, so the five calls give two messages.
    fVT->VTStarted();
    fVT->VTStarted();
    EXPECT_TRUE(fVT->IsStarted());
    fVT->VTStopped();
    EXPECT_TRUE(fVT->IsStarted());
    fVT->VTStopped();
    EXPECT_FALSE(fVT->IsStarted());
    // A stray stop does not announce a second end.
    fVT->VTStopped();
    const QList<TMessageRec> messages = VTMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].MessageType, MSG_VT_START);
    EXPECT_EQ(messages[1].MessageType, MSG_VT_STOP);
}

TEST_F(VTModuleTest, TheCommandListNamesTheRecorderCommandsInOrder)
{
    UseModule();
    const TRef<IStrings> commands = fVT->GetCommandList();
    // The count is asserted first so that the indexes below, up to 14, are valid.
    ASSERT_EQ(commands->GetCount(), 15);
    EXPECT_EQ(commands->GetItem(0), QStringLiteral("VT PLAYER A START"));
    EXPECT_EQ(commands->GetItem(3), QStringLiteral("VT PLAYER A VOLUME"));
    EXPECT_EQ(commands->GetItem(11), QStringLiteral("VT OPEN"));
    EXPECT_EQ(commands->GetItem(14), QStringLiteral("VT EDIT"));
}

TEST_F(VTModuleTest, PrefixesRunTheirCommandOnlyInTheirState)
{
    UseModule();
    struct Row
    {
        bool Active;
        const char* Command;
        bool Runs;
    };
    // The last row is idle, where NOVT would run, so only the lower case prefix can be what stops
    // it.
    const Row rows[] = {
        {false, "NOVT PLAYLIST 1 START", true},  {false, "ISVT PLAYLIST 1 START", false},
        {true, "NOVT PLAYLIST 1 START", false},  {true, "ISVT PLAYLIST 1 START", true},
        {false, "novt PLAYLIST 1 START", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Command) + (row.Active ? " active" : " idle"));
        if (row.Active)
            fVT->VTStarted();
        // Announced commands pile up over the rows, and the first row already leaves a PLAYLIST 1
        // START behind. Looking only past this position keeps it from counting for a later row.
        const qsizetype before = Announced().size();
        fController->ExecuteCommand(QLatin1String(row.Command));
        // The module handles its messages in order: once a marker that runs
        // in this state has come through, the row's command was decided.
        fController->ExecuteCommand(row.Active ? QStringLiteral("ISVT MARKER") : QStringLiteral("NOVT MARKER"));
        ASSERT_TRUE(WaitFor([&] { return Announced().mid(before).contains(QStringLiteral("MARKER")); }));
        EXPECT_EQ(Announced().mid(before).contains(QStringLiteral("PLAYLIST 1 START")), row.Runs);
        // Brings the module back to idle, which the next row relies on.
        if (row.Active)
            fVT->VTStopped();
    }
}

TEST_F(VTModuleTest, APrefixedCommandKeepsItsSendersPolicy)
{
    UseModule();
    const TCommandPolicy policy{false, QStringLiteral("Peer")};
    // The command to be refused goes first. Once the second one has been announced, the first was
    // already decided, so its absence is conclusive without waiting for a timeout.
    fController->ExecuteCommandWithPolicy(QStringLiteral("NOVT RUNSCRIPT evil.kvs"), policy);
    fController->ExecuteCommandWithPolicy(QStringLiteral("NOVT PLAYLIST 1 START"), policy);
    ASSERT_TRUE(WaitFor([&] { return Announced().contains(QStringLiteral("PLAYLIST 1 START")); }));
    EXPECT_FALSE(Announced().contains(QStringLiteral("RUNSCRIPT evil.kvs")));
    // The inner command still carries the policy for whoever handles it.
    for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
        if (message.Data.value(0).toString() == QLatin1String("PLAYLIST 1 START"))
            EXPECT_TRUE(Query<IDataWrapper<TCommandPolicy>>(message.ExtData.Get()));
    // A command from this machine is not checked.
    fController->ExecuteCommand(QStringLiteral("NOVT RUNSCRIPT local.kvs"));
    // RUNSCRIPT passes here without a policy, which shows that the earlier refusal came from the
    // policy and not from the command itself.
    EXPECT_TRUE(WaitFor([&] { return Announced().contains(QStringLiteral("RUNSCRIPT local.kvs")); }));
}

} // namespace
