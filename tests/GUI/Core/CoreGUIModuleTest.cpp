/*
 * Checks the GUI core module at three points: its life cycle with the item type colours, the
 * routing nodes it adds, and the command list it builds. The fixture gives the test instance a
 * configuration and a module list first, because the module is made for that instance and reads
 * its settings from there. Colour changes travel over the instance's message dispatcher to an
 * observer queue, where a recorder collects them for the test. The command list is derived from
 * the playout configuration, so that is set before the list is requested.
 */
#include "GUI/Core/CoreGUIModule.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/GUITestSupport.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/RecordingPlaybackRouting.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <gtest/gtest.h>

namespace {

class CoreGUIModuleTest : public testing::Test
{
protected:
    CoreGUIModuleTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
        fModules = MakeRef<TModuleList>();
        fTest.Instance().SetModules(fModules.Get());
    }
    // Members are destroyed in reverse order, so fModules and fConfig release their objects before
    // fTest goes. The instance is detached from both while they still exist.
    ~CoreGUIModuleTest() override
    {
        fTest.Instance().SetModules(nullptr);
        fTest.Instance().SetConfig(nullptr);
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TModuleList> fModules;
};

TEST_F(CoreGUIModuleTest, InitializeMakesTheServicesAndReadsTheItemTypeColours)
{
    // Written before Initialize, which is the step that reads the colours.
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("ItemTypeColors"), QStringLiteral("Jingle"),
                         QStringLiteral("#FF0000"));
    const TRef<TCoreGUIModule> module = MakeInstanceObject<TCoreGUIModule>(&fTest.Instance());
    fModules->Add(module.Get());
    // The services exist between Initialize and Finalize; before and after, the getter gives null.
    EXPECT_FALSE(module->GetSkinManager());
    module->Initialize();
    ASSERT_TRUE(module->GetSkinManager());
    ASSERT_TRUE(module->GetAlbumArtService());
    ASSERT_TRUE(module->GetPeakDataService());
    const TPlaylistItemTypeColorArray colors = module->GetItemTypeColors();
    // The text has red first, the stored number has red in its lowest byte: #FF0000 becomes
    // 0x0000FF.
    EXPECT_EQ(colors[pitJingle], 0x0000FF);
    EXPECT_EQ(colors[pitMusic], clNone) << "no colour configured";

    // An identical array sends nothing; a changed one sends bit 2.
    TRecorder<qint32> changes;
    IMessageDispatcher& bus = fTest.Instance().Dispatcher();
    const TMessageHandle observer = bus.CreateQueue(
        [&](const TMessageRec& iMessage) {
            // MSG_NONE carries no change and is left out; for the rest the first data value holds
            // the change bits.
            if (iMessage.MessageType != MSG_NONE)
                changes.Append(iMessage.Data.value(0).toInt());
        },
        false);
    module->AddObserver(observer);
    // The unchanged array goes first, so a message wrongly sent for it would be recorded ahead of
    // the expected one.
    module->SetItemTypeColors(colors);
    TPlaylistItemTypeColorArray changed = colors;
    changed[pitMusic] = 0x123456;
    module->SetItemTypeColors(changed);
    // Waits for the message to arrive before the recorded list is compared.
    ASSERT_TRUE(changes.WaitForCount(1));
    EXPECT_EQ(changes.Items(), QList<qint32>{2});
    EXPECT_EQ(module->GetItemTypeColors()[pitMusic], 0x123456);
    // The module has to forget the handle before the queue behind it is deleted.
    module->RemoveObserver(observer);
    bus.DeleteQueue(observer);

    module->Finalize();
    EXPECT_FALSE(module->GetSkinManager());
}

TEST_F(CoreGUIModuleTest, ThreePFLNodesFollowTheDefaultPFL)
{
    TRecordingRouting routing;
    AddCoreGUIRoutingNodes(routing);
    ASSERT_EQ(routing.Added.size(), 3);
    // Both lists are in the order in which the nodes are added, so index i describes the same node
    // in each.
    const QStringList ids{QStringLiteral("CueEditor"), QStringLiteral("PFLScreenObject"), QStringLiteral("MixEditor")};
    const QStringList paths{QStringLiteral("PFL\\Cue Editor"), QStringLiteral("PFL\\PFL Player Screen Object"),
                            QStringLiteral("PFL\\Mix Editor")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& node = routing.Added.at(i);
        EXPECT_EQ(node.ID, ids.at(i));
        EXPECT_EQ(node.Path, paths.at(i));
        EXPECT_EQ(node.DefaultID, QStringLiteral("DefaultPFL"));
        EXPECT_TRUE(node.DefaultDevice.isEmpty());
        EXPECT_EQ(node.Priority, 4);
        EXPECT_EQ(node.Class, ncPFL);
        EXPECT_TRUE(node.Blocked.isEmpty());
    }
}

// With two playlists and 3 + 2 players the sum at the end is 18 + 2 * 112 + 5 * 58 + 19 = 551. A
// new command changes one of these terms, and one among the fixed ones can also move the index
// checked below.
TEST_F(CoreGUIModuleTest, CommandsFollowThePlayoutConfiguration)
{
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 2;
    // The array counts from 0 but the commands count from 1: PlayerCount[0] = 3 gives the players
    // 1-1 to 1-3.
    playout.PlayerCount[0] = 3;
    playout.PlayerCount[1] = 2;
    fTest.Instance().SetPlayoutConfig(playout);
    const TRef<TCoreGUIModule> module = MakeInstanceObject<TCoreGUIModule>(&fTest.Instance());
    const TRef<IStrings> list = module->GetCommandList();
    QStringList commands;
    for (int i = 0; i < list->GetCount(); ++i)
        commands.append(list->GetItem(i));

    EXPECT_EQ(commands.first(), QStringLiteral("CUEEDITOR ZOOM IN"));
    // Index 17 is the last of the 18 fixed commands; those for playlists, players and the browser
    // come after it.
    EXPECT_EQ(commands.at(17), QStringLiteral("EVENTSCHEDULER SHOW"));
    EXPECT_TRUE(commands.contains(QStringLiteral("DARKMODE ON/OFF")));
    EXPECT_EQ(commands.last(), QStringLiteral("BROWSER INSERT BOTTOM"));
    EXPECT_TRUE(commands.contains(QStringLiteral("PLAYLIST 2 GUIOPTION AutoRecycle ON/OFF")));
    EXPECT_TRUE(commands.contains(QStringLiteral("PLAYLIST 1 TIMING Excluded")));
    EXPECT_TRUE(commands.contains(QStringLiteral("PLAYER 2-1 GUIOPTION TransparentButtons OFF")));
    EXPECT_TRUE(commands.contains(QStringLiteral("PLAYER 1-3 PROGRESSBAR NearestRamp ON")));
    QStringList players;
    // Each player has one LOAD command, so these list every player once and in order. Section 1 of
    // "PLAYER 2-1 LOAD" is "2-1".
    for (const QString& command : commands)
        if (command.endsWith(QLatin1String(" LOAD")) && command.startsWith(QLatin1String("PLAYER ")))
            players.append(command.section(u' ', 1, 1));
    EXPECT_EQ(players, (QStringList{QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3"),
                                    QStringLiteral("2-1"), QStringLiteral("2-2")}));
    for (const QString& command : commands)
        EXPECT_FALSE(command.contains(QLatin1String("AutoHide"))) << command.toStdString();
    // 18 fixed, per playlist 28 + 22 * 3 + 4 * 3 + 6, per player 4 + 14 * 3 + 4 * 3, 19 browser commands.
    EXPECT_EQ(commands.size(), 18 + 2 * (28 + 66 + 12 + 6) + 5 * (4 + 42 + 12) + 19);
}

} // namespace
