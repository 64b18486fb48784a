/*
 * Drives the cartwall through its text commands and checks the effect on pages, carts, players and
 * routing nodes. The fixture registers a remote controller with the test instance. Most tests send
 * a line through Run, which executes it and then settles the message traffic before the state is
 * read. Effects that arrive later, such as a preset load or a logic engine parameter, are polled
 * with WaitFor instead. Two tests go beyond that path: one asks the cartwall module for its
 * routing nodes and command list, the other sends the commands over a real TCP connection.
 */
#include "Cartwall/CartwallCommands.h"

#include "Cartwall/CartwallModule.h"
#include "Cartwall/CartwallTestSupport.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds no behaviour beyond the interface. Its presence in the module list is what makes the
// routing test expect a VT node beside each OnAir and PFL node.
class TTestVTCartwallModule final : public TModule, public virtual IVTCartwallModule
{
public:
    using TModule::TModule;

private:
    // Private, so an instance can be neither a local variable nor deleted directly. It is made
    // with MakeInstanceObject and lives by its references.
    ~TTestVTCartwallModule() override = default;
};

// Extends the shared cartwall fixture with the command path. The control is not made here: each
// test makes its own, or a module, because the grid size differs between tests.
class CartwallCommandsTest : public CartwallTestBase
{
protected:
    // The base class goes first, because the remote controller is built on the instance and
    // registered there.
    void SetUp() override
    {
        CartwallTestBase::SetUp();
        fRemoteController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fRemoteController.Get());
    }

    // Takes things down in the reverse direction: the control goes first, then the instance
    // forgets the remote controller before the fixture drops its own reference, and the base class
    // comes last.
    void TearDown() override
    {
        fControl = nullptr;
        fInstance.SetRemoteController(nullptr);
        fRemoteController = nullptr;
        DropTestModules();
        CartwallTestBase::TearDown();
    }

    // Through the instance's remote controller, as every source sends them.
    void Run(const QString& iCommand)
    {
        fRemoteController->ExecuteCommand(iCommand);
        Settle();
    }

    // Lists the playback nodes of the grid in routing order, so a test can compare the sequence as
    // well as the content. Nodes for item types and regions share the Cartwall prefix and are left
    // out, as they would change the counts.
    QStringList CartwallNodes() const
    {
        QStringList result;
        for (const TAudioRoutingNode& node : fModule->GetPlaybackRouting()->GetNodes())
            if (node.NodeID.startsWith(QLatin1String("Cartwall")) && !node.NodeID.contains(QLatin1String("_ItemType_"))
                && !node.NodeID.contains(QLatin1String("_Region")))
                result.append(node.NodeID);
        return result;
    }

    // Held by the fixture as well as set on the instance, so Run can call it directly. TearDown
    // has to clear both.
    TRef<TRemoteController> fRemoteController;
};

} // namespace

TEST_F(CartwallCommandsTest, ModeCommandsGoThroughTheLockRules)
{
    // One row: the mode set beforehand, the command, and the mode expected afterwards. Where
    // Before equals After, the command must have no effect.
    struct TCase
    {
        const char* Command;
        TCartwallOnAirMode Before;
        TCartwallOnAirMode After;
    };
    // An IF clause acts in the named mode alone, and a TOGGLE does nothing when the current mode
    // is neither of its two. VT is not left by a plain mode command, and a lower-case command is
    // ignored.
    const TCase cases[] = {
        {"CARTWALL MODE OFF AIR", oamOnAir, oamOffAir},
        {"CARTWALL MODE PFL", oamOnAir, oamPFL},
        {"CARTWALL MODE ON AIR IF OFF AIR", oamOffAir, oamOnAir},
        {"CARTWALL MODE ON AIR IF OFF AIR", oamPFL, oamPFL},
        {"CARTWALL MODE PFL IF ON AIR", oamOnAir, oamPFL},
        {"CARTWALL MODE OFF AIR IF PFL", oamPFL, oamOffAir},
        {"CARTWALL MODE TOGGLE ON AIR/OFF AIR", oamOnAir, oamOffAir},
        {"CARTWALL MODE TOGGLE ON AIR/OFF AIR", oamOffAir, oamOnAir},
        {"CARTWALL MODE TOGGLE ON AIR/OFF AIR", oamPFL, oamPFL},
        {"CARTWALL MODE TOGGLE OFF AIR/PFL", oamPFL, oamOffAir},
        {"CARTWALL MODE ON AIR", oamVT, oamVT},
        {"cartwall mode off air", oamOnAir, oamOnAir},
    };
    MakeControl(3, 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        // Each row needs its own starting mode, whatever the row before left behind. The VT row,
        // for one, ends in a mode that the ordinary command does not leave.
        fControl->SetOnAirModeEx(c.Before, true);
        Run(QString::fromLatin1(c.Command));
        EXPECT_EQ(fControl->GetOnAirMode(), c.After);
    }
}

TEST_F(CartwallCommandsTest, PageCommands)
{
    MakeControl(3, 1);
    // With the page made by the control this gives three pages. Commands count from 1 and
    // GetActivePageIndex from 0, so PAGE 2 is index 1.
    fControl->AddPage(false);
    fControl->AddPage(false);
    Run(QStringLiteral("CARTWALL PAGE 2"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 1);
    // Both numbers lie just outside the valid range 1 to 3, so the active page stays where it was.
    Run(QStringLiteral("CARTWALL PAGE 0"));
    Run(QStringLiteral("CARTWALL PAGE 4"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 1);
    // From index 1 the first command leads to 2 and the second wraps round to 0. PREVIOUS PAGE
    // then wraps the other way, from 0 to 2.
    Run(QStringLiteral("CARTWALL NEXT PAGE"));
    Run(QStringLiteral("CARTWALL NEXT PAGE"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    Run(QStringLiteral("CARTWALL PREVIOUS PAGE"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 2);
    // The higher index is deleted first, so that index 1 still names the intended page. With a
    // single page left, NEXT PAGE has to stay on index 0.
    fControl->DeletePage(2);
    fControl->DeletePage(1);
    Run(QStringLiteral("CARTWALL NEXT PAGE"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
}

TEST_F(CartwallCommandsTest, PerCartAndPerColumnActions)
{
    // Numbers run row by row from 1. On this grid of 3 columns and 2 rows, the cart at column 1,
    // row 1 gets 1 * 3 + 1 + 1 = 5.
    MakeControl(3, 2);
    const TRef<TAudioCartwallItem> one = AddCart(QStringLiteral("one"), 0, 0);
    const TRef<TAudioCartwallItem> two = AddCart(QStringLiteral("two"), 1, 0);
    const TRef<TAudioCartwallItem> three = AddCart(QStringLiteral("three"), 2, 0);
    const TRef<TAudioCartwallItem> five = AddCart(QStringLiteral("five"), 1, 1);
    // The casts give the braces one common element type, which the loop needs to deduce its list.
    // The players must be loaded before the START commands, whose result is checked without
    // further waiting.
    for (ICartwallItem* item : {static_cast<ICartwallItem*>(one.Get()), static_cast<ICartwallItem*>(two.Get()),
                                static_cast<ICartwallItem*>(three.Get()), static_cast<ICartwallItem*>(five.Get())})
        ASSERT_TRUE(Loaded(item));
    Run(QStringLiteral("CARTWALL 1 START"));
    EXPECT_EQ(PlayerOf(one.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL 1 VOLUME 50%"));
    EXPECT_NEAR(PlayerOf(one.Get())->GetVolume(), -6.02, 0.01);
    // The player state can be read directly after Run, but the logic engine's copy is polled,
    // since it may follow later.
    ASSERT_TRUE(WaitFor([&] {
        TParameterValue value;
        return fLogicEngine->TryGetParameterValue(QStringLiteral("Cartwall/Players/Player 1/State"), value)
               && value.ToString() == QStringLiteral("Playing");
    }));
    Run(QStringLiteral("CARTWALL STOP ALL"));
    EXPECT_EQ(PlayerOf(one.Get())->GetState(), psStopped);

    // Column 2 holds carts 2 and 5: START only starts the selected one, STOP stops them all.
    Run(QStringLiteral("CARTWALL 5 SELECT"));
    EXPECT_TRUE(five->GetSelected());
    // Cart 2 is started by its own number while unselected, so that both carts of the column are
    // running when COLUMN 2 STOP is checked.
    Run(QStringLiteral("CARTWALL 2 START"));
    Run(QStringLiteral("CARTWALL COLUMN 2 START"));
    EXPECT_EQ(PlayerOf(five.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL COLUMN 2 STOP"));
    EXPECT_EQ(PlayerOf(two.Get())->GetState(), psStopped);
    EXPECT_EQ(PlayerOf(five.Get())->GetState(), psStopped);
    // SELECTED CLOSE removes both selected neighbours.
    Run(QStringLiteral("CARTWALL 5 SELECT/DESELECT"));
    // The command toggles, and cart 5 was selected above. It must be deselected here, or SELECTED
    // CLOSE would take it too and the count below would be 1 instead of 2.
    EXPECT_FALSE(five->GetSelected());
    Run(QStringLiteral("CARTWALL 2 SELECT"));
    Run(QStringLiteral("CARTWALL 3 SELECT"));
    Run(QStringLiteral("CARTWALL SELECTED CLOSE"));
    // Carts 2 and 3 were added one after the other. A loop that removes an entry and then steps on
    // would skip the second, so both are looked up.
    EXPECT_EQ(Page().GetItems()->IndexOf(two.Get()), -1);
    EXPECT_EQ(Page().GetItems()->IndexOf(three.Get()), -1);
    EXPECT_EQ(Page().GetItems()->GetCount(), 2);
    Run(QStringLiteral("CARTWALL ALL CLOSE"));
    EXPECT_EQ(Page().GetItems()->GetCount(), 0);
}

TEST_F(CartwallCommandsTest, ColumnZeroMatchesNothingWhereNumbersFixNoCell)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> one = AddCart(QStringLiteral("one"), 0, 0);
    ASSERT_TRUE(Loaded(one.Get()));
    // In this numbering a number follows the occupied carts and not a fixed cell, so a column
    // cannot be worked out from it. Column 0 must not match that case by accident.
    fControl->SetNumbering(cnLeftToRightOccupied);
    Run(QStringLiteral("CARTWALL 1 START"));
    // An assertion, because the check after COLUMN 0 STOP proves nothing unless the cart was
    // playing.
    ASSERT_EQ(PlayerOf(one.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL COLUMN 0 STOP"));
    EXPECT_EQ(PlayerOf(one.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL 1 STOP"));
}

TEST_F(CartwallCommandsTest, LoadIntoACartNeedsFixedCellsAPositionOnTheGridAndTheRemotesPolicy)
{
    MakeControl(3, 1);
    const QString file = MakeTone(QStringLiteral("load.wav"), 2.0, 1000, -6);
    // The grid has 3 cells, so number 4 has no place and nothing is added.
    Run(QStringLiteral("CARTWALL 4 LOAD %1").arg(file));
    EXPECT_EQ(Page().GetItems()->GetCount(), 0);
    // Without numbering, 2 names no cell, although the same command succeeds below once numbering
    // is back.
    fControl->SetNumbering(cnNone);
    Run(QStringLiteral("CARTWALL 2 LOAD %1").arg(file));
    EXPECT_EQ(Page().GetItems()->GetCount(), 0);
    fControl->SetNumbering(cnLeftToRight);
    // A network remote without file commands is refused before the cartwall hears of it.
    fRemoteController->ExecuteCommandWithPolicy(QStringLiteral("CARTWALL 2 LOAD %1").arg(file),
                                                TCommandPolicy{false, QStringLiteral("Test")});
    Settle();
    EXPECT_EQ(Page().GetItems()->GetCount(), 0);
    Run(QStringLiteral("CARTWALL 2 LOAD %1").arg(file));
    ASSERT_EQ(Page().GetItems()->GetCount(), 1);
    // This reference is kept until the end of the test. It keeps the first item alive, so the
    // replacement cannot get the same address and the pointer comparison below is reliable.
    const TRef<ICartwallItem> item = Page().GetItems()->GetItem(0);
    EXPECT_EQ(item->GetIndex(), 2);
    // The rectangle holds left, top, right and bottom, with the last two exclusive. Number 2 is
    // the cell at zero-based column 1, hence 1, 0, 2, 1.
    EXPECT_EQ(item->GetRect(), (TCartwallRect{1, 0, 2, 1}));
    ASSERT_TRUE(Loaded(item.Get()));
    // Loading again replaces the cart at that number.
    Run(QStringLiteral("CARTWALL 2 LOAD %1").arg(file));
    ASSERT_EQ(Page().GetItems()->GetCount(), 1);
    EXPECT_NE(Page().GetItems()->GetItem(0).Get(), item.Get());
}

TEST_F(CartwallCommandsTest, LoadPageSwitchesToAnOpenPageAndLoadPresetReplacesThePages)
{
    MakeControl(3, 1);
    AddCart(QStringLiteral("a"), 0, 0);
    const QString page = Path(QStringLiteral("a.kcp"));
    Page().SaveToFile(page);
    // The new page becomes active at index 1, so a return to index 0 shows that the command
    // switched pages. The count of 2 afterwards shows that the file was not opened a second time.
    fControl->AddPage(true);
    // The command reaches the cartwall through its message queue.
    Run(QStringLiteral("CARTWALL LOAD PAGE %1").arg(page));
    EXPECT_TRUE(WaitFor([&] { return fControl->GetActivePageIndex() != 1; }));
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 2);
    const QString preset = Path(QStringLiteral("p.kcpx"));
    fControl->SavePageListToFile(preset);
    // Makes three pages before the load. Of the two present when the preset was saved, just the
    // first has a file, so one page with that name must remain.
    fControl->AddPage(true);
    // The preset loads on a thread of its own.
    Run(QStringLiteral("CARTWALL LOAD PRESET %1").arg(preset));
    ASSERT_TRUE(WaitFor([&] {
        return fControl->GetPages()->GetCount() == 1 && fControl->GetPages()->GetItem(0)->GetFilename() == page;
    }));
}

TEST_F(CartwallCommandsTest, ACartOnAirIsNeitherReplacedNorClosed)
{
    MakeControl(3, 1);
    const QString file = MakeTone(QStringLiteral("load.wav"), 5.0, 1000, -6);
    Run(QStringLiteral("CARTWALL 2 LOAD %1").arg(file));
    const TRef<IActiveCartwallItemList> items = Page().GetItems();
    ASSERT_EQ(items->GetCount(), 1);
    const TRef<ICartwallItem> item = items->GetItem(0);
    ASSERT_TRUE(Loaded(item.Get()));
    PlayerOf(item.Get())->Play();
    ASSERT_EQ(PlayerOf(item.Get())->GetState(), psPlaying);
    // Three ways that would remove the cart from its cell. Comparing the item pointer as well as
    // the count catches a replacement, which would leave the count at 1.
    for (const char* command : {"CARTWALL 2 LOAD %1", "CARTWALL 2 CLOSE", "CARTWALL ALL CLOSE"}) {
        SCOPED_TRACE(command);
        // Only the LOAD text has a place marker. For the other two, arg returns the text
        // unchanged.
        Run(QString::fromLatin1(command).arg(file));
        ASSERT_EQ(items->GetCount(), 1);
        EXPECT_EQ(items->GetItem(0).Get(), item.Get());
        EXPECT_EQ(PlayerOf(item.Get())->GetState(), psPlaying);
    }
    // The same CLOSE that was refused now works, so the refusal came from the playing state and
    // not from the command.
    PlayerOf(item.Get())->Stop();
    Run(QStringLiteral("CARTWALL 2 CLOSE"));
    EXPECT_EQ(items->GetCount(), 0);
}

TEST_F(CartwallCommandsTest, RelativeNamesAreFilesBelowTheRootFolderAsThePolicyChecksThem)
{
    // Relative names in the commands below are resolved against this folder, so it is set before
    // any of them run.
    fInstance.SetRootFolder(fFolder.path() + u'/');
    MakeControl(3, 1);
    MakeTone(QStringLiteral("relative.wav"), 2.0, 1000, -6);
    Run(QStringLiteral("CARTWALL 1 LOAD relative.wav"));
    ASSERT_EQ(Page().GetItems()->GetCount(), 1);
    const TRef<IAudioCartwallItem> item = Query<IAudioCartwallItem>(Page().GetItems()->GetItem(0));
    ASSERT_TRUE(item);
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item->GetPlaylistItem());
    ASSERT_TRUE(file);
    // The item stores the full path, not the name as typed.
    EXPECT_EQ(file->GetFilename(), Path(QStringLiteral("relative.wav")));
    EXPECT_TRUE(Loaded(item.Get()));

    Page().SaveToFile(Path(QStringLiteral("page.kcp")));
    fControl->AddPage(true);
    Run(QStringLiteral("CARTWALL LOAD PAGE page.kcp"));
    // The relative name is recognised as the page already open at index 0: the view switches and
    // the count stays at 2.
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 2);

    // A preset's page names resolve the same way.
    QFile preset(Path(QStringLiteral("relative.kcpx")));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write("<CartwallPages><CartwallPage Filename=\"page.kcp\"/></CartwallPages>");
    preset.close();
    Run(QStringLiteral("CARTWALL LOAD PRESET relative.kcpx"));
    ASSERT_TRUE(WaitFor([&] {
        // Waits for the cart as well as the page, since a page opened without its content would
        // satisfy the first condition alone.
        return fControl->GetPages()->GetCount() == 1 && fControl->GetPages()->GetItem(0)->GetItems()->GetCount() == 1;
    }));
    EXPECT_EQ(fControl->GetPages()->GetItem(0)->GetFilename(), Path(QStringLiteral("page.kcp")));
}

TEST_F(CartwallCommandsTest, APresetOpensAtMostTheLimitOfPagesAndSaysSo)
{
    MakeControl(3, 1);
    Page().SetCaption(QStringLiteral("One of many"));
    const QString page = Path(QStringLiteral("a.kcp"));
    Page().SaveToFile(page);
    QString xml = QStringLiteral("<CartwallPages>");
    // All entries name the same file, so one saved page is enough. It also means that repeated
    // names in a preset each open a page of their own, up to the limit.
    for (int entry = 0; entry < cMaxPresetPages + 50; ++entry)
        xml += QStringLiteral("<CartwallPage Filename=\"%1\"/>").arg(page);
    QFile preset(Path(QStringLiteral("many.kcpx")));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write((xml + QStringLiteral("</CartwallPages>")).toUtf8());
    preset.close();
    Run(QStringLiteral("CARTWALL LOAD PRESET %1").arg(preset.fileName()));
    const QString warning = QStringLiteral("A cartwall preset names %1 pages: only the first %2 are opened")
                                .arg(cMaxPresetPages + 50)
                                .arg(cMaxPresetPages);
    // Compares the whole message, so both numbers in it are checked: the count in the preset and
    // the limit.
    const auto warned = [&] {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Category == lcWarning && entry.Message == warning)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] {
        const TRef<ICartwallPageControlList> pages = fControl->GetPages();
        // The count is tested before the last page is fetched. The short circuit keeps GetItem
        // from being called with an index that does not exist yet.
        return warned() && pages->GetCount() == cMaxPresetPages
               && pages->GetItem(cMaxPresetPages - 1)->GetFilename() == page;
    }));
}

TEST_F(CartwallCommandsTest, TheModuleKeepsTheRoutingNodesOfTheGrid)
{
    // The grid size is configured before the module is made, so that Initialize builds nodes for 3
    // by 1 players.
    Configure(QStringLiteral("PlayerCountX"), QStringLiteral("3"));
    Configure(QStringLiteral("PlayerCountY"), QStringLiteral("1"));
    const TRef<TCartwallModule> module = MakeInstanceObject<TCartwallModule>(&fInstance);
    fModules->Add(module.Get());
    module->Initialize();
    // The order matters: the general pair, then a pair for each player, then the pair numbered 0.
    EXPECT_EQ(CartwallNodes(),
              (QStringList{QStringLiteral("Cartwall_OnAir"), QStringLiteral("Cartwall_PFL"),
                           QStringLiteral("Cartwall_1_OnAir"), QStringLiteral("Cartwall_1_PFL"),
                           QStringLiteral("Cartwall_2_OnAir"), QStringLiteral("Cartwall_2_PFL"),
                           QStringLiteral("Cartwall_3_OnAir"), QStringLiteral("Cartwall_3_PFL"),
                           QStringLiteral("Cartwall_0_OnAir"), QStringLiteral("Cartwall_0_PFL")}));
    module->RecreateDeviceConfig(2);
    // Two players, the general entry and entry 0 make 4 entries of 2 nodes each, which is 8.
    EXPECT_EQ(CartwallNodes().size(), 8);
    EXPECT_FALSE(CartwallNodes().contains(QStringLiteral("Cartwall_3_OnAir")));
    fModules->Add(MakeInstanceObject<TTestVTCartwallModule>(&fInstance).Get());
    module->RecreateDeviceConfig(3);
    // With the VT module present an entry has 3 nodes: 3 players plus the general entry and entry
    // 0 give 5 * 3 = 15.
    EXPECT_EQ(CartwallNodes().size(), 15);
    EXPECT_TRUE(CartwallNodes().contains(QStringLiteral("Cartwall_0_VT")));
    // The controller comes from the module.
    const TRef<ICartwallControl> control = module->CreateCartwallControl();
    EXPECT_EQ(control->GetPlayerCount(), 3);

    const TRef<IStrings> commands = module->GetCommandList();
    EXPECT_EQ(commands->GetItem(0), QStringLiteral("CARTWALL MODE ON AIR"));
    EXPECT_EQ(commands->GetItem(20), QStringLiteral("CARTWALL ALL CLICK"));
    // For this grid the sum is 110. Index 20, checked above, is the first entry after the leading
    // block of 20.
    EXPECT_EQ(commands->GetCount(), 20 + 30 + 3 + 3 * 19);
    EXPECT_TRUE(commands->Contains(QStringLiteral("CARTWALL 3 VOLUME")));
    EXPECT_FALSE(commands->Contains(QStringLiteral("CARTWALL 4 START")));
}

TEST_F(CartwallCommandsTest, CommandsSentWithNetcatToTheTCPServerAct)
{
    MakeControl(3, 1);
    fControl->AddPage(false);
    fControl->AddPage(false);
    // Kept because the steps change the active page. The checks on carts and players must go on
    // looking at the page that holds them.
    const TRef<ICartwallPageControl> first = fControl->GetActivePage();
    TRef<TAudioCartwallItem> carts[3];
    for (int column = 0; column < 3; ++column) {
        carts[column] = AddCart(QStringLiteral("cart%1").arg(column + 1), column, 0);
        ASSERT_TRUE(Loaded(carts[column].Get()));
    }
    const QString file = MakeTone(QStringLiteral("loaded.wav"), 2.0, 1000, -6);
    // Commands from the network: LOAD needs file commands on and a file below the allowed roots.
    fConfig->WriteString(QStringLiteral("remote"), QStringLiteral("Commands"), QStringLiteral("FileRoots"),
                         fFolder.path());
    const TRef<TTCPServerRemote> server = MakeInstanceObject<TTCPServerRemote>(&fInstance);
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The number
    // actually used is read back through ListeningPort.
    server->SetField(QStringLiteral("Port"), 0);
    server->SetField(QStringLiteral("AllowFileCommands"), true);
    fRemoteController->Add(static_cast<IRemote*>(server.Get()));
    server->SetActive(true);
    ASSERT_NE(server->ListeningPort(), 0);

    // Takes the cart number as the commands use it, from 1, and looks the item up in the
    // zero-based array.
    const auto state = [&](int iNumber) { return first->GetPlayerControlOfItem(carts[iNumber - 1].Get())->GetState(); };
    // Gives an empty string while the parameter does not exist, so a step simply goes on waiting.
    const auto firstPlayerState = [&] {
        TParameterValue value;
        return fLogicEngine->TryGetParameterValue(QStringLiteral("Cartwall/Players/Player 1/State"), value)
                   ? value.ToString()
                   : QString();
    };
    const auto count = [&] { return first->GetItems()->GetCount(); };
    const auto has = [&](int iNumber) { return bool(first->GetItems()->FindByIndex(iNumber)); };
    // Lines may hold several commands separated by line breaks. Done is polled until it holds; it
    // captures locals by reference, which outlive the loop below.
    struct TStep
    {
        QString Lines;
        std::function<bool()> Done;
    };
    // What must be ignored comes before a command that acts, which the step
    // waits for: the lines of one connection run in order.
    const TStep steps[] = {
        {"CARTWALL PAGE 2", [&] { return fControl->GetActivePageIndex() == 1; }},
        {"CARTWALL NEXT PAGE", [&] { return fControl->GetActivePageIndex() == 2; }},
        {"CARTWALL NEXT PAGE", [&] { return fControl->GetActivePageIndex() == 0; }},
        {"cartwall 1 start\nCartwall 1 Start\nCARTWALL 3 START",
         [&] { return state(3) == psPlaying && state(1) == psStopped; }},
        {"CARTWALL 1 START", [&] { return state(1) == psPlaying && firstPlayerState() == QStringLiteral("Playing"); }},
        {"CARTWALL 1 STOP", [&] { return state(1) == psStopped && firstPlayerState() == QStringLiteral("Stopped"); }},
        {"CARTWALL 2 START", [&] { return state(2) == psPlaying; }},
        {"CARTWALL COLUMN 2 STOP", [&] { return state(2) == psStopped && state(3) == psPlaying; }},
        {"CARTWALL COLUMN 3 STOP", [&] { return state(3) == psStopped; }},
        {"CARTWALL 2 SELECT\nCARTWALL 3 SELECT\nCARTWALL SELECTED CLOSE",
         [&] { return count() == 1 && first->GetItems()->IndexOf(carts[0].Get()) == 0; }},
        {QStringLiteral("CARTWALL 4 LOAD %1\nCARTWALL 2 LOAD %1").arg(file),
         [&] { return count() == 2 && has(2) && !has(4); }},
        {"CARTWALL ALL CLOSE", [&] { return count() == 0; }},
    };
    const QString port = QString::number(server->ListeningPort());
    // Steps build on each other and cannot be reordered. For example, the lower-case starts are
    // sent before CARTWALL 3 START: once cart 3 plays, they have been handled, and cart 1 must
    // still be stopped.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Lines.toStdString());
        // With -N, nc shuts down its sending side at the end of the input, so the connection can
        // end and the process return. The added line break completes the last command.
        const TProcessResult nc = RunExternal(QStringLiteral("nc"),
                                              {QStringLiteral("-N"), QStringLiteral("127.0.0.1"), port},
                                              (step.Lines + QLatin1Char('\n')).toUtf8());
        EXPECT_EQ(nc.ExitCode, 0) << nc.Errors.toStdString();
        EXPECT_TRUE(WaitFor(step.Done));
    }
    // Ends the network side while the control and the carts still exist, before TearDown begins to
    // drop them.
    server->SetActive(false);
}
