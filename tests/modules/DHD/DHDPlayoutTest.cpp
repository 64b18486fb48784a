// The DHD remote in front of the real playout: its start logic goes
// through the instance's command router to a real player that plays a
// file on the no-audio device in real time, and the player's own state
// messages drive the state logics the console reads.

#include "modules/DHD/DHDRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Playout/RemotePlayoutTestBase.h"
#include "Support/FakeConsole.h"
#include "modules/DHD/DHDEnumerationTables.h"

#include "modules/DHD/DHDTestSupport.h"


inline void PrintTo(const TFakeConsole::TPacket& iPacket, std::ostream* oStream)
{
    *oStream << std::hex << iPacket.ID << std::dec << ": " << iPacket.Data.toHex(' ').toStdString();
}

namespace {

constexpr quint32 cFaderOn = 0x11020000;

// Player 1-1: start logic 10, state logics 20 (Idle), 21 (Ready), 22
// (Active), on channel 5 (outside automation a player without a fader
// shows nothing on the console).
class DHDPlayoutTest : public TRemotePlayoutTestBase
{
protected:
    void SetUp() override
    {
        TRemotePlayoutTestBase::SetUp();
        RegisterDHDEnumerationTables();
    }

    void ReleaseRemote() override { fRemote.Reset(); }

    // On the router's list, as the program's remote configuration puts it.
    void StartRemote(TFakeConsole& iConsole)
    {
        ASSERT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        fRemote = MakeInstanceObject<TDHDRemote>(&fInstance);
        TDHDRemoteConfigData data;
        TDHDPlayerConfig& player = data.PlayerConfig.At(0, 0);
        player.StartLogic = 10;
        player.StateLogic = {20, 21, 22};
        player.FaderChannel = 5;
        fRemote->SetConfigData(data);
        fRemote->SetHostname(QStringLiteral("127.0.0.1"));
        fRemote->SetTCPPort(iConsole.Port());
        fController->Add(static_cast<IRemote*>(fRemote.Get()));
        ASSERT_TRUE(iConsole.WaitFor(QStringLiteral("connected")));
    }

    TRef<TDHDRemote> fRemote;
};

TEST_F(DHDPlayoutTest, TheStartLogicPlaysTheLoadedFileAndTheStateLogicsFollowThePlayer)
{
    TFakeConsole console(QStringLiteral("dhd-tcp"));
    StartRemote(console);
    TPlaybackControl& control = *fControl;

    // Loading the file into player 1-1: Ready, and nothing else yet.
    Add(control, {Tone(QStringLiteral("Morning News"), 20.0)});
    ASSERT_EQ(Held(control, 0), QStringLiteral("Morning News"));
    ASSERT_TRUE(console.WaitForPackets(2));
    console.Settle();
    EXPECT_EQ(console.Packets(), (QList<TFakeConsole::TPacket>{{cLogic, LogicData(20, false)},
                                                               {cLogic, LogicData(21, true)}}));
    EXPECT_EQ(control.Player(0)->GetSnapshot().State, psLoaded);

    // The console's start logic: the player plays; its channel goes on and Active follows.
    console.Forget();
    console.SendPacket(cLogic, LogicData(10, true));
    ASSERT_TRUE(console.WaitForPackets(3));
    EXPECT_EQ(console.Packets(), (QList<TFakeConsole::TPacket>{{cFaderOn, Word(4096 + 5) + '\1'},
                                                               {cLogic, LogicData(21, false)},
                                                               {cLogic, LogicData(22, true)}}));
    EXPECT_EQ(control.Player(0)->GetSnapshot().State, psPlaying);
    // Its audio really goes out: the no-audio device renders the file on.
    const qint64 halfSecond = qint64(fRate) / 2;
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().Rendered.Frame >= halfSecond; }))
        << "rendered up to frame " << control.Player(0)->GetSnapshot().Rendered.Frame;
    EXPECT_EQ(control.Player(0)->GetSnapshot().State, psPlaying);
}

} // namespace
