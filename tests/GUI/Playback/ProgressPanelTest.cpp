/*
 * Ticks a progress panel by hand over a stub engine and checks what it shows and when it hides.
 * The players come from a real playback control, but the panel learns of them through the engine's
 * list, which a test changes between two ticks. Settings are written to the configuration before a
 * panel is constructed, and visibility and values are checked after a tick.
 */
#include "GUI/Playback/ProgressPanel.h"

#include "Actions/ActionListIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The engine as the panel asks it: only the list of active players.
class TActivePlayersEngine final : public TRefCounted, public virtual IPlayoutEngine
{
public:
    TRef<IEventList> GetEventList() const override { return {}; }
    void SaveEventList() override {}
    int GetPlaybackControlCount() const override { return 0; }
    TRef<IPlaybackControl> GetPlaybackControl(int) const override { return {}; }
    TRef<ICartwallControl> GetCartwallControl() const override { return {}; }
    QList<TRef<IPlayerControl>> GetActivePlayers() const override { return Players; }

    // Filled by the test directly; the panel notices a change at its next Tick().
    QList<TRef<IPlayerControl>> Players;
};

class ProgressPanelTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
        fEngine = MakeRef<TActivePlayersEngine>();
    }

    TRef<TActivePlayersEngine> fEngine;
};

TEST_F(ProgressPanelTest, WithoutAnEngineThePanelIsNotMade)
{
    try {
        // The constructor has to throw here. Reaching the next line means it did not, and an
        // exception of another type would leave the handler below and fail the test as well.
        TProgressPanel panel(nullptr, &fInstance);
        ADD_FAILURE() << "made without an engine";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Engine not found"));
    }
}

TEST_F(ProgressPanelTest, ReadsItsOptionsAndInterval)
{
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("ProgressBar"), QStringLiteral("AutoHide"), true);
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("ProgressBar"), QStringLiteral("Split"), false);
    fConfig->WriteInteger(QStringLiteral("gui"), QStringLiteral("ProgressBar"), QStringLiteral("UpdateInterval"), 0);
    TProgressPanel panel(nullptr, &fInstance, fEngine.Get());
    // Nothing in this test writes a ramp setting, so pboRamp is expected from the defaults.
    EXPECT_EQ(panel.GetOptions(), (TProgressBarOptions{pboRamp, pboAutoHide}));
    EXPECT_EQ(panel.GetUpdateInterval(), 1) << "below 1 becomes 1";
    EXPECT_EQ(panel.height(), 32);
}

TEST_F(ProgressPanelTest, FollowsTheMostRecentlyStartedPlayerAndHidesWhenNonePlays)
{
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("ProgressBar"), QStringLiteral("AutoHide"), true);
    TPlaybackControl& control = MakeControl();
    ASSERT_GE(control.GetPlayerCount(), 2);
    TProgressPanel panel(nullptr, &fInstance, fEngine.Get());
    panel.resize(400, 32);
    panel.show();
    panel.Tick();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.GetCurrentPlayer(), nullptr);

    Add(control, {Tone(QStringLiteral("A"), 20.0), Tone(QStringLiteral("B"), 10.0)});
    // Loading completes while events are processed, so both items must be in their players before
    // the panel's values mean anything.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return control.Player(0)->GetState() == psLoaded && control.Player(1)->GetState() == psLoaded;
    }));
    // Player 1 stands first although its index is higher, so the panel has to go by list order.
    // The durations tell the two apart: 10 seconds for B, 20 for A.
    fEngine->Players = {TRef<IPlayerControl>(control.Player(1)), TRef<IPlayerControl>(control.Player(0))};
    panel.Tick();
    EXPECT_TRUE(panel.isVisible()) << "shown again with a player";
    EXPECT_EQ(panel.GetCurrentPlayer(), control.Player(1));
    EXPECT_TRUE(panel.GetValues().Cueable);
    EXPECT_NEAR(panel.GetValues().DisplayEnd, 10.0, 0.1) << "the first player's item";

    fEngine->Players.clear();
    panel.Tick();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(ProgressPanelTest, WithoutAutoHideItStaysVisibleAndDrawsIdle)
{
    TProgressPanel panel(nullptr, &fInstance, fEngine.Get());
    panel.resize(100, 32);
    panel.show();
    panel.Tick();
    EXPECT_TRUE(panel.isVisible());
    // The image has the panel's size, so (0, 0) is a corner of the outline and (50, 16) the middle
    // of the panel.
    QImage image(100, 32, QImage::Format_RGB32);
    panel.render(&image);
    EXPECT_NE(image.pixel(0, 0), image.pixel(50, 16)) << "outlined with the border colour";
}

} // namespace
