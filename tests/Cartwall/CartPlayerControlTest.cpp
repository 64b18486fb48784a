#include "Cartwall/CartPlayerControl.h"

#include "Cartwall/CartwallTestSupport.h"
#include "Foundation/LevelTools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace {

class CartPlayerControlTest : public CartwallTestBase
{
protected:
    void SetUp() override
    {
        CartwallTestBase::SetUp();
        fObserver = std::make_unique<TPostRecorder>(fInstance.Dispatcher());
        MakeControl(3, 1);
    }

    void TearDown() override
    {
        fControl = nullptr;
        Settle();
        fObserver.reset();
        CartwallTestBase::TearDown();
    }

    int Count(TMessageType iType, int iCondition = -1) const
    {
        int count = 0;
        for (const TMessageRec& message : fObserver->Messages())
            if (message.MessageType == iType && (iCondition < 0 || message.Data.value(1).toInt() == iCondition))
                ++count;
        return count;
    }

    double RMS(const QString& iFile) const { return StatValue(SoxStat(iFile), QStringLiteral("RMS     amplitude")); }

    // Made and dropped with the dispatch threads: what it records refers to items.
    std::unique_ptr<TPostRecorder> fObserver;
};

} // namespace

TEST_F(CartPlayerControlTest, ACartStartsInTheBlockOfItsCommandAndPlaysAtItsVolume)
{
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get())) << PlayerOf(item.Get())->GetErrorMessage().toStdString();
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    EXPECT_TRUE(fRoutingIDs.contains(QStringLiteral("Cartwall_1_OnAir")));
    // PFL and voice tracking are routed once first used.
    EXPECT_FALSE(fRoutingIDs.contains(QStringLiteral("Cartwall_1_PFL")));
    EXPECT_LT(MaxAmplitude(RenderMixer(fMixerChannel, 0.05, QStringLiteral("before.wav"))), 1e-4);

    player->Play();
    EXPECT_EQ(player->GetState(), psPlaying);
    // One block of 10 ms right after the command already carries the tone.
    EXPECT_GT(MaxAmplitude(RenderMixer(fMixerChannel, 0.01, QStringLiteral("first.wav"))), 0.3);
    const double full = RMS(RenderMixer(fMixerChannel, 0.5, QStringLiteral("full.wav")));
    player->ExecuteCommand(QStringLiteral("VOLUME 50%"));
    RenderMixer(fMixerChannel, 0.05, QStringLiteral("settle.wav"));
    const double half = RMS(RenderMixer(fMixerChannel, 0.5, QStringLiteral("half.wav")));
    EXPECT_NEAR(20.0 * std::log10(half / full), -6.02, 0.05);
    player->Stop();
    EXPECT_EQ(player->GetState(), psStopped);
}

TEST_F(CartPlayerControlTest, AFadeLastsItsDuration)
{
    constexpr double cFade = 1.0;
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    item->GetPlaylistItem()->SetFadeDuration(cFade);
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    player->Play();
    const double full = RMS(RenderMixer(fMixerChannel, 0.3, QStringLiteral("full.wav")));
    player->FadeOut();
    EXPECT_EQ(player->GetState(), psFading);

    // The gain falls linearly from 1 to 0 over the fade: the level of a
    // window [from, to] is the mean of the squared gain over it.
    const auto expectedDB = [&](double iFrom, double iTo) {
        const double a = 1.0 - iFrom / cFade;
        const double b = 1.0 - iTo / cFade;
        return 10.0 * std::log10((a * a * a - b * b * b) / (3.0 * (iTo - iFrom) / cFade));
    };
    struct TWindow
    {
        double From;
        double To;
    };
    // Start, middle and end of the fade.
    const TWindow windows[] = {{0.0, 0.05}, {0.475, 0.525}, {0.9, 1.0}};
    double rendered = 0.0;
    for (const TWindow& window : windows) {
        SCOPED_TRACE(window.From);
        if (window.From > rendered)
            RenderMixer(fMixerChannel, window.From - rendered, QStringLiteral("skip.wav"));
        const double level = RMS(RenderMixer(fMixerChannel, window.To - window.From, QStringLiteral("window.wav")));
        rendered = window.To;
        EXPECT_NEAR(20.0 * std::log10(level / full), expectedDB(window.From, window.To), 0.05);
    }
    // Past its duration the fade has ended in silence, and the player stops.
    EXPECT_LT(MaxAmplitude(RenderMixer(fMixerChannel, 0.2, QStringLiteral("after.wav"))), 1e-4);
    EXPECT_TRUE(WaitFor([&] { return player->GetState() == psStopped; }));
}

TEST_F(CartPlayerControlTest, InPFLModeTheToneIsOnlyOnThePFLSink)
{
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    fControl->SetOnAirMode(oamPFL);
    // Only the on-air audio opens with the item; PFL opens on its first play.
    EXPECT_FALSE(player->GetCurrentSourceControl());
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == psPlaying; }));
    EXPECT_GT(MaxAmplitude(RenderMixer(fPFLMixer, 0.2, QStringLiteral("pfl.wav"))), 0.3);
    EXPECT_LT(MaxAmplitude(RenderMixer(fMixerChannel, 0.2, QStringLiteral("onair.wav"))), 1e-4);
    EXPECT_TRUE(fRoutingIDs.contains(QStringLiteral("Cartwall_1_PFL")));
    // Once open it stays: a second play starts in the command's block.
    player->Stop();
    player->Play();
    EXPECT_EQ(player->GetState(), psPlaying);

    // Voice tracking the same, and leaving its mode before the open ends
    // drops the play that waited for it.
    player->Stop();
    fControl->SetOnAirMode(oamVT);
    EXPECT_FALSE(player->GetCurrentSourceControl());
    player->Play();
    fControl->SetOnAirModeEx(oamOnAir, true);
    ASSERT_TRUE(WaitFor([&] { return !dynamic_cast<TCartPlayerControl*>(player.Get())->IsLoading(); }));
    Settle();
    EXPECT_EQ(player->GetState(), psStopped);
    EXPECT_LT(MaxAmplitude(RenderMixer(fMixerChannel, 0.2, QStringLiteral("onair2.wav"))), 1e-4);
}

TEST_F(CartPlayerControlTest, AModeChangeMessageArrivingAfterThePlayLeavesTheNewPlayAlone)
{
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    // Paused on air: the change to PFL must end that play too.
    player->Play();
    player->Pause();
    ASSERT_EQ(player->GetState(), psPaused);
    // Inside the controller's update the mode changes at once, but its
    // message is posted at the end: the player starts before it hears of
    // the change, as on a loaded machine.
    fControl->BeginUpdate();
    fControl->SetOnAirMode(oamPFL);
    player->Play();
    fControl->EndUpdate();
    // The PFL audio opens on this first play.
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == psPlaying; }));
    Settle();
    EXPECT_EQ(player->GetState(), psPlaying);
    EXPECT_GT(MaxAmplitude(RenderMixer(fPFLMixer, 0.2, QStringLiteral("pfl.wav"))), 0.3);
    EXPECT_LT(MaxAmplitude(RenderMixer(fMixerChannel, 0.2, QStringLiteral("onair.wav"))), 1e-4);
    // A later change stops it.
    fControl->SetOnAirMode(oamOnAir);
    EXPECT_TRUE(WaitFor([&] { return player->GetState() == psStopped; }));
}

TEST_F(CartPlayerControlTest, VolumeForms)
{
    struct TCase
    {
        const char* Command;
        float Before;
        float Expected;
    };
    const TCase cases[] = {
        {"VOLUME 50%", 0.0f, -6.0206f},
        {"VOLUME 0%", 0.0f, -200.0f},
        {"VOLUME -100%", 0.0f, -200.0f},
        {"VOLUME +10%", -200.0f, -20.0f},
        {"VOLUME -3.5", 0.0f, -3.5f},
        // The decimal comma is taken too.
        {"VOLUME -3,5", 0.0f, -3.5f},
        {"VOLUME 3/0", -1.0f, -1.0f},
        {"VOLUME 1/2", 0.0f, VolumeSliderPositionToDB(0.5f, 0.0f)},
        {"VOLUME 1/2/dB", 0.0f, -30.0f},
        {"VOLUME 1/2/%/20/80", 0.0f, -6.0206f},
        {"VOLUME CURVE nocurve 12", -1.0f, -1.0f},
        {"volume 50%", -1.0f, -1.0f},
        {"VOLUME", -1.0f, -1.0f},
    };
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        player->SetVolume(c.Before);
        player->ExecuteCommand(QString::fromLatin1(c.Command));
        EXPECT_NEAR(player->GetVolume(), c.Expected, 0.01);
    }
}

TEST_F(CartPlayerControlTest, APauseReportsTheStopOnceAndStoppingThePausedPlayerFiresOnlyTheTriggers)
{
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    player->AddObserver(fObserver->Handle());
    player->Play();
    RenderMixer(fMixerChannel, 0.1, QStringLiteral("played.wav"));
    player->Pause();
    EXPECT_EQ(player->GetState(), psPaused);
    player->Stop();
    EXPECT_EQ(player->GetState(), psStopped);
    Settle();
    EXPECT_EQ(Count(MSG_CARTPLAYERCONTROL_START), 1);
    EXPECT_EQ(Count(MSG_CARTPLAYERCONTROL_STOP), 1);
    EXPECT_EQ(Count(MSG_CARTPLAYERCONTROL_TRIGGERS, tcOnStart), 1);
    // The pause and the stop each fire the stop triggers.
    EXPECT_EQ(Count(MSG_CARTPLAYERCONTROL_TRIGGERS, tcOnStop), 2);
}

TEST_F(CartPlayerControlTest, OffAirPlaysOnlyWithAutoOnAirAndLeavingOnAirStopsPlayers)
{
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    fControl->SetOnAirMode(oamOffAir);
    // The players hear of the mode change by message.
    Settle();
    player->Play();
    EXPECT_EQ(player->GetState(), psStopped);
    fControl->SetOptions(TCartwallOptions(fControl->GetOptions()).Include(coAutoOnAir));
    // Off air to on air stops nobody.
    player->Play();
    EXPECT_EQ(fControl->GetOnAirMode(), oamOnAir);
    EXPECT_EQ(player->GetState(), psPlaying);
    Settle();
    EXPECT_EQ(player->GetState(), psPlaying);
    fControl->SetOnAirMode(oamPFL);
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == psStopped; }));
}

TEST_F(CartPlayerControlTest, ClickOnALoopEndsTheLoopOnlyWithExitLoop)
{
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    const TRef<ICartPlayerControl> player = PlayerOf(item.Get());
    item->SetOptions(TCartwallItemOptions{cioLoop, cioExitLoop});
    player->Play();
    ASSERT_TRUE(player->GetCurrentSourceControl()->GetOptions().Contains(scoLoop));
    player->Click();
    EXPECT_EQ(player->GetState(), psPlaying);
    EXPECT_FALSE(player->GetCurrentSourceControl()->GetOptions().Contains(scoLoop));
    player->Stop();
    item->SetOptions(TCartwallItemOptions{cioLoop, cioFadeOnStopCommand});
    player->Play();
    player->Click();
    EXPECT_EQ(player->GetState(), psFading);
    player->Click();
    EXPECT_EQ(player->GetState(), psStopped);
}

TEST_F(CartPlayerControlTest, MissingFilesAndFIFOsEndInErrorWithoutWaiting)
{
    const TRef<TAudioCartwallItem> missing = MakeInstanceObject<TAudioCartwallItem>(
        &fInstance, fFactory->CreateFilePlaylistItem(Path(QStringLiteral("missing.wav")), {}));
    Page().GetItems()->Add(missing.Get());
    const QString fifo = Path(QStringLiteral("pipe.wav"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const TRef<TAudioCartwallItem> pipe =
        MakeInstanceObject<TAudioCartwallItem>(&fInstance, fFactory->CreateFilePlaylistItem(fifo, {}));
    pipe->SetRect(TCartwallRect{1, 0, 2, 1});
    Page().GetItems()->Add(pipe.Get());
    for (ICartwallItem* item : {static_cast<ICartwallItem*>(missing.Get()), static_cast<ICartwallItem*>(pipe.Get())}) {
        const TRef<ICartPlayerControl> player = PlayerOf(item);
        ASSERT_TRUE(WaitFor([&] { return player->GetState() == psError; }));
        EXPECT_FALSE(player->GetErrorMessage().isEmpty());
        player->Play();
        EXPECT_EQ(player->GetState(), psError);
    }
    EXPECT_TRUE(PlayerOf(pipe.Get())->GetErrorMessage().contains(QStringLiteral("Not a regular file")))
        << PlayerOf(pipe.Get())->GetErrorMessage().toStdString();
}
