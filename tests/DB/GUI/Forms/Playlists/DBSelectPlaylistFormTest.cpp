// The week of stored hours a station's sub-playlist has, on a SQLite
// library: sub-playlist tabs, the duration against the target, the week's
// error check, the advertising refresh of filled hours only (saved with the
// version it read), deletes from the database's first day of the week, the
// stored view mode and the double clicks.

#include "DB/GUI/Forms/Playlists/DBSelectPlaylistForm.h"

#include "PlaylistTestAccess.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Date values count days, so adding multiples of this moves a slot by whole hours.
constexpr double cHour = 1.0 / 24;

// The advertising module as the dialog finds it: every refresh changes the
// hour's first title; a hook runs first (another user saving meanwhile).
class TFakeAdvertisingModule final : public TModule, public virtual IAdvertisingUpdater
{
public:
    using TModule::TModule;
    TAdvertisingUpdateResult UpdateAdvertising(IPlaylist* iPlaylist, IProgressIndicator*) override
    {
        // Counted before the hook runs, so a refresh whose result is later not stored still counts
        // as a call.
        ++Calls;
        if (BeforeChange)
            BeforeChange();
        // Needs at least one item in the playlist. The dialog must therefore pass filled hours
        // only, which the week test checks through the number of calls.
        iPlaylist->GetItem(0)->SetTitle(QStringLiteral("Updated"));
        // One container inspected and one changed per hour, so the sums in the dialog's message
        // equal the number of hours refreshed.
        return {1, 1, {}};
    }

    int Calls = 0;
    // Empty by default and tested before the call, since calling an empty std::function throws.
    std::function<void()> BeforeChange;

private:
    ~TFakeAdvertisingModule() override = default;
};

class DBSelectPlaylistFormTest : public ::testing::Test
{
protected:
    DBSelectPlaylistFormTest()
        : fConfig(MakeRef<TIniFileConfiguration>(fConfigFolder.path()))
    {
        // This identifier comes back in the name of the configuration section where the dialog
        // keeps its view mode, "DBSelectPlaylist lib1".
        fLibrary.Database().SetConfigValue(QStringLiteral("dbid"), QStringLiteral("lib1"));
        Instance().SetConfig(fConfig.Get());
        // Lets the factory create standard attributes by their interface, which the attribute list
        // stored as XML in the view mode test depends on.
        Instance().GetFactory()->RegisterClass(IStandardAttribute::InterfaceID(),
                                               TInstanceObject::CreateAdapter(ClassOf<TStandardAttribute>()), 0);
    }
    ~DBSelectPlaylistFormTest() override
    {
        // The instance lives in fLibrary, which is destroyed after fConfig. Both settings are
        // taken back first, so it does not keep them while the members go.
        Instance().SetConfig(nullptr);
        Instance().SetModules(nullptr);
    }

    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }

    TRef<TPlaylistTestAccess> NewAccess() { return NewPlaylistTestAccess(fLibrary, Instance()); }

    // An hour of file items of the durations (seconds), stored once. This
    // program makes no audio sources, so the error check finds one error
    // in each file item.
    void StoreHour(TDateTime iSlot, std::initializer_list<double> iDurations, int iSubPlaylist = 0,
                   const char* iClass = "File")
    {
        const TRef<IPlaylist> playlist = Instance().GetFactory()->CreatePlaylist();
        for (const double duration : iDurations) {
            // The class decides what the error check finds: "File" gives an item with one error,
            // while a class such as "Break" gives an item without any.
            const TRef<IPlaylistItem> item = QString::fromLatin1(iClass) == QStringLiteral("File")
                                                 ? fLibrary.FileItem(QStringLiteral("Desk"), QStringLiteral("News"))
                                                 : fLibrary.NewItem(iClass);
            item->SetTitle(QStringLiteral("News"));
            item->SetDuration(duration);
            playlist->Add(item.Get());
        }
        // Saved through an access of its own, so the read counter of fAccess stays with what the
        // dialog does.
        NewAccess()->SavePlaylist(QStringLiteral("1"), iSlot, iSubPlaylist, playlist.Get());
    }

    // The position in the list is the sub-playlist's number and the duration is its target in
    // seconds. The request replaces the list stored before: one entry followed by a call with two
    // gives two tabs, not three.
    void SetSubPlaylists(std::initializer_list<std::pair<const char*, double>> iLists)
    {
        const TRef<IPersistentArray> lists = CreatePersistentArray();
        for (const auto& [name, duration] : iLists) {
            const TRef<IPersistentObject> entry = lists->AddObject();
            entry->SetString(QStringLiteral("Name"), QString::fromLatin1(name));
            entry->SetNumber(QStringLiteral("TargetDuration"), duration);
        }
        NewAccess()->ProcessRequest(QStringLiteral("PUT"), QStringLiteral("/subplaylists"), nullptr, lists.Get(), nullptr);
    }

    // Without an access given, a new one is made and kept in fAccess, where the tests read its
    // counter and where it stays alive as long as the form uses it.
    std::unique_ptr<TDBSelectPlaylistForm> Open(TDateTime iSlot, IDBAccess* iAccess = nullptr, int iSubPlaylist = 0)
    {
        if (!iAccess) {
            fAccess = NewAccess();
            iAccess = fAccess.Get();
        }
        auto form = std::make_unique<TDBSelectPlaylistForm>(nullptr, iSlot, iSubPlaylist, QStringLiteral("1"), iAccess,
                                                            nullptr, &Instance());
        // The hooks take the place of message boxes, which would stop the test waiting for a user.
        // What would have been shown or asked is collected, and questions are answered with yes.
        form->Hooks.ShowMessage = [this](const QString& iMessage) { fMessages << iMessage; };
        form->Hooks.AskYesNo = [this](const QString& iQuestion) {
            fQuestions << iQuestion;
            return true;
        };
        // An empty reference means no progress display, so the long operations have to run without
        // one.
        form->Hooks.CreateProgress = [](const QString&) { return TRef<IProgressIndicator>(); };
        return form;
    }

    int Count(const QString& iSQL) { return fLibrary.Count(iSQL); }

    // Must stay above fConfig: members are built in the order of their declaration, and the
    // configuration is made from this folder's path.
    QTemporaryDir fConfigFolder;
    TTestItemLibrary fLibrary{seSQLite};
    TRef<TIniFileConfiguration> fConfig;
    TRef<TPlaylistTestAccess> fAccess;
    QStringList fMessages;
    QStringList fQuestions;
    // A Wednesday; its week starts on Monday 2027-03-01 by default.
    const TDateTime fSlot = TDateTime::Encode(TDateTimeParts{2027, 3, 3, 14, 0, 0, 0});
    // The first day column of the week that holds fSlot, at 0:00. Day indexes count from here, so
    // fSlot is day 2, hour 14.
    const TDateTime fMonday = TDateTime::Encode(TDateTimeParts{2027, 3, 1, 0, 0, 0, 0});
};

TEST_F(DBSelectPlaylistFormTest, TheWeekShowsDurationsAgainstTheTargetAndTabsOnlyForSeveralSubPlaylists)
{
    // One sub-playlist with a target of 360 seconds. With a single entry there is nothing to
    // choose between, so no tabs are expected.
    SetSubPlaylists({{"Main", 360}});
    StoreHour(fSlot, {180, 180});
    // 180 + 179 = 359 seconds, one short of the target, so a single second already has to show as
    // an error.
    StoreHour(TDateTime(fSlot.Value() + cHour), {180, 179});
    {
        // The form lives in its own block, so it is gone before the sub-playlists change. The one
        // opened further down reads the new list.
        const auto form = Open(fSlot);
        // The form itself is never shown, so isVisible() would be false in any case. isVisibleTo
        // asks whether the tabs would appear together with the form.
        EXPECT_FALSE(form->SubPlaylistTabs()->isVisibleTo(form.get()));
        EXPECT_EQ(form->SubPlaylistTabs()->count(), 0);
        EXPECT_EQ(form->Week(), fMonday);
        // Week 1 of 2027 starts on Monday, January 4. March 1 is 56 days later, which makes it the
        // start of week 9.
        EXPECT_EQ(form->WeekLabel()->text(), QStringLiteral("Week 9/2027"));
        // The focused cell is the slot's: Wednesday is the third day column.
        EXPECT_EQ(form->Grid()->currentRow(), 14);
        EXPECT_EQ(form->Grid()->currentColumn(), 3);
        const QTableWidgetItem* exact = form->Grid()->item(14, 3);
        const QTableWidgetItem* short1 = form->Grid()->item(15, 3);
        const QTableWidgetItem* empty = form->Grid()->item(16, 3);
        EXPECT_EQ(exact->text(), QStringLiteral("00:06:00"));
        EXPECT_EQ(exact->data(TDBSelectPlaylistForm::cIconRole).toString(), TDBSelectPlaylistForm::cIconOK);
        EXPECT_EQ(short1->text(), QStringLiteral("00:05:59"));
        EXPECT_EQ(short1->data(TDBSelectPlaylistForm::cIconRole).toString(), TDBSelectPlaylistForm::cIconError);
        EXPECT_TRUE(empty->text().isEmpty());
        // An hour without items gets no icon, although its duration of 0 also misses the target.
        EXPECT_TRUE(empty->data(TDBSelectPlaylistForm::cIconRole).toString().isEmpty());
        EXPECT_EQ(form->Grid()->item(14, 0)->text(), QStringLiteral("14:00"));
        // The hour column takes no focus, and a double click there does nothing.
        form->FocusCell(3, 0);
        EXPECT_EQ(form->SelectedSlot(), fSlot);
        form->CellDoubleClicked(3, 0);
        // 0 is the value of QDialog::Rejected and of a dialog not yet finished, so nothing was
        // chosen.
        EXPECT_EQ(form->result(), 0);
    }
    SetSubPlaylists({{"Main", 360}, {"Second", 900}});
    // The same slot as the first hour stored but in sub-playlist 1, so a grid mixing the two would
    // not show exactly 00:15:00.
    StoreHour(fSlot, {900}, 1);
    const auto form = Open(fSlot, nullptr, 1);
    ASSERT_EQ(form->SubPlaylistTabs()->count(), 2);
    EXPECT_EQ(form->SubPlaylistTabs()->tabText(1), QStringLiteral("Second"));
    EXPECT_EQ(form->SubPlaylistTabs()->currentIndex(), 1);
    EXPECT_EQ(form->Grid()->item(14, 3)->text(), QStringLiteral("00:15:00"));
    EXPECT_EQ(form->Grid()->item(15, 3)->text(), QString()) << "sub-playlist 0's hour is not shown";
    // Changing the tab has to load the week again: the 15:00 hour, empty for sub-playlist 1, now
    // shows its 359 seconds.
    form->SubPlaylistTabs()->setCurrentIndex(0);
    EXPECT_EQ(form->SelectedSubPlaylist(), 0);
    EXPECT_EQ(form->Grid()->item(15, 3)->text(), QStringLiteral("00:05:59"));
}

TEST_F(DBSelectPlaylistFormTest, TheWeeksErrorCheckReadsEveryHourAndTheAdvertisingRefreshOnlyFilledOnes)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    const TRef<TFakeAdvertisingModule> advertising = MakeInstanceObject<TFakeAdvertisingModule>(&Instance());
    modules->Add(advertising.Get());
    // Set before the form is opened, because the advertising entries of its menu are expected to
    // be visible from the start.
    Instance().SetModules(modules.Get());
    // The two hours give the two outcomes of the check: the break on Wednesday has no error, the
    // file item on Monday 0:00 has one.
    StoreHour(fSlot, {180}, 0, "Break");
    StoreHour(fMonday, {180});
    const auto form = Open(fSlot);
    ASSERT_NE(form->MenuAction(QStringLiteral("miErrorCheckWeek")), nullptr);
    EXPECT_EQ(form->MenuAction(QStringLiteral("miErrorCheckWeek"))->text(), QStringLiteral("Check for Errors (entire week)"));
    EXPECT_EQ(form->MenuAction(QStringLiteral("miDeleteSlot"))->text(), QStringLiteral("Delete (this playlist only)"));
    EXPECT_TRUE(form->MenuAction(QStringLiteral("miUpdateAdvertisingDay"))->isVisible());

    // Opening the form may have read already, so the counter starts again for the check alone.
    fAccess->Reads = 0;
    form->MenuAction(QStringLiteral("miErrorCheckWeek"))->trigger();
    // 7 days of 24 hours are 168 reads, empty hours included.
    EXPECT_EQ(fAccess->Reads, 168);
    EXPECT_EQ(form->ViewMode(), TDBSelectPlaylistForm::vmErrorCheck);
    // An hour must hold a result even when it is empty. Without one it would count as not checked
    // yet, which looks different in the grid.
    for (int day = 0; day < 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            ASSERT_TRUE(form->Data(day, hour).Errors) << day << " " << hour;
    EXPECT_EQ(form->Grid()->item(14, 3)->text(), QStringLiteral("OK"));
    EXPECT_EQ(form->Grid()->item(14, 3)->data(TDBSelectPlaylistForm::cIconRole).toString(), TDBSelectPlaylistForm::cIconOK);
    // Row 0, column 1 is Monday 0:00, the hour with the file item.
    EXPECT_EQ(form->Grid()->item(0, 1)->text(), QStringLiteral("1 errors"));
    EXPECT_EQ(form->Grid()->item(0, 1)->data(TDBSelectPlaylistForm::cIconRole).toString(),
              TDBSelectPlaylistForm::cIconError);
    EXPECT_TRUE(form->Grid()->item(13, 3)->text().isEmpty()) << "an empty hour shows nothing";
    // The arguments are row and column, so these are the faultless hour, an empty one and the one
    // with an error. The messages are expected in this order.
    form->CellDoubleClicked(14, 3);
    form->CellDoubleClicked(13, 3);
    form->CellDoubleClicked(0, 1);
    ASSERT_EQ(fMessages.size(), 3);
    EXPECT_EQ(fMessages[0], QStringLiteral("There are no errors in this playlist."));
    EXPECT_EQ(fMessages[1], QStringLiteral("The selected playlist is empty."));
    EXPECT_TRUE(fMessages[2].contains(QStringLiteral("News"))) << "the error lines";
    // Another week and back: the results are gone.
    form->NextWeek();
    form->PreviousWeek();
    // Data takes day and hour, both from 0, where the grid takes row and column: day 2, hour 14 is
    // the cell at row 14, column 3.
    EXPECT_FALSE(form->Data(2, 14).Errors);
    EXPECT_EQ(form->Grid()->item(14, 3)->data(TDBSelectPlaylistForm::cIconRole).toString(),
              TDBSelectPlaylistForm::cIconQuestion);

    fMessages.clear();
    fAccess->Reads = 0;
    form->MenuAction(QStringLiteral("miUpdateAdvertisingWeek"))->trigger();
    // The check read 168 hours, the refresh reads two: which hours have items is known from the
    // week already loaded.
    EXPECT_EQ(fAccess->Reads, 2);
    EXPECT_EQ(advertising->Calls, 2);
    // Each of the two calls reports one inspected and one changed container, and the dialog shows
    // the sums in one message.
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("Advertising containers inspected: 2, changed: 2")});
    TPlaylistVersionInfo version;
    EXPECT_EQ(NewAccess()->GetPlaylist(fSlot, QStringLiteral("1"), 0, version)->GetItem(0)->GetTitle(),
              QStringLiteral("Updated"));
}

TEST_F(DBSelectPlaylistFormTest, AnAdvertisingRefreshKeepsAnHourAnotherUserSavedMeanwhile)
{
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    const TRef<TFakeAdvertisingModule> advertising = MakeInstanceObject<TFakeAdvertisingModule>(&Instance());
    modules->Add(advertising.Get());
    Instance().SetModules(modules.Get());
    StoreHour(fSlot, {180});
    // Runs after the dialog has read the hour and before it saves. The other user reads the same
    // version and stores first, so the version the dialog holds is out of date when it saves.
    advertising->BeforeChange = [this] {
        // A separate access, as another user would have, so the dialog's own access learns nothing
        // of this save.
        const TRef<TPlaylistTestAccess> other = NewAccess();
        TPlaylistVersionInfo version;
        const TRef<IPlaylist> theirs = other->GetPlaylist(fSlot, QStringLiteral("1"), 0, version);
        theirs->GetItem(0)->SetTitle(QStringLiteral("Theirs"));
        other->SavePlaylistEx(QStringLiteral("1"), fSlot, 0, theirs.Get(), version, false);
    };
    const auto form = Open(fSlot);
    form->MenuAction(QStringLiteral("miUpdateAdvertisingSlot"))->trigger();
    TPlaylistVersionInfo version;
    // The title "Updated" was set in the dialog's copy but must not reach the library, as it would
    // replace the other user's hour.
    EXPECT_EQ(NewAccess()->GetPlaylist(fSlot, QStringLiteral("1"), 0, version)->GetItem(0)->GetTitle(),
              QStringLiteral("Theirs"));
    // Asserted before the list is indexed. The message about the changed hour comes first.
    ASSERT_EQ(fMessages.size(), 2);
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("was changed meanwhile"))) << fMessages[0].toStdString();
}

TEST_F(DBSelectPlaylistFormTest, DeletesFollowTheFirstDayOfTheWeek)
{
    // With this value the week holding Wednesday, March 3 starts on Saturday, February 27, not on
    // Monday, March 1.
    fLibrary.Database().SetConfigValue(QStringLiteral("FirstDayOfWeek"), QStringLiteral("6"));
    const TDateTime saturday = TDateTime::Encode(TDateTimeParts{2027, 2, 27, 0, 0, 0, 0});
    // Four hours around the two ends of the week: Friday 23:00 before it, its first hour, its last
    // hour (167 hours after the start), and the first hour of the next week (168 hours after).
    for (const double hour : {-1.0, 0.0, 7 * 24 - 1.0, 7 * 24.0})
        StoreHour(TDateTime(saturday.Value() + hour * cHour), {60});
    StoreHour(fSlot, {60});
    const auto form = Open(fSlot);
    EXPECT_EQ(form->Week(), saturday);
    EXPECT_EQ(form->Grid()->horizontalHeaderItem(1)->text().isEmpty(), false);

    // Nothing happens on No.
    form->Hooks.AskYesNo = [](const QString&) { return false; };
    form->MenuAction(QStringLiteral("miDeleteWeek"))->trigger();
    // Four hours at the ends of the week and the one at fSlot make five, and the refused question
    // leaves them all.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT slot) FROM playlist")), 5);

    form->Hooks.AskYesNo = [this](const QString& iQuestion) {
        fQuestions << iQuestion;
        return true;
    };
    // The entry works on the focused cell, which is the slot the form was opened with.
    form->MenuAction(QStringLiteral("miDeleteSlot"))->trigger();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT slot) FROM playlist")), 4);
    // Counted from Saturday as day 0, Wednesday is day 4. With a week starting on Monday the same
    // slot was day 2.
    EXPECT_EQ(form->Data(4, 14).Count, 0);
    form->MenuAction(QStringLiteral("miDeleteWeek"))->trigger();
    EXPECT_EQ(fQuestions.last(), QStringLiteral("Delete all playlists for the current week?"));
    // Saturday 0:00 up to the next Saturday 0:00: the hour before and the next Saturday stay.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT slot) FROM playlist")), 2);
    // The hour's entry in playlist_info has to go together with its items, so both tables end with
    // the same two hours.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM playlist_info")), 2);
    // Gives the number of items stored at this many hours from the start of the week. Each hour
    // was stored with one item, so 1 means kept and 0 deleted.
    const auto stays = [&](double iHour) {
        TPlaylistVersionInfo version;
        return NewAccess()->GetPlaylist(TDateTime(saturday.Value() + iHour * cHour), QStringLiteral("1"), 0, version)->GetCount();
    };
    EXPECT_EQ(stays(-1), 1);
    EXPECT_EQ(stays(7 * 24), 1);
    EXPECT_EQ(stays(0), 0);
    EXPECT_EQ(stays(7 * 24 - 1), 0);
}

TEST_F(DBSelectPlaylistFormTest, TheStoredViewModeIsClampedToTheAttributeTabs)
{
    // Two attributes of different kinds, because a single line shows its value in the grid and a
    // check shows its name with an icon.
    const TRef<TStandardAttributeList> attributes = MakeInstanceObject<TStandardAttributeList>(&Instance(), true);
    for (const auto& [name, kind] : {std::pair{"Show", akSingleLine}, std::pair{"Live", akCheck}}) {
        const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&Instance());
        attribute->SetName(QString::fromLatin1(name));
        attribute->SetKind(kind);
        attributes->Add(attribute.Get());
    }
    // The list is part of the database's settings, so a form opened afterwards builds its view
    // tabs from it.
    fLibrary.Database().SetConfigValue(QStringLiteral("PlaylistAttributes"), attributes->GetXML(false));
    StoreHour(fSlot, {60});
    const TRef<IStrings> values = MakeRef<TStringsAdapter>();
    // The values are matched to the attributes by name, so these names must equal the ones given
    // above.
    values->AddValue(QStringLiteral("Show"), QStringLiteral("Morning"));
    values->AddValue(QStringLiteral("Live"), QStringLiteral("yes"));
    NewAccess()->SavePlaylistAttributes(QStringLiteral("1"), fSlot, values.Get());
    const QString section = QStringLiteral("DBSelectPlaylist lib1");
    {
        const auto form = Open(fSlot);
        // Two fixed views and one for each attribute: mode 2 is "Show" and mode 3 is "Live".
        ASSERT_EQ(form->ViewTabs()->count(), 4);
        EXPECT_EQ(form->ViewTabs()->tabText(3), QStringLiteral("Live"));
        form->SetViewMode(2);
        EXPECT_EQ(form->Grid()->item(14, 3)->text(), QStringLiteral("Morning"));
        form->SetViewMode(3);
        // The cell shows the attribute's name and not the stored "yes", which appears as the OK
        // icon instead.
        EXPECT_EQ(form->Grid()->item(14, 3)->text(), QStringLiteral("Live"));
        EXPECT_EQ(form->Grid()->item(14, 3)->data(TDBSelectPlaylistForm::cIconRole).toString(),
                  TDBSelectPlaylistForm::cIconOK);
        // The 15:00 hour has no attributes stored, so its cell stays empty in this view.
        EXPECT_TRUE(form->Grid()->item(15, 3)->text().isEmpty());
        // Double click in an attribute view chooses the hour.
        form->CellDoubleClicked(15, 3);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // The chosen slot is that of the cell clicked, one hour after the one the form was opened
        // with.
        EXPECT_EQ(form->SelectedSlot(), TDateTime(fSlot.Value() + cHour));
    }
    // Read once the form is gone. The default of -1 is no valid mode, so a missing entry cannot
    // pass for a stored one.
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("preferences"), section, QStringLiteral("ViewMode"), -1), 3);
    // The list lost an attribute: the stored mode falls to the last tab.
    attributes->Delete(1);
    fLibrary.Database().SetConfigValue(QStringLiteral("PlaylistAttributes"), attributes->GetXML(false));
    const auto form = Open(fSlot);
    // Two fixed views and "Show" are left, with indexes 0 to 2. The stored 3 lies beyond them and
    // becomes 2, the last tab.
    EXPECT_EQ(form->ViewTabs()->count(), 3);
    EXPECT_EQ(form->ViewMode(), 2);
}

} // namespace
