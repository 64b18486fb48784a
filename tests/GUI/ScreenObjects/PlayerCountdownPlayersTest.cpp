// The player countdown against real players of a playback control that
// play in real time on the no-audio device, read while the players'
// positions lie where each case needs them; and the dynamic text's current
// title over the same players.

#include "GUI/ScreenObjects/DynamicTextToolWindow.h"
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowForm.h"

#include "Actions/EventList.h"
#include "Classes/Objects/Module.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "Playout/PlayoutEngine.h"
#include "modules/BassAudio/Devices/NoAudioDevice.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

// A tone whose effective display end is set apart from its file's end (a
// cue-out, say): the file plays on past it.
class TCountdownTestItem : public TTestFileItem
{
    // Registered in two halves: this declaration, and KV_DEFINE_CLASS below, whose empty builder
    // adds nothing beyond what the base class brings.
    KV_CLASS(TCountdownTestItem, TTestFileItem)

public:
    using TTestFileItem::TTestFileItem;
    // Zero until SetDisplayEnd is called; the fixture's Item() sets it before handing the item
    // out.
    double GetEffectiveDisplayEnd() const override { return fDisplayEnd; }
    void SetDisplayEnd(double iValue) { fDisplayEnd = iValue; }

protected:
    ~TCountdownTestItem() override = default;

private:
    double fDisplayEnd = 0.0;
};

} // namespace

KV_DEFINE_CLASS(TCountdownTestItem, [](TClassInfoBuilder<TCountdownTestItem>&) {})

namespace {

// The playout as the countdown finds it; it lets the engine go before the
// test's instance does, as the playout module's finalisation would.
class TCountdownPlayoutModule final : public TModule, public virtual IPlayoutModule
{
public:
    // Takes over the reference it is passed. The fixture passes a copy of its own, so module and
    // fixture both keep the engine alive until each lets go.
    TCountdownPlayoutModule(IInstanceData* iInstance, TRef<IPlayoutEngine> iEngine)
        : TModule(iInstance), fEngine(std::move(iEngine))
    {
    }
    void InitializePlayout() override {}
    // From here on GetEngine returns null. TearDown calls this itself, before it drops the
    // fixture's own reference.
    void FinalizePlayout() override { fEngine = nullptr; }
    TRef<IPlayoutEngine> GetEngine() const override { return fEngine; }

private:
    ~TCountdownPlayoutModule() override = default;

    TRef<IPlayoutEngine> fEngine;
};

} // namespace

namespace {

// Runs an engine with playback controls the tests can reach, published through a playout module,
// and feeds its mixer channel to a device that plays without sound, so positions advance with the
// clock. A test normally makes items with Item(), plays them with Start(), builds the window with
// Form() and reads it through TextWhile(), which ties a text to a stretch of positions. The
// window's own timer is stopped, so the countdown tests refresh the text themselves with Tick().
class PlayerCountdownPlayersTest : public PlaybackControlTestBase
{
protected:
    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        // The base fills the table first, so the event list constructor set next is not
        // overwritten by it.
        PlaybackControlTestBase::AddConstructors(ioConstructors);
        ioConstructors.EventList = [](IInstanceData* iInstance) -> TRef<IEventList> {
            return MakeInstanceObject<TEventList>(iInstance);
        };
    }

    void SetUp() override
    {
        // The base comes first because the steps below use its instance, configuration, module
        // list and mixer channel.
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
        // Written before the engine is built, so that the value is already in place when the
        // engine's constructor runs.
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"), 1);
        fEngine = MakeInstanceObject<TPlayoutEngine>(
            &fInstance,
            [this](IInstanceData* iInstance, int iIndex) -> TRef<IPlaybackControl> {
                // Keeps the concrete control for the tests while the engine gets the same object
                // through its interface. Control() takes the first one stored here.
                fControls.push_back(CreatePlaybackControl(iInstance, iIndex));
                return fControls.back();
            },
            TCartwallControlConstructor());
        fPlayout = MakeInstanceObject<TCountdownPlayoutModule>(&fInstance, fEngine);
        fModules->Add(fPlayout.Get());
        // The no-audio device pulls the mixer in real time.
        fDevice = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
        fOutput = fDevice->Open();
        // Without this channel in the device's mixer nothing would pull the players' sound, and
        // TextWhile would wait for positions that do not move.
        ASSERT_TRUE(AlMixerAddChannel(fOutput->GetHandle(), fMixerChannel, 0));
        fCountdown = MakeInstanceObject<TPlayerCountdownToolWindowConfigObject>(&fInstance);
    }

    void TearDown() override
    {
        // The order matters: the window goes while the objects it reads still exist, and the
        // players stop while their channel is still in the mixer. The channel then leaves before
        // the output that carries it is released. Module and fixture both give up the engine
        // before the base tears down the rest.
        fForm.reset();
        for (const TRef<TPlaybackControl>& control : fControls)
            for (int player = 0; player < control->GetPlayerCount(); ++player)
                control->Player(player)->Stop();
        AlMixerRemoveChannel(fMixerChannel);
        fOutput = nullptr;
        fDevice = nullptr;
        fCountdown = nullptr;
        fPlayout->FinalizePlayout();
        fEngine = nullptr;
        DropTestModules();
        fPlayout = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    // Needs a control made by the engine during SetUp; front() on an empty list is undefined.
    TPlaybackControl& Control() { return *fControls.front(); }

    // The display end is independent of the tone's length. An item can claim 75.5 seconds over a
    // 20-second file, which keeps the file small while the countdown has a long time to show.
    TRef<TCountdownTestItem> Item(const QString& iName, double iDisplayEnd, double iFileSeconds = 20.0)
    {
        const TRef<TCountdownTestItem> item = MakeInstanceObject<TCountdownTestItem>(
            &fInstance, fFactory.get(), MakeTone(iName + QStringLiteral(".wav"), iFileSeconds, 440, -6));
        item->SetTitle(iName);
        item->SetDisplayEnd(iDisplayEnd);
        return item;
    }

    // Loads the items into the first players and starts them in order (the
    // last one is the most recently started).
    void Start(const QList<TRef<IPlaylistItem>>& iItems)
    {
        // All items must be loaded before the first one starts, or the loading time of a later
        // item would eat into the position windows the tests read in.
        Add(Control(), iItems);
        ASSERT_TRUE(ProcessEventsUntil([&] {
            for (int player = 0; player < iItems.size(); ++player)
                if (Control().Player(player)->GetState() != psLoaded)
                    return false;
            return true;
        }));
        // Waiting for psPlaying before going on to the next player fixes the order of the starts,
        // which the most-recent-player option depends on.
        for (int player = 0; player < iItems.size(); ++player) {
            Control().Player(player)->Start();
            ASSERT_TRUE(ProcessEventsUntil([&] { return Control().Player(player)->GetState() == psPlaying; }));
        }
    }

    TPlayerCountdownToolWindowForm& Form(TPlayerCountdownType iType, TPlayerCountdownOptions iOptions)
    {
        // Type, options and auto-hide are set before the form is created from them. A later change
        // to fCountdown needs ApplyConfig on the form.
        fCountdown->SetCountdownType(iType);
        fCountdown->SetCountdownOptions(iOptions);
        fCountdown->SetAutoHide(true);
        fForm.reset(dynamic_cast<TPlayerCountdownToolWindowForm*>(fCountdown->CreateFormInstance(nullptr, nullptr)));
        EXPECT_TRUE(fForm);
        // With the timer stopped, the text cannot change behind a test's back between a Tick and
        // the reading that follows.
        fForm->UpdateTimer()->stop();
        fForm->SetActive(true);
        fForm->show();
        // The reference stays valid until the next call of Form() or TearDown, as both replace or
        // destroy the window. The check above is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        return *fForm;
    }

    // The countdown's text read while player iPlayer's position lies in
    // [iFrom, iTo) before and after the reading; none when it never does.
    std::optional<QString> TextWhile(TPlayerCountdownToolWindowForm& iForm, int iPlayer, double iFrom, double iTo)
    {
        IPlayerControl& player = *Control().Player(iPlayer);
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const double before = player.GetPosition();
            // The position has run past the window, so waiting longer is pointless. An empty
            // result compares unequal to any text, which makes the calling EXPECT_EQ fail.
            if (before >= iTo)
                return std::nullopt;
            if (before >= iFrom) {
                iForm.Tick();
                const QString text = iForm.DisplayText();
                // The text counts only if the position is still inside the window after the
                // reading. If it slipped out meanwhile, the text is dropped and the next round
                // returns none.
                if (player.GetPosition() < iTo)
                    return text;
            }
            // Handles pending events and then sleeps briefly, so state changes get through without
            // a busy loop.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
        return std::nullopt;
    }

    TRef<TPlayoutEngine> fEngine;
    TRef<TCountdownPlayoutModule> fPlayout;
    TRef<TBassNoAudioSinkProvider> fDevice;
    TRef<IAudioSink> fOutput;
    TRef<TPlayerCountdownToolWindowConfigObject> fCountdown;
    std::unique_ptr<TPlayerCountdownToolWindowForm> fForm;
};

TEST_F(PlayerCountdownPlayersTest, TwoPlayersOnAirShowTheLongerRemainingTime)
{
    Start({Item(QStringLiteral("A"), 12.5), Item(QStringLiteral("B"), 75.5)});
    TPlayerCountdownToolWindowForm& form = Form(pctRemain, {});
    // B has 75.45 seconds left at position 0.05 and 74.6 at 0.9; both round to 75, hence 01:15
    // across the whole window. A has about 12 left and must not win.
    EXPECT_EQ(TextWhile(form, 1, 0.05, 0.9), QStringLiteral("01:15"));
    EXPECT_TRUE(form.isVisible());
    fCountdown->SetCountdownOptions({pcoOnlyMostRecentPlayer});
    form.ApplyConfig();
    // The same window again, so the steps before this must be quick: B may not have passed 0.9
    // seconds yet.
    EXPECT_EQ(TextWhile(form, 1, 0.05, 0.9), QStringLiteral("01:15")) << "B started last";
    // A pause announces a stop: the engine's list of active players, which
    // the countdown follows, lets B go.
    Control().Player(1)->Pause();
    ASSERT_TRUE(ProcessEventsUntil([&] { return fEngine->GetActivePlayers().size() == 1; }));
    form.Tick();
    // 12.5 less up to one second of play rounds to 12, so A must still be within its first second
    // here.
    EXPECT_EQ(form.DisplayText(), QStringLiteral("00:12")) << "only A plays now";
}

TEST_F(PlayerCountdownPlayersTest, RampsAheadOfThePosition)
{
    const TRef<TCountdownTestItem> item = Item(QStringLiteral("R"), 20.0);
    // The cue positions are set before Start loads the item into a player.
    item->SetCuePosition(ptRamp1, 5.0);
    item->SetCuePosition(ptRamp2, 12.0);
    Start({item});
    TPlayerCountdownToolWindowForm& form = Form(pctRamp, {});
    // Over this window the first ramp is 2.95 to just over 2 seconds away and the second 9.95 to
    // just over 9. The expected text shows whole seconds with the fraction cut off, unlike the
    // rounded remaining time.
    EXPECT_EQ(TextWhile(form, 0, 2.05, 3.0), QStringLiteral("00:02/00:09"));
    Control().Player(0)->Pause();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Control().Player(0)->GetState() == psPaused; }));
    form.Tick();
    EXPECT_EQ(form.DisplayText(), QString()) << "a paused player has no ramp";
    EXPECT_FALSE(form.isVisible()) << "auto-hide";
}

TEST_F(PlayerCountdownPlayersTest, TheEOFWarningCountsDownAndShowsEOFPastTheEnd)
{
    // The warning time is longer than the 8.5 seconds to the display end, so the countdown is due
    // from the very start of the item.
    Control().Player(0)->SetEOFWarning(10.0);
    Start({Item(QStringLiteral("E"), 8.5)});
    TPlayerCountdownToolWindowForm& form = Form(pctEOF, {pcoEOFWarningAfterEffectiveEnd});
    // Measured to the display end, not the file's end: 8.45 down to 7.55 seconds rounds to 8.
    EXPECT_EQ(TextWhile(form, 0, 0.05, 0.95), QStringLiteral("00:08"));
    // The tone lasts 20 seconds, so the player is still running at 8.6 although the display end at
    // 8.5 has passed.
    EXPECT_EQ(TextWhile(form, 0, 8.6, 12.0), QStringLiteral("EOF"));
}

// The text refreshes on its one-second timer, so it follows within a second.
TEST_F(PlayerCountdownPlayersTest, TheDynamicTextFollowsTheTitleOnAir)
{
    const TRef<TDynamicTextToolWindowConfigObject> object = MakeInstanceObject<TDynamicTextToolWindowConfigObject>(&fInstance);
    object->SetText(QStringLiteral("On air: %B"));
    // Held locally, so the window is destroyed when the test body ends, before TearDown releases
    // the engine.
    std::unique_ptr<TDynamicTextToolWindowForm> form(
        dynamic_cast<TDynamicTextToolWindowForm*>(object->CreateFormInstance(nullptr, nullptr)));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->UpdateTimer()->interval(), 1000);
    EXPECT_EQ(form->DisplayText(), QStringLiteral("On air: ")) << "nothing plays";
    Start({Item(QStringLiteral("Morning show"), 19.5)});
    // This form's timer keeps running, unlike the countdown's in Form(). Processing events lets it
    // fire, and no Tick is needed.
    EXPECT_TRUE(ProcessEventsUntil([&] { return form->DisplayText() == QStringLiteral("On air: Morning show"); }))
        << form->DisplayText().toStdString();
    Control().Player(0)->Pause();
    EXPECT_TRUE(ProcessEventsUntil([&] { return form->DisplayText() == QStringLiteral("On air: "); }))
        << form->DisplayText().toStdString();
}

} // namespace
