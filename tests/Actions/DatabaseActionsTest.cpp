/*
 * Runs the actions that fetch hourly playlists from a database and bring them into the playlist on
 * air. Playlists and factory are real, while the database, the playback control and the clock are
 * fakes reached through the instance. A test sets the clock, publishes hours under their slots,
 * then configures and executes an action. The outcome is read from the titles in fContent, the
 * calls noted by the control, the slots fetched or saved by the database access, and the log.
 */
#include "Actions/DatabaseActions.h"

#include "Actions/ActionList.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/TimeZoneScope.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Containers/AdContainerPlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <memory>

using namespace DatabaseAction;

namespace {

// Seconds and milliseconds are zero, so with minute 0 the result is exactly an hour slot, the key
// under which Publish stores a playlist.
TDateTime At(int iYear, int iMonth, int iDay, int iHour, int iMinute)
{
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, 0, 0});
}

// The advertising module: every refresh reports one changed container.
class TFakeAdvertisingModule final : public TModule, public virtual IAdvertisingUpdater
{
public:
    using TModule::TModule;

    // Reports the item count of the playlist as the number inspected and leaves the items alone. A
    // playlist with one title and one container therefore logs 2 inspected and 1 changed.
    TAdvertisingUpdateResult UpdateAdvertising(IPlaylist* iPlaylist, IProgressIndicator*) override
    {
        if (Fail)
            throw EMessage(QStringLiteral("no campaigns"));
        return {iPlaylist->GetCount(), 1, {QStringLiteral("block 1 is short")}};
    }
    // Makes the next refresh throw instead of returning a result.
    bool Fail = false;

protected:
    // Protected, so the module cannot be deleted directly or put on the stack and lives by its
    // references.
    ~TFakeAdvertisingModule() override = default;
};

// An instance with one active database, "library", and one playout module whose only control works
// on fContent.
class DatabaseActionsTest : public ::testing::Test
{
protected:
    // The order follows the dependencies: the factory creates fContent, the control takes
    // fContent, and the module list takes a module built around the control.
    void SetUp() override
    {
        RegisterActionEnumerationTables();
        TFactoryConstructors constructors = RealPlaylistConstructors();
        // Containers hold action lists.
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        fContent = fFactory->CreatePlaylist();
        fControl = MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), fContent);
        fModules = MakeRef<TModuleList>();
        fModules->Add(MakeInstanceObject<TFakePlayoutModule>(
                          &fInstance, MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{fControl}))
                          .Get());
        fInstance.SetModules(fModules.Get());
        fDatabase = MakeInstanceObject<TFakeDBConnection>(&fInstance, QStringLiteral("library"));
        fDatabase->SetActive(true);
        fDatabases.Add(fDatabase);
        fInstance.SetDatabases(&fDatabases);
    }
    // The instance is cleared of each pointer before the object behind it goes. The factory is
    // released last, after the playlist it created.
    void TearDown() override
    {
        fInstance.SetDatabases(nullptr);
        fInstance.SetModules(nullptr);
        fModules.Reset();
        fControl.Reset();
        fContent.Reset();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
    }

    template <class T>
    TRef<T> New()
    {
        return MakeInstanceObject<T>(&fInstance);
    }
    // An hour of items titled "<hh>:<n>" of iSeconds each.
    TRef<IPlaylist> Publish(TDateTime iSlot, int iCount, double iSeconds = 60, const QString& iVersion = "7")
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (int index = 0; index < iCount; ++index) {
            const TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
            // The number after the colon is the index and not a minute: the second item of the ten
            // o'clock hour is "10:1".
            item->SetTitle(QStringLiteral("%1:%2").arg(iSlot.Decode().Hour, 2, 10, QChar(u'0')).arg(index));
            item->SetDuration(iSeconds);
            playlist->Add(item.Get());
        }
        fDatabase->Access->SetHour(iSlot, iVersion, playlist);
        return playlist;
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (int index = 0; index < fContent->GetCount(); ++index)
            titles.append(fContent->GetItem(index)->GetTitle());
        return titles;
    }
    // Compares whole messages and looks through all entries since the test began, so a line from
    // an earlier step of the same test counts too.
    bool Logged(const QString& iText) const
    {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Message == iText)
                return true;
        return false;
    }

    // Declared first, so it is constructed before the instance and the playlists and destroyed
    // after them.
    TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<IPlaylist> fContent;
    TRef<TFakePlaybackControl> fControl;
    TRef<TModuleList> fModules;
    TFakeDatabaseList fDatabases;
    TRef<TFakeDBConnection> fDatabase;
};

} // namespace

// The append action starts with the next full hour by default, so at 09:20 three hours mean 10:00,
// 11:00 and 12:00.
TEST_F(DatabaseActionsTest, ThreeNextHoursAreFetchedInOrderAndAppendedAsOne)
{
    fInstance.SetNow(At(2027, 1, 5, 9, 20));
    for (int hour = 10; hour <= 12; ++hour)
        Publish(At(2027, 1, 5, hour, 0), 1, 60, QStringLiteral("v%1").arg(hour));
    const TRef<TDatabaseAppendPlaylistAction> action = New<TDatabaseAppendPlaylistAction>();
    action->SetHours(3);
    action->SetSubPlaylist(2);
    action->Execute(0, 0);

    EXPECT_EQ(Titles(), QStringList({"10:0", "11:0", "12:0"}));
    // The last number of each entry is the sub-playlist set above; it applies to all three hours.
    EXPECT_EQ(fDatabase->Access->Fetched,
              QStringList({"2027-01-05 10:00 main 2", "2027-01-05 11:00 main 2", "2027-01-05 12:00 main 2"}));
    // One access is created for each hour, with true as its argument. Saving advertising uses an
    // access created with false, as a later test shows.
    EXPECT_EQ(fDatabase->AccessesCreated, QList<bool>({true, true, true}));
    // The hours arrive as one append, but the control is told the version of each slot separately,
    // in the order of the hours.
    EXPECT_EQ(fControl->Calls(), QStringList({"SetLastKnownDatabasePlaylistVersion 2027-01-05 10:00 v10",
                                              "SetLastKnownDatabasePlaylistVersion 2027-01-05 11:00 v11",
                                              "SetLastKnownDatabasePlaylistVersion 2027-01-05 12:00 v12"}));
}

// These kinds take the current hour by default, so at 10:30 they fetch the 10:00 slot. Load
// replaces A and B, while insert puts the hour at the next index, 1, which lies between them.
TEST_F(DatabaseActionsTest, EachKindHandsTheHourToThePlaylistItsWay)
{
    const TDateTime ten = At(2027, 1, 5, 10, 0);
    fInstance.SetNow(At(2027, 1, 5, 10, 30));
    Publish(ten, 2);
    const struct
    {
        const char* Kind;
        TRef<IAction> Action;
        bool Playing;
        QStringList After;
        // The expected second call of the row; the first one reports the version. An empty string
        // means that no second call was made. A playing control gets AutomationNext and an idle
        // one AutomationPlay, in both cases before the playlist update has ended.
        QString Start;
    } rows[] = {
        {"load", New<TDatabaseLoadPlaylistAction>(), true, {"10:0", "10:1"}, ""},
        {"load and play, idle", New<TDatabaseLoadAndPlayPlaylistAction>(), false, {"10:0", "10:1"},
         "AutomationPlay (inside update)"},
        {"insert", New<TDatabaseInsertPlaylistAction>(), false, {"A", "10:0", "10:1", "B"}, ""},
        {"insert and play, playing", New<TDatabaseInsertAndPlayPlaylistAction>(), true, {"A", "10:0", "10:1", "B"},
         "AutomationNext (inside update)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Kind);
        // The rows share one playlist and one control, so each row starts again from A and B.
        fContent->Clear();
        for (const char* title : {"A", "B"}) {
            const TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
            item->SetTitle(QString::fromLatin1(title));
            fContent->Add(item.Get());
        }
        fControl->SetNextIndex(1);
        fControl->SetPlaying(row.Playing);
        // Remembered so that calls made for earlier rows, or while preparing this one, are cut off
        // below.
        const qsizetype calls = fControl->Calls().size();
        row.Action->Execute(0, 0);
        EXPECT_EQ(Titles(), row.After);
        const QStringList made = fControl->Calls().mid(calls);
        // value() gives an empty string when the list is too short, which is what the rows without
        // a start expect.
        EXPECT_EQ(made.value(1), row.Start);
        // Back at zero, so each update that was begun has also been ended.
        EXPECT_EQ(fControl->UpdateLevel(), 0);
    }

    // The append kind is new with the next hour, a stored one keeps what it stored.
    const TRef<TDatabaseAppendPlaylistAction> fresh = New<TDatabaseAppendPlaylistAction>();
    EXPECT_TRUE(fresh->GetPlaylistOptions().Contains(paoNextPlaylist));
    const TRef<TDatabaseAppendPlaylistAction> stored = New<TDatabaseAppendPlaylistAction>();
    // Replaces the whole set, including the default paoNextPlaylist. Loading must do the same: if
    // it merged with the defaults of the new action, the next-hour option would come back.
    stored->SetPlaylistOptions({paoFixedTime});
    const TRef<TDatabaseAppendPlaylistAction> loaded = New<TDatabaseAppendPlaylistAction>();
    loaded->LoadFromXML(stored->GetXMLDoc()->GetDocumentElement().Get());
    EXPECT_EQ(loaded->GetPlaylistOptions(), TPlaylistActionOptions{paoFixedTime});
}

TEST_F(DatabaseActionsTest, HoursAlreadyLoadedAreSkippedAndNothingLoadedLeavesThePlaylistAlone)
{
    const TDateTime ten = At(2027, 1, 5, 10, 0);
    fInstance.SetNow(At(2027, 1, 5, 10, 5));
    Publish(ten, 1);
    // Tells the control that the ten o'clock slot is present, although fContent holds nothing.
    fControl->AddSlot(ten);
    const TRef<TDatabaseLoadPlaylistAction> action = New<TDatabaseLoadPlaylistAction>();
    action->SetPlaylistOptions({paoSkipExistingHours});
    action->Execute(0, 0);
    // The slot is tested before the database is asked. An empty call list also shows that no
    // version was reported for the skipped hour.
    EXPECT_TRUE(fDatabase->Access->Fetched.isEmpty());
    EXPECT_TRUE(fControl->Calls().isEmpty());
    const QDateTime slot = ten.ToQDateTime();
    // Built with the current locale's short formats, so the expected text fits on any machine.
    EXPECT_TRUE(Logged(QStringLiteral("Playlist for %1 %2 is already loaded, skipping")
                           .arg(QLocale().toString(slot.date(), QLocale::ShortFormat),
                                QLocale().toString(slot.time(), QLocale::ShortFormat))));
    EXPECT_TRUE(Logged(QStringLiteral("No playlists were loaded")));
}

TEST_F(DatabaseActionsTest, AnHourTheClocksSkipIsReplacedByTheNextOne)
{
    // Set before any time is built and kept until the end of the test, so the result does not
    // depend on the machine's own zone.
    const TTimeZoneScope zone("Europe/Berlin");
    // 2027-03-28: 02:00 becomes 03:00.
    fInstance.SetNow(At(2027, 3, 28, 1, 20));
    Publish(At(2027, 3, 28, 3, 0), 1);
    Publish(At(2027, 3, 28, 4, 0), 1);
    const TRef<TDatabaseAppendPlaylistAction> action = New<TDatabaseAppendPlaylistAction>();
    // At 01:20 the next hour would be 02:00, which does not exist on this day, so 03:00 takes its
    // place. The second hour must count on from there to 04:00 and not fetch 03:00 twice.
    action->SetHours(2);
    action->Execute(0, 0);
    EXPECT_EQ(fDatabase->Access->Fetched, QStringList({"2027-03-28 03:00 main 0", "2027-03-28 04:00 main 0"}));
}

TEST_F(DatabaseActionsTest, AFixedTimeDummyStartsEachHourAtTheFullHour)
{
    fInstance.SetNow(At(2027, 1, 5, 9, 50));
    Publish(At(2027, 1, 5, 10, 0), 2);
    Publish(At(2027, 1, 5, 11, 0), 1);
    const TRef<TDatabaseAppendPlaylistAction> action = New<TDatabaseAppendPlaylistAction>();
    action->SetHours(2);
    // The set replaces the defaults, so paoNextPlaylist has to be named again to get 10:00 at
    // 09:50.
    action->SetPlaylistOptions({paoNextPlaylist, paoFixedTime, paoFixedTimeDummy});
    action->Execute(0, 0);
    ASSERT_EQ(Titles(), QStringList({"Top of the hour", "10:0", "10:1", "Top of the hour", "11:0"}));
    // The first hour has two items, so the dummies stand at 0 and at 1 + 2 = 3.
    for (const int index : {0, 3}) {
        const TRef<IPlaylistItem> dummy = fContent->GetItem(index);
        EXPECT_EQ(dummy->GetTiming(), timHard);
        // The fixed time is a fraction of a day without a date: 10:00 is 10 / 24, about 0.4167.
        // The tolerance of 1e-9 days is less than a tenth of a millisecond.
        EXPECT_NEAR(dummy->GetFixTime().Value(), (index == 0 ? 10 : 11) / 24.0, 1e-9);
    }
    // The dummy carries the fixed time, so the first real item of the hour keeps its normal timing
    // although paoFixedTime is set.
    EXPECT_EQ(fContent->GetItem(1)->GetTiming(), timNormal);
}

TEST_F(DatabaseActionsTest, SkipToCurrentTimeSkipsAllButTheItemRunningNow)
{
    // Items of 4, 16, 8 and 5 minutes start at 10:00, 10:04, 10:20 and 10:28.
    const TDateTime ten = At(2027, 1, 5, 10, 0);
    // Built by hand because Publish gives all items of an hour the same length.
    const TRef<IPlaylist> hour = fFactory->CreatePlaylist();
    for (const double minutes : {4.0, 16.0, 8.0, 5.0}) {
        const TRef<TFakePlaylistItem> item =
            MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{picPlayable, picCueable});
        item->SetTitle(QString::number(minutes));
        item->SetDuration(minutes * 60);
        // Both durations are equal, so the start times above hold whichever of them the action
        // adds up.
        item->SetEffectivePlaybackDuration(minutes * 60);
        hour->Add(item.Get());
    }
    fDatabase->Access->SetHour(ten, QStringLiteral("3"), hour);
    // 10:25 lies in the third item, which runs from 10:20 to 10:28. The first two have ended by
    // then.
    fInstance.SetNow(At(2027, 1, 5, 10, 25));
    const TRef<TDatabaseLoadPlaylistAction> action = New<TDatabaseLoadPlaylistAction>();
    action->SetPlaylistOptions({paoSkipToCurrentTime});
    action->Execute(0, 0);
    // Past items are marked as skipped and stay in the playlist, so the count is still four. The
    // item after the running one remains normal.
    ASSERT_EQ(fContent->GetCount(), 4);
    EXPECT_EQ(fContent->GetMetadata(0)->GetState(), pisSkipped);
    EXPECT_EQ(fContent->GetMetadata(1)->GetState(), pisSkipped);
    EXPECT_EQ(fContent->GetMetadata(2)->GetState(), pisNormal);
    EXPECT_EQ(fContent->GetMetadata(3)->GetState(), pisNormal);
}

TEST_F(DatabaseActionsTest, AdvertisingIsRefreshedAndSavedBackEmptyBlocksGo)
{
    const TDateTime ten = At(2027, 1, 5, 10, 0);
    fInstance.SetNow(At(2027, 1, 5, 10, 1));
    const TRef<IPlaylist> hour = Publish(ten, 1);
    // A container without any content is the empty block that paoRemoveEmptyAdvertising takes out.
    hour->Add(MakeInstanceObject<TAdContainerPlaylistItem>(&fInstance).Get());
    const TRef<TDatabaseLoadPlaylistAction> action = New<TDatabaseLoadPlaylistAction>();
    action->SetPlaylistOptions({paoUpdateAdvertising, paoUpdateAdvertisingSave, paoRemoveEmptyAdvertising});

    // Without the advertising module nothing is found and nothing saved.
    action->Execute(0, 0);
    EXPECT_TRUE(Logged(QStringLiteral("Advertising containers inspected: 0, changed: 0")));
    EXPECT_TRUE(fDatabase->Access->Saved.isEmpty());
    EXPECT_EQ(Titles(), QStringList{"10:0"}) << "the empty block went";

    const TRef<TFakeAdvertisingModule> advertising = MakeInstanceObject<TFakeAdvertisingModule>(&fInstance);
    // The same action is executed again and now finds the module, so the lookup happens on each
    // run and not when the action is created.
    fModules->Add(advertising.Get());
    // The first run removed the empty block from the published playlist itself, so the hour needs
    // a new one to reach 2 items again.
    hour->Add(MakeInstanceObject<TAdContainerPlaylistItem>(&fInstance).Get());
    action->Execute(0, 0);
    EXPECT_TRUE(Logged(QStringLiteral("block 1 is short")));
    EXPECT_TRUE(Logged(QStringLiteral("Advertising containers inspected: 2, changed: 1")));
    // The saved hour still has 2 items, so saving comes before the removal of empty blocks, and
    // the block stays in the database.
    EXPECT_EQ(fDatabase->Access->Saved, QStringList{"2027-01-05 10:00 main 0 (2 items)"});
    EXPECT_EQ(fDatabase->AccessesCreated.last(), false) << "saved through an access of its own";

    // A failing refresh is logged and the hour still loads.
    advertising->Fail = true;
    // Emptied so that the title checked below can only come from this run.
    fContent->Clear();
    action->Execute(0, 0);
    EXPECT_TRUE(Logged(QStringLiteral("Error updating advertising: no campaigns")));
    EXPECT_EQ(Titles(), QStringList{"10:0"});
}

TEST_F(DatabaseActionsTest, TheDatabaseIsChosenByIDOrAsTheFirstActiveOne)
{
    fInstance.SetNow(At(2027, 1, 5, 10, 1));
    // Without an ID the first active database is used. Syncing passes it to the control and
    // fetches nothing itself.
    const TRef<TDatabaseSyncAction> sync = New<TDatabaseSyncAction>();
    sync->Execute(0, 0);
    EXPECT_EQ(fControl->Calls(), QStringList{"SyncDatabasePlaylists library"});

    // An unknown ID is an error even while "library" is active, so there is no fallback to another
    // database. An empty ID fails only when no database is active.
    const struct
    {
        QString ID;
        bool Active;
        QString Error;
    } rows[] = {
        {"other", true, "Unknown database: other"},
        {"", false, "No active database connection found."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Error.toStdString());
        // The last row leaves "library" inactive, so the part after the loop selects its database
        // by ID.
        fDatabase->SetActive(row.Active);
        const TRef<TDatabaseLoadPlaylistAction> action = New<TDatabaseLoadPlaylistAction>();
        action->SetDatabaseID(row.ID);
        try {
            action->Execute(0, 0);
            ADD_FAILURE() << "no exception";
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), row.Error);
        }
    }

    // A database of another kind gives its own playlist; an empty result can be an error.
    const TRef<TFakeDatabase> plain = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("plain"));
    fDatabases.Add(plain);
    const TRef<TDatabaseLoadPlaylistAction> action = New<TDatabaseLoadPlaylistAction>();
    action->SetDatabaseID(QStringLiteral("plain"));
    // Without this option an empty result is not an exception, as the test with the skipped hour
    // shows.
    action->SetPlaylistOptions({paoErrorIfEmpty});
    EXPECT_THROW(action->Execute(0, 0), EMessage);
    EXPECT_TRUE(fContent->GetCount() == 0);
}
