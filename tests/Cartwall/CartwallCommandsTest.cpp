#include "Cartwall/CartwallCommands.h"

#include "Cartwall/CartwallModule.h"
#include "Cartwall/CartwallTestSupport.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/AudioRoutingIntf.h"
#include "Remotes/RemoteController.h"

#include <gtest/gtest.h>

namespace {

class TTestVTCartwallModule final : public TModule, public virtual IVTCartwallModule
{
public:
    using TModule::TModule;

private:
    ~TTestVTCartwallModule() override = default;
};

class CartwallCommandsTest : public CartwallTestBase
{
protected:
    void SetUp() override
    {
        CartwallTestBase::SetUp();
        fRemoteController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fRemoteController.Get());
    }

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

    QStringList CartwallNodes() const
    {
        QStringList result;
        for (const TAudioRoutingNode& node : fModule->GetPlaybackRouting()->GetNodes())
            if (node.NodeID.startsWith(QLatin1String("Cartwall")) && !node.NodeID.contains(QLatin1String("_ItemType_"))
                && !node.NodeID.contains(QLatin1String("_Region")))
                result.append(node.NodeID);
        return result;
    }

    TRef<TRemoteController> fRemoteController;
};

} // namespace

TEST_F(CartwallCommandsTest, ModeCommandsGoThroughTheLockRules)
{
    struct TCase
    {
        const char* Command;
        TCartwallOnAirMode Before;
        TCartwallOnAirMode After;
    };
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
        fControl->SetOnAirModeEx(c.Before, true);
        Run(QString::fromLatin1(c.Command));
        EXPECT_EQ(fControl->GetOnAirMode(), c.After);
    }
}

TEST_F(CartwallCommandsTest, PageCommands)
{
    MakeControl(3, 1);
    fControl->AddPage(false);
    fControl->AddPage(false);
    Run(QStringLiteral("CARTWALL PAGE 2"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 1);
    Run(QStringLiteral("CARTWALL PAGE 0"));
    Run(QStringLiteral("CARTWALL PAGE 4"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 1);
    Run(QStringLiteral("CARTWALL NEXT PAGE"));
    Run(QStringLiteral("CARTWALL NEXT PAGE"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    Run(QStringLiteral("CARTWALL PREVIOUS PAGE"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 2);
    fControl->DeletePage(2);
    fControl->DeletePage(1);
    Run(QStringLiteral("CARTWALL NEXT PAGE"));
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
}

TEST_F(CartwallCommandsTest, PerCartAndPerColumnActions)
{
    MakeControl(3, 2);
    const TRef<TAudioCartwallItem> one = AddCart(QStringLiteral("one"), 0, 0);
    const TRef<TAudioCartwallItem> two = AddCart(QStringLiteral("two"), 1, 0);
    const TRef<TAudioCartwallItem> three = AddCart(QStringLiteral("three"), 2, 0);
    const TRef<TAudioCartwallItem> five = AddCart(QStringLiteral("five"), 1, 1);
    for (ICartwallItem* item : {static_cast<ICartwallItem*>(one.Get()), static_cast<ICartwallItem*>(two.Get()),
                                static_cast<ICartwallItem*>(three.Get()), static_cast<ICartwallItem*>(five.Get())})
        ASSERT_TRUE(Loaded(item));
    Run(QStringLiteral("CARTWALL 1 START"));
    EXPECT_EQ(PlayerOf(one.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL 1 VOLUME 50%"));
    EXPECT_NEAR(PlayerOf(one.Get())->GetVolume(), -6.02, 0.01);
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
    Run(QStringLiteral("CARTWALL 2 START"));
    Run(QStringLiteral("CARTWALL COLUMN 2 START"));
    EXPECT_EQ(PlayerOf(five.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL COLUMN 2 STOP"));
    EXPECT_EQ(PlayerOf(two.Get())->GetState(), psStopped);
    EXPECT_EQ(PlayerOf(five.Get())->GetState(), psStopped);
    // SELECTED CLOSE removes both selected neighbours.
    Run(QStringLiteral("CARTWALL 5 SELECT/DESELECT"));
    EXPECT_FALSE(five->GetSelected());
    Run(QStringLiteral("CARTWALL 2 SELECT"));
    Run(QStringLiteral("CARTWALL 3 SELECT"));
    Run(QStringLiteral("CARTWALL SELECTED CLOSE"));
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
    fControl->SetNumbering(cnLeftToRightOccupied);
    Run(QStringLiteral("CARTWALL 1 START"));
    ASSERT_EQ(PlayerOf(one.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL COLUMN 0 STOP"));
    EXPECT_EQ(PlayerOf(one.Get())->GetState(), psPlaying);
    Run(QStringLiteral("CARTWALL 1 STOP"));
}

TEST_F(CartwallCommandsTest, LoadIntoACartNeedsFixedCellsAPositionOnTheGridAndTheRemotesPolicy)
{
    MakeControl(3, 1);
    const QString file = MakeTone(QStringLiteral("load.wav"), 2.0, 1000, -6);
    Run(QStringLiteral("CARTWALL 4 LOAD %1").arg(file));
    EXPECT_EQ(Page().GetItems()->GetCount(), 0);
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
    const TRef<ICartwallItem> item = Page().GetItems()->GetItem(0);
    EXPECT_EQ(item->GetIndex(), 2);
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
    fControl->AddPage(true);
    Run(QStringLiteral("CARTWALL LOAD PAGE %1").arg(page));
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 2);
    const QString preset = Path(QStringLiteral("p.kcpx"));
    fControl->SavePageListToFile(preset);
    fControl->AddPage(true);
    Run(QStringLiteral("CARTWALL LOAD PRESET %1").arg(preset));
    ASSERT_EQ(fControl->GetPages()->GetCount(), 1);
    EXPECT_EQ(fControl->GetPages()->GetItem(0)->GetFilename(), page);
}

TEST_F(CartwallCommandsTest, TheModuleKeepsTheRoutingNodesOfTheGrid)
{
    Configure(QStringLiteral("PlayerCountX"), QStringLiteral("3"));
    Configure(QStringLiteral("PlayerCountY"), QStringLiteral("1"));
    const TRef<TCartwallModule> module = MakeInstanceObject<TCartwallModule>(&fInstance);
    fModules->Add(module.Get());
    module->Initialize();
    EXPECT_EQ(CartwallNodes(),
              (QStringList{QStringLiteral("Cartwall_OnAir"), QStringLiteral("Cartwall_PFL"),
                           QStringLiteral("Cartwall_1_OnAir"), QStringLiteral("Cartwall_1_PFL"),
                           QStringLiteral("Cartwall_2_OnAir"), QStringLiteral("Cartwall_2_PFL"),
                           QStringLiteral("Cartwall_3_OnAir"), QStringLiteral("Cartwall_3_PFL"),
                           QStringLiteral("Cartwall_0_OnAir"), QStringLiteral("Cartwall_0_PFL")}));
    module->RecreateDeviceConfig(2);
    EXPECT_EQ(CartwallNodes().size(), 8);
    EXPECT_FALSE(CartwallNodes().contains(QStringLiteral("Cartwall_3_OnAir")));
    fModules->Add(MakeInstanceObject<TTestVTCartwallModule>(&fInstance).Get());
    module->RecreateDeviceConfig(3);
    EXPECT_EQ(CartwallNodes().size(), 15);
    EXPECT_TRUE(CartwallNodes().contains(QStringLiteral("Cartwall_0_VT")));
    // The controller comes from the module.
    const TRef<ICartwallControl> control = module->CreateCartwallControl();
    EXPECT_EQ(control->GetPlayerCount(), 3);

    const TRef<IStrings> commands = module->GetCommandList();
    EXPECT_EQ(commands->GetItem(0), QStringLiteral("CARTWALL MODE ON AIR"));
    EXPECT_EQ(commands->GetItem(20), QStringLiteral("CARTWALL ALL CLICK"));
    EXPECT_EQ(commands->GetCount(), 20 + 30 + 3 + 3 * 19);
    EXPECT_TRUE(commands->Contains(QStringLiteral("CARTWALL 3 VOLUME")));
    EXPECT_FALSE(commands->Contains(QStringLiteral("CARTWALL 4 START")));
}
