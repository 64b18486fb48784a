/*
 * Checks how a playback control follows new versions of the hours it got from a database. Items
 * carry their hour slot and a unique ID made from the title, and Publish places an hour with a
 * version in a fake connection. SyncDatabasePlaylists compares that version with the last one the
 * control knows, fetches the hour if it differs and merges it into the list. The tests then
 * compare titles, item states and the record of fetches, often after a second sync, because the
 * known versions stay in the control between calls.
 */
#include "Playout/PlaybackControlTestSupport.h"

#include "Classes/Fakes/FakeDatabases.h"
#include "Foundation/DateTimeTools.h"

namespace {

const TDateTime cTen = TDateTime::Encode({2027, 1, 1, 10, 0, 0, 0});
const TDateTime cEleven = TDateTime::Encode({2027, 1, 1, 11, 0, 0, 0});

class PlaybackControlDatabaseSyncTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        fDatabase = MakeInstanceObject<TFakeDBConnection>(&fInstance, QStringLiteral("library"));
    }
    void TearDown() override
    {
        // The connection was made for the test's instance, so it is released before the base class
        // takes its own objects down.
        fDatabase = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    // "A" is an item of the slot with the unique ID "u-A".
    TRef<TFakePlaylistItem> Hour(const QString& iTitle, TDateTime iSlot)
    {
        return Plain(iTitle, DateTimeToISO(iSlot, false, false));
    }
    void FillControl(TPlaybackControl& iControl, const QList<std::pair<QString, TDateTime>>& iItems)
    {
        // The scope joins all adds into one update, so the control does not work through a
        // half-filled list whose last item has no unique ID yet.
        const TUpdateScope<TPlaybackControl> update(iControl);
        for (const auto& [title, slot] : iItems) {
            iControl.Add(Hour(title, slot).Get());
            // The ID belongs to the list entry, so it can be set only after Add, on the last
            // index. It depends on the title alone: "A" in a later version is another object but
            // has the same "u-A", which lets a sync recognise it.
            iControl.GetMetadata(iControl.GetCount() - 1)->SetUniqueID(QStringLiteral("u-") + title);
        }
    }
    // A new version of the slot's hour in the database.
    void Publish(TDateTime iSlot, const QString& iVersion, const QStringList& iTitles)
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const QString& title : iTitles) {
            playlist->Add(Hour(title, iSlot).Get());
            playlist->GetMetadata(playlist->GetCount() - 1)->SetUniqueID(QStringLiteral("u-") + title);
        }
        fDatabase->Access->SetHour(iSlot, iVersion, playlist);
    }

    TRef<TFakeDBConnection> fDatabase;
};

} // namespace

TEST_F(PlaybackControlDatabaseSyncTest, AHalfPlayedHourKeepsWhatPlayedAndTheRestFollowsTheNewVersion)
{
    TPlaybackControl& control = MakeControl();
    FillControl(control, {{"A", cTen}, {"B", cTen}, {"C", cTen}, {"D", cTen}, {"X", cEleven}, {"Y", cEleven}});
    {
        const TUpdateScope<TPlaybackControl> update(control);
        SetState(control, 0, pisPlayed);
        SetState(control, 1, pisPlaying);
    }
    // With v1 known, v2 counts as a change for ten o'clock. A and B have played or are playing and
    // stay, while the pending C and D give way to E and F.
    control.SetLastKnownDatabasePlaylistVersion(cTen, QStringLiteral("v1"));
    Publish(cTen, QStringLiteral("v2"), {"A", "B", "E", "F"});
    // Version "1" is never taken for a change.
    Publish(cEleven, QStringLiteral("1"), {"Z"});

    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_EQ(Titles(control), QStringList({"A", "B", "E", "F", "X", "Y"}));
    EXPECT_EQ(State(control, 0), pisPlayed);
    EXPECT_EQ(State(control, 1), pisPlaying);
    // Only the ten o'clock hour was fetched; the eleven o'clock hour with version "1" was left
    // alone, so X and Y remain and Z never arrives.
    EXPECT_EQ(fDatabase->Access->Fetched, QStringList{QStringLiteral("2027-01-01 10:00 main 0")});
    EXPECT_EQ(fDatabase->AccessesCreated, QList<bool>{false});
    // C and D were replaced, not deleted by a user: the recycle bin stays empty.
    EXPECT_EQ(fRecycleBin->GetCount(), 0);

    // The version read is known now: a second sync fetches nothing.
    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_EQ(fDatabase->Access->Fetched.size(), 1);
}

TEST_F(PlaybackControlDatabaseSyncTest, AnHourWithoutItsPlayingItemInTheNewVersionStaysAsItIs)
{
    TPlaybackControl& control = MakeControl();
    FillControl(control, {{"A", cTen}, {"B", cTen}, {"C", cTen}});
    {
        const TUpdateScope<TPlaybackControl> update(control);
        SetState(control, 0, pisPlaying);
    }
    // The new version lacks A, which is playing, so there is no point from which it could
    // continue. The hour is fetched once and then dropped whole, without even adding D.
    Publish(cTen, QStringLiteral("v2"), {"B", "C", "D"});
    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_EQ(Titles(control), QStringList({"A", "B", "C"}));
    EXPECT_EQ(fDatabase->Access->Fetched.size(), 1);
    // Not retried before the next version.
    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_EQ(fDatabase->Access->Fetched.size(), 1);
}

TEST_F(PlaybackControlDatabaseSyncTest, TwoChangedHoursAreSyncedInTimeOrder)
{
    TPlaybackControl& control = MakeControl();
    FillControl(control, {{"A", cTen}, {"B", cTen}, {"P", cEleven}, {"Q", cEleven}});
    // The later hour is published first; the earlier one grows, which moves the later one.
    Publish(cEleven, QStringLiteral("v2"), {"P", "R"});
    Publish(cTen, QStringLiteral("v2"), {"A", "B", "B2"});
    // The ten o'clock hour grows from two items to three and moves P from index 2 to 3. A position
    // for eleven o'clock worked out before that would be one too low when Q is replaced by R.
    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_EQ(Titles(control), QStringList({"A", "B", "B2", "P", "R"}));
}

TEST_F(PlaybackControlDatabaseSyncTest, ANewTailAfterThePlayingLastItemOfAnHourIsInserted)
{
    TPlaybackControl& control = MakeControl();
    FillControl(control, {{"A", cTen}, {"B", cTen}, {"X", cEleven}});
    {
        const TUpdateScope<TPlaybackControl> update(control);
        SetState(control, 0, pisPlayed);
        SetState(control, 1, pisPlaying);
    }
    // B is the last item of its hour and is playing, so there is nothing behind it to replace. C
    // must still go in at index 2, before X of the next hour.
    Publish(cTen, QStringLiteral("v2"), {"A", "B", "C"});
    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_EQ(Titles(control), QStringList({"A", "B", "C", "X"}));
}

TEST_F(PlaybackControlDatabaseSyncTest, HoursThatLeftThePlaylistAreForgotten)
{
    TPlaybackControl& control = MakeControl();
    FillControl(control, {{"A", cTen}});
    // Date values count in days, so 1/24 is one hour and the result is 09:00.
    const TDateTime nine = cTen - 1.0 / 24;
    control.SetLastKnownDatabasePlaylistVersion(nine, QStringLiteral("v5"));
    // Version "1" keeps ten o'clock from being fetched, so the empty record below speaks for both
    // hours. The same sync drops the known v5 of 09:00, an hour with no item in the list.
    Publish(cTen, QStringLiteral("1"), {"A"});
    Publish(nine, QStringLiteral("v5"), {"N"});
    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_TRUE(fDatabase->Access->Fetched.isEmpty());

    // Back in the playlist, 09:00 is fetched although its version is still v5.
    Add(control, {Hour(QStringLiteral("N"), nine)});
    control.SyncDatabasePlaylists(fDatabase.Get());
    EXPECT_EQ(fDatabase->Access->Fetched, QStringList{QStringLiteral("2027-01-01 09:00 main 0")});
    // The two spaces after "from version" enclose an empty old version, which shows that v5 had
    // been forgotten.
    EXPECT_TRUE(Logged(QStringLiteral("Updating playlist for %1 from version  to version v5")
                           .arg(QLocale().toString(nine.ToQDateTime(), QLocale::ShortFormat))));
}

TEST_F(PlaybackControlDatabaseSyncTest, OnlyLibraryConnectionsSyncAndFetchErrorsChangeNothing)
{
    TPlaybackControl& control = MakeControl();
    FillControl(control, {{"A", cTen}, {"B", cTen}});
    // This fake is a plain database and not a library connection, so the sync refuses it with an
    // exception before anything is fetched.
    const TRef<TFakeDatabase> plain = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("plain"));
    try {
        control.SyncDatabasePlaylists(plain.Get());
        ADD_FAILURE() << "no exception";
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid database type"));
    }

    Publish(cTen, QStringLiteral("v2"), {"A", "C"});
    fDatabase->Access->FailFetch = true;
    // The error of the fetch reaches the caller, and the list is as before: B was not removed and
    // C was not added.
    EXPECT_THROW(control.SyncDatabasePlaylists(fDatabase.Get()), EMessage);
    EXPECT_EQ(Titles(control), QStringList({"A", "B"}));
}
