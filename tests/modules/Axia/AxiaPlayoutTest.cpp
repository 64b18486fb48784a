// The Axia remote in front of the real playout: a GPO line from the fake
// node goes through the instance's command router to a real player that
// plays a file on the no-audio device in real time.

#include "modules/Axia/AxiaRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Playout/RemotePlayoutTestBase.h"
#include "Support/FakeConsole.h"
#include "modules/Axia/AxiaEnumerationTables.h"

namespace {

// Player 1-2 on GPIO port 3, with the default options (PFL, PAUSE/STOP).
class AxiaPlayoutTest : public TRemotePlayoutTestBase
{
protected:
    void SetUp() override
    {
        TRemotePlayoutTestBase::SetUp();
        RegisterAxiaEnumerationTables();
    }

    void ReleaseRemote() override { fRemote.Reset(); }

    void StartRemote(TFakeConsole& iConsole)
    {
        ASSERT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        fRemote = MakeInstanceObject<TAxiaRemote>(&fInstance);
        TAxiaRemoteConfigData data;
        data.PlayerConfig.At(0, 1).GPIO = 3;
        fRemote->SetConfigData(data);
        fRemote->SetHost(QStringLiteral("127.0.0.1"));
        fRemote->SetPort(iConsole.Port());
        fController->Add(static_cast<IRemote*>(fRemote.Get()));
        ASSERT_TRUE(iConsole.WaitFor(QStringLiteral("line"), 2));
    }

    TRef<TAxiaRemote> fRemote;
};

TEST_F(AxiaPlayoutTest, GPOPinsStartPauseStopAndPFLARealPlayer)
{
    TFakeConsole console(QStringLiteral("lwrp"));
    StartRemote(console);
    TPlaybackControl& control = *fControl;
    Add(control, {Tone(QStringLiteral("Jingle"), 20.0), Tone(QStringLiteral("Morning News"), 20.0)});
    ASSERT_EQ(Held(control, 1), QStringLiteral("Morning News"));
    EXPECT_EQ(control.Player(1)->GetSnapshot().State, psLoaded);

    // PREV low and high on the loaded player: PFL on and off, as the option asks.
    console.SendLine(QStringLiteral("GPO 3 hhLhh"));
    ASSERT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().PFL; }));
    console.SendLine(QStringLiteral("GPO 3 hhHhh"));
    ASSERT_TRUE(WaitFor([&] { return !control.Player(1)->GetSnapshot().PFL; }));

    // START low: the player plays, and its audio goes out on the no-audio device.
    console.SendLine(QStringLiteral("GPO 3 hhhLh"));
    ASSERT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().State == psPlaying; }));
    const qint64 quarterSecond = qint64(fRate) / 4;
    EXPECT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().Rendered.Frame >= quarterSecond; }));
    EXPECT_EQ(control.Player(0)->GetSnapshot().State, psLoaded);

    // STOP low: PAUSE/STOP of a playing player pauses it.
    console.SendLine(QStringLiteral("GPO 3 hhhhL"));
    ASSERT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().State != psPlaying; }));
    EXPECT_EQ(control.Player(1)->GetSnapshot().State, psPaused);
}

} // namespace
