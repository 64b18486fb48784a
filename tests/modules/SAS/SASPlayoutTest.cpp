// The SAS remote in front of the real playout: the console's fader opens
// and a real player plays a file on the no-audio device in real time; the
// fader closes and the player pauses or stops.

#include "modules/SAS/SASTransports.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Playout/RemotePlayoutTestBase.h"
#include "Support/FakeConsole.h"

#include "modules/SAS/SASTestSupport.h"

namespace {

constexpr int cFader = 3;

// Player 1-1 plays the console source "MIC1".
class SASPlayoutTest : public TRemotePlayoutTestBase
{
protected:
    void SetUp() override
    {
        TRemotePlayoutTestBase::SetUp();
    }

    void ReleaseRemote() override { fRemote.Reset(); }

    void StartRemote(TFakeConsole& iConsole, TSASPlayerOptions iOptions)
    {
        ASSERT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        fRemote = MakeInstanceObject<TIPSASRemote>(&fInstance);
        TSASRemoteConfigData data;
        data.PlayerConfig.At(0, 0) = {QStringLiteral("MIC1"), iOptions};
        fRemote->SetConfigData(data);
        fRemote->SetHost(QStringLiteral("127.0.0.1"));
        fRemote->SetPort(iConsole.Port());
        fController->Add(static_cast<IRemote*>(fRemote.Get()));
        ASSERT_TRUE(iConsole.WaitForPackets(2));
        iConsole.SendPacket(SAS_SOURCE_SELECTED, SourceSelected(QStringLiteral("MIC1"), cFader));
        ASSERT_TRUE(WaitFor([&] { return fRemote->GetFader(QStringLiteral("MIC1")) == cFader; }));
    }

    void PlayAndClose(TSASPlayerOptions iOptions, TPlayerState iClosed);

    TRef<TIPSASRemote> fRemote;
};

void SASPlayoutTest::PlayAndClose(TSASPlayerOptions iOptions, TPlayerState iClosed)
{
    TFakeConsole console(QStringLiteral("sas"));
    StartRemote(console, iOptions);
    TPlaybackControl& control = *fControl;
    Add(control, {Tone(QStringLiteral("Morning News"), 20.0)});
    ASSERT_EQ(Held(control, 0), QStringLiteral("Morning News"));
    ASSERT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().State == psLoaded; }));

    console.SendPacket(SAS_FADERSTATUS, Bytes({cFader, 2}));
    ASSERT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().State == psPlaying; }));
    // Its audio really goes out: the no-audio device renders the file on.
    const qint64 tenthOfASecond = qint64(fRate) / 10;
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().Rendered.Frame >= tenthOfASecond; }));

    console.SendPacket(SAS_FADERSTATUS, Bytes({cFader, 0}));
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetSnapshot().State == iClosed; }))
        << int(control.Player(0)->GetSnapshot().State);
}

TEST_F(SASPlayoutTest, TheOpenFaderPlaysTheLoadedFileAndTheClosedOnePausesIt)
{
    PlayAndClose({spoPFL, spoUsePause}, psPaused);
}

TEST_F(SASPlayoutTest, WithoutPauseStopTheClosedFaderStopsThePlayer)
{
    // A stopped player of a playlist lets its item go.
    PlayAndClose({spoPFL}, psEmpty);
}

} // namespace
