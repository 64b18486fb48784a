// The Lawo consumer remote in front of the real playout: the console's
// fader start on an open channel goes through the instance's command router
// to a real player that plays on the no-audio device in real time, and the
// fader closing pauses or stops it again.

#include "modules/EmberPlus/LawoEmberPlusConsumerRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Playout/RemotePlayoutTestBase.h"
#include "Support/FakeEmberProvider.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"

namespace {

class EmberPlusPlayoutTest : public TRemotePlayoutTestBase
{
protected:
    void SetUp() override
    {
        TRemotePlayoutTestBase::SetUp();
        RegisterEmberPlusEnumerationTables();
    }

    void ReleaseRemote() override { fRemote.Reset(); }

    // Ruby's MIC 1 on player 1-2, on the router's list.
    void StartRemote(TFakeEmberProvider& iProvider)
    {
        ASSERT_TRUE(iProvider.Available()) << iProvider.Error().toStdString();
        fRemote = MakeInstanceObject<TLawoEmberPlusConsumerRemote>(&fInstance);
        TLawoEmberPlusConsumerRemoteConfigData data;
        data.ProductID = QStringLiteral("Ruby");
        data.PlayerConfig.At(0, 1).SourceName = QStringLiteral("MIC 1");
        fRemote->SetConfigData(data);
        fRemote->SetHost(QStringLiteral("127.0.0.1"));
        fRemote->SetPort(iProvider.Port());
        fController->Add(static_cast<IRemote*>(fRemote.Get()));
        ASSERT_TRUE(iProvider.WaitFor(QStringLiteral("connected")));
        // The whole tree is read when the channel's parameter is known.
        ASSERT_TRUE(WaitFor([&] {
            return !fRemote->GetParameterValue(QStringLiteral("Ruby/Sources/MIC 1/DSP/Input/Channel On")).isEmpty();
        }));
    }

    TRef<TLawoEmberPlusConsumerRemote> fRemote;
};

TEST_F(EmberPlusPlayoutTest, FaderStartOnAnOpenChannelPlaysThePlayerAndTheFaderClosingStopsIt)
{
    TFakeEmberProvider provider;
    StartRemote(provider);
    TPlaybackControl& control = *fControl;
    Add(control, {Tone(QStringLiteral("Jingle"), 20.0), Tone(QStringLiteral("Morning News"), 20.0)});
    ASSERT_EQ(Held(control, 1), QStringLiteral("Morning News"));

    provider.Set(QStringLiteral("Ruby/Sources/MIC 1/DSP/Input/Channel On"), true);
    provider.Set(QStringLiteral("Ruby/Sources/MIC 1/States/Fader Result Start"), true);
    ASSERT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().State == psPlaying; }))
        << "state " << int(control.Player(1)->GetSnapshot().State);
    const qint64 halfSecond = qint64(fRate) / 2;
    EXPECT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().Rendered.Frame >= halfSecond; }));
    EXPECT_NE(control.Player(0)->GetSnapshot().State, psPlaying);

    provider.Set(QStringLiteral("Ruby/Sources/MIC 1/States/Fader Result Start"), false);
    EXPECT_TRUE(WaitFor([&] { return control.Player(1)->GetSnapshot().State != psPlaying; }))
        << "state " << int(control.Player(1)->GetSnapshot().State);
}

} // namespace
