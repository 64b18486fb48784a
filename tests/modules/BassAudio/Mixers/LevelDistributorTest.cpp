/*
 * Checks that a meter fetched by name follows whichever producer is registered under that name,
 * and falls back to no channels when there is none.
 */
#include "modules/BassAudio/Mixers/LevelDistributor.h"

#include "Classes/Fakes/FakeInstanceData.h"

#include <gtest/gtest.h>

TEST(LevelDistributorTest, MetersFollowProducersThatComeAndGo)
{
    TFakeInstanceData instance;
    const TRef<TLevelDistributor> distributor = MakeInstanceObject<TLevelDistributor>(&instance);
    // Fetched before any producer exists and kept throughout, so later registrations must reach a
    // meter already handed out.
    const TRef<ILevelInfo> meter = distributor->GetLevelInfo(QStringLiteral("FileRecorder_recent"));
    EXPECT_TRUE(meter->GetLevels().ChannelLevels.isEmpty());

    // Only the addresses matter: they tell the two callbacks apart when one is unregistered.
    int producerA = 0;
    int producerB = 0;
    const TGetLevelStateCallback a{[] { return TLevelState::Silence(2); }, &producerA};
    const TGetLevelStateCallback b{[] { return TLevelState::Silence(6); }, &producerB};
    distributor->RegisterLevelInfo(QStringLiteral("FileRecorder_recent"), a);
    EXPECT_EQ(meter->GetLevels().ChannelLevels.size(), 2);

    // Someone else's callback is not taken away.
    distributor->UnregisterLevelSource(QStringLiteral("FileRecorder_recent"), b);
    EXPECT_EQ(meter->GetLevels().ChannelLevels.size(), 2);
    distributor->RegisterLevelInfo(QStringLiteral("FileRecorder_recent"), b);
    // B has already replaced A, so A's late farewell must leave B in place, seen by its 6
    // channels.
    distributor->UnregisterLevelSource(QStringLiteral("FileRecorder_recent"), a);
    EXPECT_EQ(meter->GetLevels().ChannelLevels.size(), 6);
    distributor->UnregisterLevelSource(QStringLiteral("FileRecorder_recent"), b);
    EXPECT_TRUE(meter->GetLevels().ChannelLevels.isEmpty());

    distributor->AnnounceLevelSource(QStringLiteral("Encoder1"), QStringLiteral("Encoder 1"));
    distributor->AnnounceLevelSource(QStringLiteral("Encoder1"), QStringLiteral("Encoder 1"));
    EXPECT_EQ(distributor->GetAvailableLevelSources().size(), 2);
}
