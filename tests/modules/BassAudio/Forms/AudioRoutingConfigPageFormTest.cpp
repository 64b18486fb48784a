/*
 * Drives the audio routing settings page against a real audio engine module, a fake instance and
 * an INI configuration in a temporary folder. Start builds the module, one playback device and the
 * player nodes, and creates the page last, over what is already there. Edits go into the page's
 * own routings; ApplyConfig carries them to the module and SaveConfig to the configuration. File
 * dialogs, device choice and the repair question are replaced by callbacks that a test sets before
 * it calls the matching click method.
 */
#include "modules/BassAudio/Forms/AudioRoutingConfigPageForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/DeviceTestSupport.h"
#include "modules/BassAudio/Devices/AudioDeviceListIntf.h"
#include "modules/BassAudio/Forms/AudioRoutingTreeView.h"
#include "modules/BassAudio/Routing/ItemTypeRoutingModule.h"
#include "modules/BassAudio/Routing/PlayerRoutingNodes.h"

#include <QAction>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// SetUp leaves the module and the page unbuilt, so a test can write configuration values first and
// then choose the setup through Start.
class AudioRoutingConfigPageFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        RegisterBassAudioEnumerationTables();
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.path());
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetRootFolder(fFolder.path() + u'/');
        fModules = MakeRef<TModuleList>();
        fInstance.SetModules(fModules.Get());
        // A device once known under another number: its old ID finds it by name.
        fConfig->WriteString(QStringLiteral("devicehistory"), QStringLiteral("Playback"), QStringLiteral("BASS:9"),
                             QStringLiteral("Card 1"));
    }
    void TearDown() override
    {
        // The page goes first because it works on the module's routings; the module is then
        // finalized while the message dispatchers still exist. Clearing fModule lets a test call
        // TearDown and SetUp itself and start again.
        fPage.reset();
        if (fModule)
            fModule->Finalize();
        fModule = nullptr;
        FinalizeSharedMessageDispatchers();
    }

    void Start(bool iItemTypeRouting, int iPlayers = 2)
    {
        // The optional module is in the list before the audio module initializes and before the
        // page is built, because the page's item types tab depends on it.
        if (iItemTypeRouting)
            fModules->Add(MakeInstanceObject<TItemTypeRoutingModule>(&fInstance).Get());
        fModule = MakeInstanceObject<TBassAudioModule>(&fInstance);
        fModules->Add(fModule.Get());
        fModule->Initialize();
        // The name matches the history entry written in SetUp, so a node assigned to the old ID
        // BASS:9 can be traced to this device, BASS:1.
        fModule->GetPlaybackDevices()->Add(
            MakeInstanceObject<TBassPlaybackDevice>(&fInstance, TRef<IAudioSinkProvider>(MakeRef<TNullSinkProvider>()), 0,
                                                    2, 1, QStringLiteral("BASS"), QStringLiteral("BASS:1"),
                                                    QStringLiteral("Card 1"), QString(), 1000)
                .Get());
        DeclarePlayers(1, iPlayers);
        fPage = std::make_unique<TAudioRoutingConfigPageForm>(nullptr, &fInstance);
    }
    // Declares the nodes on the live module, with the same player count for every playlist. An
    // existing page is told separately through ConfigChanged. Node IDs count from zero: one
    // playlist with two players gives Player0_0 and Player0_1.
    void DeclarePlayers(int iPlaylists, int iPlayers)
    {
        TPlayoutConfig config;
        config.PlaybackControlCount = iPlaylists;
        config.PlayerCount.fill(iPlayers);
        DeclarePlayerRoutingNodes(*fModule->GetPlaybackRouting(), config);
    }
    // Reads the stored assignment, not the resolved device: an old ID such as BASS:9 comes back
    // unchanged, and a node without an assignment gives an empty string.
    QString Assigned(IAudioRouting* iRouting, const QString& iNode) const
    {
        return iRouting->GetAssignment()->GetValue(iNode);
    }

    QTemporaryDir fFolder;
    TRef<TIniFileConfiguration> fConfig;
    TFakeInstanceData fInstance;
    TRef<TModuleList> fModules;
    TRef<TBassAudioModule> fModule;
    std::unique_ptr<TAudioRoutingConfigPageForm> fPage;
};

TEST_F(AudioRoutingConfigPageFormTest, PlayerCountChangesKeepTheUsersAssignments)
{
    Start(false, 2);
    fPage->PlaybackRouting()->SetSingleAssignment(QStringLiteral("Player0_1"), QStringLiteral("BASS:1"));
    ASSERT_NE(fPage->PlaybackTree()->FindRoutingNodeItem(QStringLiteral("Player0_1")), nullptr);
    EXPECT_EQ(fPage->PlaybackTree()->FindRoutingNodeItem(QStringLiteral("Player0_3")), nullptr);

    DeclarePlayers(1, 4);
    fPage->ConfigChanged();
    EXPECT_NE(fPage->PlaybackTree()->FindRoutingNodeItem(QStringLiteral("Player0_3")), nullptr);
    EXPECT_EQ(Assigned(fPage->PlaybackRouting(), QStringLiteral("Player0_1")), QStringLiteral("BASS:1"));
    DeclarePlayers(1, 1);
    fPage->ConfigChanged();
    // With one player left, Player0_1 has no tree item, yet its assignment must survive: the
    // checks after ApplyConfig and SaveConfig still find BASS:1 under it.
    EXPECT_EQ(fPage->PlaybackTree()->FindRoutingNodeItem(QStringLiteral("Player0_1")), nullptr);

    // Apply hands the page's assignment to the instance; Save writes it.
    fPage->ApplyConfig();
    EXPECT_EQ(Assigned(fModule->GetPlaybackRouting().Get(), QStringLiteral("Player0_1")), QStringLiteral("BASS:1"));
    fPage->SaveConfig();
    fConfig->Flush();
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("devices"), QStringLiteral("Playback"), QStringLiteral("Player0_1"), {}),
              QStringLiteral("BASS:1"));
}

TEST_F(AudioRoutingConfigPageFormTest, AssignmentSetsLoadAndSaveAsIniFiles)
{
    Start(false);
    const QString file = fFolder.path() + QStringLiteral("/set.ini");
    fPage->PlaybackRouting()->SetSingleAssignment(QStringLiteral("Player0_0"), QStringLiteral("BASS:1"));
    fPage->RecordRouting()->SetSingleAssignment(QStringLiteral("Mic"), QStringLiteral("NOAUDIO"));
    // Stands in for the file dialog. The set is written from the page's own routings, so no
    // ApplyConfig is needed before SaveClicked.
    fPage->ChooseSaveFile = [&] { return file; };
    fPage->SaveClicked();
    const TAutoSaveMemIniFile saved(file);
    EXPECT_EQ(saved.ReadString(QStringLiteral("Playback"), QStringLiteral("Player0_0"), {}), QStringLiteral("BASS:1"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Recording"), QStringLiteral("Mic"), {}), QStringLiteral("NOAUDIO"));

    // A file without "Recording" clears the record assignment.
    WriteFileBytes(file, "[Playback]\r\nPlayer0_1=BASS:1\r\n");
    fPage->ChooseLoadFile = [&] { return file; };
    fPage->LoadClicked();
    // Loading replaces the assignment instead of merging into it: Player0_0, set before the save,
    // is gone and just Player0_1 from the file remains.
    EXPECT_EQ(fPage->PlaybackRouting()->GetAssignment()->GetCount(), 1);
    EXPECT_EQ(Assigned(fPage->PlaybackRouting(), QStringLiteral("Player0_1")), QStringLiteral("BASS:1"));
    EXPECT_EQ(fPage->RecordRouting()->GetAssignment()->GetCount(), 0);
}

TEST_F(AudioRoutingConfigPageFormTest, RepairGivesFuzzyNodesTheDeviceFoundByName)
{
    Start(false);
    EXPECT_FALSE(fPage->RepairAction()->isEnabled());
    fPage->PlaybackRouting()->SetSingleAssignment(QStringLiteral("Player0_0"), QStringLiteral("BASS:9"));
    // The assignment was made on the routing directly, so the tree has to resolve again before
    // UpdateActions can see that a node needs repair.
    fPage->PlaybackTree()->ReloadResolveResults();
    fPage->UpdateActions();
    ASSERT_TRUE(fPage->RepairAction()->isEnabled());
    EXPECT_FALSE(fPage->Tabs()->tabIcon(0).isNull());

    QString question;
    bool answer = false;
    // Captures answer by reference, so the same callback declines the first repair and accepts the
    // second once answer is set to true.
    fPage->ConfirmRepair = [&](const QString& iText) {
        question = iText;
        return answer;
    };
    fPage->RepairClicked();
    // A declined question must leave the old ID in place.
    EXPECT_EQ(Assigned(fPage->PlaybackRouting(), QStringLiteral("Player0_0")), QStringLiteral("BASS:9"));
    EXPECT_TRUE(question.startsWith(QStringLiteral("Repair configuration by setting the following assignments?\r\r")));
    // The question shows captions, not IDs: Player0_0 appears as Player 1, followed by the name of
    // the device found.
    EXPECT_TRUE(question.contains(QStringLiteral("Player 1\\Playback: Card 1")));
    answer = true;
    fPage->RepairClicked();
    EXPECT_EQ(Assigned(fPage->PlaybackRouting(), QStringLiteral("Player0_0")), QStringLiteral("BASS:1"));
    // RepairClicked refreshes the action and the tab icon itself; unlike above, the test makes no
    // reload call here.
    EXPECT_FALSE(fPage->RepairAction()->isEnabled());
    EXPECT_TRUE(fPage->Tabs()->tabIcon(0).isNull());
}

TEST_F(AudioRoutingConfigPageFormTest, SelectAssignsTheChosenDeviceToTheFocusedNode)
{
    Start(false);
    EXPECT_FALSE(fPage->SelectAction()->isEnabled());
    fPage->PlaybackTree()->FocusRoutingNode(QStringLiteral("Player0_1"));
    fPage->UpdateActions();
    ASSERT_TRUE(fPage->SelectAction()->isEnabled());
    struct TCase
    {
        const char* Chosen;
        const char* Preselected;
    };
    // The first pick preselects nothing (inherited), the second the own device;
    // the empty entry takes the assignment away.
    const TCase cases[] = {{"BASS:1", ""}, {"", "BASS:1"}};
    for (const TCase& c : cases) {
        // A marker that no case expects, so a callback that never ran is told apart from one that
        // was given an empty preselection.
        QString preselected = QStringLiteral("unset");
        // Returning true accepts the choice. An empty oDevice is a valid choice too and removes
        // the node's assignment.
        fPage->ChooseDevice = [&](bool iRecord, const QStringList&, const QString& iPreselected, QString& oDevice) {
            EXPECT_FALSE(iRecord);
            preselected = iPreselected;
            oDevice = QLatin1String(c.Chosen);
            return true;
        };
        fPage->SelectClicked();
        EXPECT_EQ(preselected, QLatin1String(c.Preselected));
        EXPECT_EQ(Assigned(fPage->PlaybackRouting(), QStringLiteral("Player0_1")), QLatin1String(c.Chosen));
    }
}

TEST_F(AudioRoutingConfigPageFormTest, TheItemTypesTabNeedsTheItemTypeRoutingModule)
{
    Start(false);
    EXPECT_EQ(fPage->ItemTypesList(), nullptr);
    EXPECT_EQ(fPage->Tabs()->count(), 2);
    fPage->SaveConfig();
    fConfig->Flush();
    // Without the module, saving must not create the section, since the page has no item types to
    // write.
    EXPECT_FALSE(fConfig->SectionExists(QStringLiteral("Kestrova"), QStringLiteral("RoutableItemTypes")));
    // Starts over within one test: the module and page are dropped, while the temporary folder
    // stays the same.
    TearDown();
    SetUp();

    // Written before Start, so the value is present when the module and the page are created.
    fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("RoutableItemTypes"), QStringLiteral("Jingle"),
                         QStringLiteral("on"));
    Start(true);
    ASSERT_NE(fPage->ItemTypesList(), nullptr);
    TOptionCheckList* types = fPage->ItemTypesList();
    EXPECT_EQ(types->Mask(), TPlaylistItemTypes{pitJingle}.Mask());
    types->item(types->RowOf(int(pitNews)))->setCheckState(Qt::Checked);
    fPage->SaveConfig();
    fConfig->Flush();
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("Kestrova"), QStringLiteral("RoutableItemTypes"), QStringLiteral("News"), {}),
              QStringLiteral("on"));
    // Unticked types are written as off rather than left out.
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("Kestrova"), QStringLiteral("RoutableItemTypes"), QStringLiteral("Music"), {}),
              QStringLiteral("off"));
}

} // namespace
