/*
 * Runs a command item's start and stop lists through RunItemActions and checks the run counts of
 * the fake lists together with the entries in the instance's system log.
 */
#include "Playlist/Items/ItemActions.h"

#include "Playlist/PlaylistItemTestSupport.h"

#include <gtest/gtest.h>

TEST(ItemActionsTest, EveryRunIsLoggedAndEmptyListsRunNothing)
{
    TItemTestEnvironment environment;
    const TRef<IPlaylistItem> item = environment.Create(QStringLiteral("Command"));
    auto& start = dynamic_cast<TFakeActionList&>(*item->GetStartActions());
    auto& stop = dynamic_cast<TFakeActionList&>(*item->GetStopActions());

    // Neither list has a name yet, and this run must leave no count and no log entry; the same
    // call takes effect once the names are set.
    RunItemActions(&environment.Instance(), item.Get(), true, 0, 0);
    EXPECT_EQ(start.RunCount(), 0);
    EXPECT_TRUE(environment.Instance().SystemLog().Entries().isEmpty());

    start.SetName(QStringLiteral("on air"));
    stop.SetName(QStringLiteral("off air"));
    RunItemActions(&environment.Instance(), item.Get(), true, 1, 0);
    RunItemActions(&environment.Instance(), item.Get(), false, 1, 0);
    EXPECT_EQ(start.RunCount(), 1);
    EXPECT_EQ(stop.RunCount(), 1);
    const QList<TFakeLogEntry> entries = environment.Instance().SystemLog().Entries();
    // ASSERT ends the test here on a wrong size, because the lines below index both entries.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].Message.startsWith(QStringLiteral("Running the start actions of ") + item->GetSummary()));
    EXPECT_TRUE(entries[1].Message.startsWith(QStringLiteral("Running the stop actions of ")));
}
