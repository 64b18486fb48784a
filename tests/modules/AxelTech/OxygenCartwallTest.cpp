// The Oxygen remote's cartwall channel in front of the real cartwall: the
// channel's reports switch the cartwall's on-air mode through the
// instance's command router.

#include "modules/AxelTech/OxygenRemote.h"

#include "Cartwall/CartwallTestSupport.h"
#include "Remotes/Core/RemoteController.h"
#include "Support/FakeConsole.h"
#include "modules/AxelTech/AxelTechEnumerationTables.h"

namespace {

class OxygenCartwallTest : public CartwallTestBase
{
protected:
    // The base comes first because it prepares what this fixture builds on. The controller is
    // active before a test adds its remote, so the remote needs no SetActive call of its own.
    void SetUp() override
    {
        CartwallTestBase::SetUp();
        RegisterAxelTechEnumerationTables();
        fRemoteController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fRemoteController.Get());
        fRemoteController->SetActive(true);
    }

    // Takes things down in reverse: the controller stops and lets go of its remotes, then the
    // fixture drops its own references. The instance forgets the controller before the last
    // reference here is released, and the base is torn down at the end.
    void TearDown() override
    {
        fRemoteController->SetActive(false);
        fRemoteController->Clear();
        fRemote.Reset();
        fControl = nullptr;
        fInstance.SetRemoteController(nullptr);
        fRemoteController = nullptr;
        DropTestModules();
        CartwallTestBase::TearDown();
    }

    TRef<TRemoteController> fRemoteController;
    TRef<TOxygenRemote> fRemote;
};

TEST_F(OxygenCartwallTest, TheCartwallChannelSwitchesTheCartwallsMode)
{
    TFakeConsole console(QStringLiteral("oxygen"));
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    MakeControl(3, 1);
    // Starts off air so that the first step is a real change of mode.
    fControl->SetOnAirModeEx(oamOffAir, true);
    fRemote = MakeInstanceObject<TOxygenRemote>(&fInstance);
    TOxygenRemoteConfigData data;
    data.CartwallChannel = 4;
    fRemote->SetConfigData(data);
    fRemote->SetHost(QStringLiteral("127.0.0.1"));
    fRemote->SetPort(console.Port());
    fRemoteController->Add(static_cast<IRemote*>(fRemote.Get()));
    // The three lines are the subscriptions for ON, GAIN and PFL of channel 4. Waiting for them
    // makes sure the remote is connected before reports are sent.
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 3));

    struct TStep
    {
        const char* Line;
        TCartwallOnAirMode Mode;
    };
    // The order matters: the on-air and PFL commands apply when the cartwall is off air, so each
    // of these modes is left again before the next one is tried.
    const TStep steps[] = {
        {"CH 4 ON=1", oamOnAir},
        {"CH 4 ON=0", oamOffAir},
        {"CH 4 PFL=1", oamPFL},
        {"CH 4 PFL=0", oamOffAir},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Line);
        console.SendLine(QString::fromUtf8(step.Line));
        EXPECT_TRUE(WaitFor([&] { return fControl->GetOnAirMode() == step.Mode; }))
            << "mode " << int(fControl->GetOnAirMode());
    }
}

} // namespace
