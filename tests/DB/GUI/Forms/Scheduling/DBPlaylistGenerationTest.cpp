// Generating hour playlists from the database window: the slots of a
// period (also across the clock changes), the Mini Scheduler's preview of
// two stations, storing a list of hour playlists with and without the
// overwrite question, the Generate menu with and without its template
// entries, a menu leaf filling the editor's hour, and "Go To...".

#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DBSelectPlaylistForm.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "DB/GUI/Forms/Scheduling/DBSchedulerParametersForm.h"
#include "DB/GUI/Forms/Scheduling/DBSelectTemplatesForm.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/GUI/Window/DBMiniScheduler.h"
#include "DB/GUI/Window/DBPlaylistGeneration.h"
#include "DB/GUI/Window/DBSlotPlaylistSave.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBTools.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

// A TDateTime counts in days, so one hour is a twenty-fourth of a day.
constexpr double cHour = 1.0 / 24;

// Adds the hour as a fraction of the day and never goes through local time. Day(2027, 3, 28, 2)
// therefore exists as a slot although Berlin's clocks skip that hour.
TDateTime Day(int iYear, int iMonth, int iDay, int iHour = 0)
{
    return TDateTime::FromDate(QDate(iYear, iMonth, iDay)) + iHour * cHour;
}

// The hour of a slot from its value, as the database stores it.
int HourOf(TDateTime iSlot) { return int(std::lround((iSlot.Value() - std::floor(iSlot.Value())) * 24)) % 24; }

// The set is indexed by the hour itself, 0 to 23. Hours({6, 7}) sets bits 6 and 7, so its count()
// is 2, which the slot test multiplies by the number of days.
TSetOfByte Hours(std::initializer_list<int> iHours)
{
    TSetOfByte hours;
    for (const int hour : iHours)
        hours.set(hour);
    return hours;
}

// The process's time zone for the life of the object.
class TTimeZoneScope
{
public:
    // The old state is read in the initialisers, before the body overwrites TZ. Whether the
    // variable existed is kept apart from its value, because an unset TZ and an empty one both
    // read back as an empty byte array.
    explicit TTimeZoneScope(const char* iZone)
        : fHad(qEnvironmentVariableIsSet("TZ"))
        , fOld(qgetenv("TZ"))
    {
        qputenv("TZ", iZone);
        // The C library keeps its own copy of the zone rules, and tzset makes it read the changed
        // variable again.
        tzset();
    }
    ~TTimeZoneScope()
    {
        // A variable that was not there before is removed rather than set to an empty text, which
        // the C library would treat as a zone setting of its own.
        if (fHad)
            qputenv("TZ", fOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    const bool fHad;
    const QByteArray fOld;
};

// Runs a query for a single number and returns the first column of its first row; columns count
// from 1. No row at all gives -1, so that it can't be mistaken for a count of 0.
int Count(TTestLibraryDatabase& iLibrary, const QString& iSQL)
{
    const TRef<ISQLResultSet> rows = iLibrary.Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
    return rows->Next() ? int(rows->GetInt64(1)) : -1;
}

// Counts recursively: a node without children is a leaf and counts as 1, any other node counts as
// the sum of its children. A station node over two hours gives 2 and does not count itself.
int LeafCount(QTreeWidgetItem* iNode)
{
    if (iNode->childCount() == 0)
        return 1;
    int count = 0;
    for (int index = 0; index < iNode->childCount(); ++index)
        count += LeafCount(iNode->child(index));
    return count;
}

// The leaves of the preview tree are its slots, whatever levels lie above them. An empty tree
// gives 0, but a top-level node without children would count as one slot.
int SlotCount(QTreeWidget* iTree)
{
    int count = 0;
    for (int index = 0; index < iTree->topLevelItemCount(); ++index)
        count += LeafCount(iTree->topLevelItem(index));
    return count;
}

// Every progress window of a run, one indicator recording them all.
class TRecordingProgress final : public TDummyProgressIndicator
{
public:
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool, TAutoClose) override
    {
        Titles << iTitle;
        // Hands out a further reference to this same object instead of a new indicator. Steps and
        // errors of each window so end up in one set of lists, in the order they happen.
        return TRef<IProgressIndicator>(this);
    }
    void SetCurrentItem(const QString& iValue) override { Items << iValue; }
    void SetError(const QString& iValue) override { Errors << iValue; }

    QStringList Titles;
    QStringList Items;
    QStringList Errors;

protected:
    // With a protected destructor the object can't live on the stack. It is made with MakeRef and
    // goes away with its last reference, which the references handed out above rely on.
    ~TRecordingProgress() override = default;
};

// Each test gets its own fixture object, and with it a new SQLite library with two stations, so
// playlists and templates stored by one test are not seen by the next.
class DBPlaylistGenerationTest : public ::testing::Test
{
protected:
    DBPlaylistGenerationTest()
        : fLibrary(fProgram, seSQLite)
    {
        // The second station is inserted before the access is created and asked for its stations.
        // Several tests depend on there being two, for instance for the station name in the
        // captions.
        fLibrary.Library().Execute(QStringLiteral("INSERT INTO stations (name) VALUES ('Night')"));
        fAccess = fLibrary.Connection().CreateAccess(false);
        fStation = fAccess->GetDefaultStation();
        // With just two stations, the one that is not the default is the other one. Its name is
        // "Night", while the default station shows up as "Default" in the expected texts.
        for (const TDBStationInfo& station : fAccess->GetStations())
            if (station.ID != fStation)
                fOtherStation = station.ID;
    }

    IInstanceData* Instance() const { return fProgram.Instance(); }

    // Stores a library item and returns its ID. The path only names a file in the storage folder;
    // this method writes none. The inner block ends the update scope before the item is handed to
    // the database.
    QString AddItem(const QString& iTitle, double iDuration = 180)
    {
        const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreateFilePlaylistItem(
            fLibrary.StorageFolder() + iTitle + QStringLiteral(".mp3"), TFileImportTasks());
        {
            const TUpdateScope update(*item);
            item->SetTitle(iTitle);
            item->SetDuration(iDuration);
        }
        return fAccess->AddPlaylistItem(item.Get(), QString());
    }

    // Saves an hour template and returns its ID. Without iItem the template stays empty, which is
    // enough where only its ID is compared; with it, the template holds that one specific item and
    // a generated hour has a predictable title.
    QString AddHourTemplate(const QString& iName, const QString& iItem = {})
    {
        const TRef<TDBTemplate> hour = MakeInstanceObject<TDBTemplate>(Instance());
        hour->SetName(iName);
        if (!iItem.isEmpty()) {
            const TRef<TSpecificDBTemplateItem> specific = MakeInstanceObject<TSpecificDBTemplateItem>(Instance());
            specific->SetItem(iItem);
            hour->Add(specific.Get());
        }
        SaveHourTemplate(fAccess.Get(), hour.Get());
        return hour->GetID();
    }

    // Every hour of every day of the station gets the template.
    void AssignEverywhere(const QString& iStation, const QString& iTemplate)
    {
        // Days run from 1 to 7 with 1 for Monday, as the other tests use 1 for 1 March 2027 and 2
        // for 4 May 2027. The loops fill 7 * 24 = 168 entries.
        TDBTemplateAssignmentArray assignment;
        for (int day = 1; day <= 7; ++day)
            for (int hour = 0; hour < 24; ++hour)
                assignment.At(tacDefault, day, hour) = iTemplate;
        WriteTemplateAssignment(fAccess.Get(), iStation, tkHour, 0, assignment);
    }

    // Builds a playlist in memory from library items; nothing is stored until a caller saves it.
    // The IDs must be those returned by AddItem.
    TRef<IPlaylist> Playlist(const QStringList& iItemIDs)
    {
        const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
        for (const QString& id : iItemIDs)
            playlist->Add(fAccess->CreatePlaylistItem(id, false).Get());
        return playlist;
    }

    // Reads through an access created just for this call, so the answer comes from the library and
    // not from the objects a test is working with. An hour without a playlist and one with an
    // empty playlist both give an empty text.
    QString StoredTitle(const QString& iStation, TDateTime iSlot)
    {
        TPlaylistVersionInfo version;
        const TRef<IPlaylist> stored = fLibrary.Connection().CreateAccess(false)->GetPlaylist(iSlot, iStation, 0, version);
        return stored && stored->GetCount() > 0 ? stored->GetItem(0)->GetTitle() : QString();
    }

    // The parameters dialog answered: the days, the hours, the options and the stations.
    std::function<int(TDBSchedulerParametersForm&)> Parameters(QDate iFirst, QDate iLast, const TSetOfByte& iHours,
                                                               TDBSchedulerRuntimeOptions iOptions,
                                                               bool iAllStations = false)
    {
        // Captures by value, because the arguments of Parameters are gone by the time the
        // scheduler runs the dialog and calls this.
        return [=](TDBSchedulerParametersForm& iForm) {
            iForm.SetPreset(sppCustom);
            iForm.FirstDayEdit()->setDate(iFirst);
            iForm.LastDayEdit()->setDate(iLast);
            iForm.SetHours(iHours);
            // Takes the row number as the option's value, so the list must show the options in the
            // order of the enumeration, starting at 0. Rows that were not asked for are unchecked
            // explicitly, so the form's own defaults can't leak into a test.
            for (int row = 0; row < iForm.OptionsList()->count(); ++row)
                iForm.OptionsList()->item(row)->setCheckState(
                    iOptions.Contains(TDBSchedulerRuntimeOption(row)) ? Qt::Checked : Qt::Unchecked);
            if (iAllStations) {
                // The hook has to be in place before ChangeStations, which runs the station
                // selection. It selects every row, so both stations take part; without
                // iAllStations the form keeps the stations it started with.
                iForm.Hooks.RunSelectStations = [](TSelectItemsForm& iStations) {
                    for (int row = 0; row < iStations.Items()->count(); ++row)
                        iStations.SetSelected(row, true);
                    return int(QDialog::Accepted);
                };
                iForm.ChangeStations();
            }
            // Start ends the dialog as its button would, and the form's result then stands for the
            // return value of a modal run.
            iForm.Start();
            return iForm.result();
        };
    }

    // The order of these members matters: the library is built from the program, and members are
    // destroyed in reverse, so the access goes first, then the library, then the program.
    TTestProgram fProgram;
    TServedLibrary fLibrary;
    TRef<IDBAccess> fAccess;
    QString fStation;
    QString fOtherStation;
};

// Checks the slots themselves, without a run: day by day and, within a day, by rising hour. In the
// end it checks that each slot gets the template assigned to its hour.
TEST_F(DBPlaylistGenerationTest, ThePeriodGivesOneSlotPerChosenHourAcrossTheClockChanges)
{
    // Fixes the zone so that the changes fall on the dates below on whatever machine runs this: in
    // Berlin, 28 March 2027 skips 2 o'clock and 31 October 2027 has it twice.
    const TTimeZoneScope zone("Europe/Berlin");
    const struct
    {
        const char* Name;
        QDate First;
        QDate Last;
        TSetOfByte Hours;
    } cases[] = {
        {"hours 6 and 7 of one day", QDate(2027, 5, 4), QDate(2027, 5, 4), Hours({6, 7})},
        {"every hour around the spring change", QDate(2027, 3, 27), QDate(2027, 3, 29), AllSchedulerHours()},
        {"every hour around the autumn change", QDate(2027, 10, 30), QDate(2027, 11, 1), AllSchedulerHours()},
        {"the skipped and the doubled hour only", QDate(2027, 3, 28), QDate(2027, 10, 31), Hours({2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDBSchedulerParameters parameters;
        parameters.FirstDay = TDateTime::FromDate(c.First);
        parameters.LastDay = TDateTime::FromDate(c.Last);
        parameters.Hours = c.Hours;
        const QVector<TDateTime> times = MiniSchedulerSlots(parameters);
        // daysTo leaves out the last day, hence the 1. From 27 to 29 March that gives 3 days and
        // 72 slots; the last case spans 218 days with one hour each.
        const int days = int(c.First.daysTo(c.Last)) + 1;
        // An assertion and not an expectation, since the loop below indexes the vector by this
        // size.
        ASSERT_EQ(times.size(), days * int(c.Hours.count()));
        int index = 0;
        for (QDate day = c.First; day <= c.Last; day = day.addDays(1))
            for (int hour = 0; hour < 24; ++hour)
                if (c.Hours.test(hour)) {
                    // Exactly on the hour: no drift after any midnight.
                    EXPECT_NEAR(times[index].Value(), Day(day.year(), day.month(), day.day()).Value() + hour * cHour,
                                1e-9);
                    // Rounds to the nearest hour, so this catches a slot shifted by a whole hour,
                    // while the check before it catches small drift.
                    EXPECT_EQ(HourOf(times[index]), hour);
                    ++index;
                }
    }
    const TDateTime first = Day(2027, 5, 4, 6);
    TDBSchedulerParameters two;
    two.FirstDay = Day(2027, 5, 4);
    two.LastDay = two.FirstDay;
    two.Hours = Hours({6, 7});
    // The template has no items; only its ID is compared below.
    const QString hourTemplate = AddHourTemplate(QStringLiteral("Hour"));
    AssignEverywhere(fStation, hourTemplate);
    const TDBSlotAssignmentArray assignments =
        MiniSchedulerAssignments(fAccess.Get(), fStation, 0, MiniSchedulerSlots(two), false);
    ASSERT_EQ(assignments.size(), 2);
    EXPECT_EQ(assignments[0].Slot, first);
    EXPECT_EQ(assignments[1].Slot, first + cHour);
    EXPECT_EQ(assignments[1].Templates[0], hourTemplate);
}

// Takes the skipped hour through the whole run. A slot converted by way of local time could turn 2
// o'clock into one of its neighbours, and two playlists would then share a slot.
TEST_F(DBPlaylistGenerationTest, TheHoursOfTheSpringChangeAreGeneratedAndStoredOnePerHour)
{
    const TTimeZoneScope zone("Europe/Berlin");
    const QString song = AddItem(QStringLiteral("Song"));
    AssignEverywhere(fStation, AddHourTemplate(QStringLiteral("Hour"), song));
    const QDate change(2027, 3, 28);
    TDBMiniSchedulerHooks hooks;
    // A fixed seed makes the scheduler's random choices repeatable.
    hooks.RandomSeed = 7;
    hooks.RunParameters = Parameters(change, change, Hours({1, 2, 3}), {});
    // Any question is a failure here, and Cancel then keeps the run from storing more.
    hooks.AskOverwrite = [](const QString&, bool&) {
        ADD_FAILURE() << "nothing was stored before";
        return TSlotOverwriteChoice::Cancel;
    };
    const TDBMiniSchedulerResult result = RunMiniScheduler(nullptr, Instance(), fAccess.Get(), fStation, 0, hooks);
    EXPECT_TRUE(result.Stored);
    EXPECT_EQ(result.SavedPlaylists, 3);
    // Counts distinct slots and not rows, so two playlists on the same hour would show up as 2
    // instead of 3.
    EXPECT_EQ(Count(fLibrary.Library(), QStringLiteral("SELECT COUNT(DISTINCT slot) FROM playlist")), 3);
    for (const int hour : {1, 2, 3})
        EXPECT_EQ(StoredTitle(fStation, Day(2027, 3, 28, hour)), QStringLiteral("Song")) << hour;
}

TEST_F(DBPlaylistGenerationTest, TheSecondStationsPreviewShowsBothStationsAndTheStoredHoursAreOverwritten)
{
    const QString song = AddItem(QStringLiteral("Song"));
    const QString old = AddItem(QStringLiteral("Old"));
    const QString hourTemplate = AddHourTemplate(QStringLiteral("Hour"), song);
    AssignEverywhere(fStation, hourTemplate);
    AssignEverywhere(fOtherStation, hourTemplate);
    const QDate day(2027, 5, 4);
    // Stored before: without the prompt the run overwrites it unasked.
    fAccess->SavePlaylist(fStation, Day(2027, 5, 4, 6), 0, Playlist({old}).Get());

    TDBMiniSchedulerHooks hooks;
    hooks.RandomSeed = 7;
    TDBSchedulerRuntimeOptions options;
    // Only the preview and the jump are switched on. The overwrite prompt is left out, and so the
    // hour stored above must be replaced without a question.
    options.Include(dbsroPreview).Include(dbsroJumpToFirstHour);
    hooks.RunParameters = Parameters(day, day, Hours({6, 7}), options, true);
    QList<int> previews;
    hooks.RunPreview = [&](TDBSchedulerPreviewForm& iForm) {
        previews << SlotCount(iForm.SlotTree());
        return int(QDialog::Accepted);
    };
    int asked = 0;
    // Skip is the telling answer: should the question be asked after all, "Old" would stay in hour
    // 6 and the title check would fail as well.
    hooks.AskOverwrite = [&](const QString&, bool&) {
        ++asked;
        return TSlotOverwriteChoice::Skip;
    };
    const TDBMiniSchedulerResult result = RunMiniScheduler(nullptr, Instance(), fAccess.Get(), fStation, 0, hooks);
    // The preview runs once per station and grows: first 2 slots for hours 6 and 7 of one station,
    // then 2 * 2 = 4 with the second.
    EXPECT_EQ(previews, (QList<int>{2, 4}));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(result.SavedPlaylists, 4);
    EXPECT_TRUE(result.JumpToFirstHour);
    EXPECT_EQ(result.FirstHour, Day(2027, 5, 4, 6));
    for (const QString& station : {fStation, fOtherStation})
        for (const int hour : {6, 7})
            EXPECT_EQ(StoredTitle(station, Day(2027, 5, 4, hour)), QStringLiteral("Song")) << hour;

    // A cancelled preview stores nothing at all.
    fAccess->SavePlaylist(fStation, Day(2027, 5, 4, 6), 0, Playlist({old}).Get());
    // The library holds "Song" in all four hours by now, except hour 6 of the default station,
    // which was just set back to "Old". That hour tells whether the rejected run wrote anything.
    hooks.RunPreview = [](TDBSchedulerPreviewForm&) { return int(QDialog::Rejected); };
    const TDBMiniSchedulerResult cancelled =
        RunMiniScheduler(nullptr, Instance(), fAccess.Get(), fStation, 0, hooks);
    EXPECT_FALSE(cancelled.Stored);
    EXPECT_EQ(StoredTitle(fStation, Day(2027, 5, 4, 6)), QStringLiteral("Old"));
}

TEST_F(DBPlaylistGenerationTest, TheStepsNameHourAndStationAnHourWithoutTemplateGetsNoPlaylistAndEachStationItsLog)
{
    const QString hourTemplate = AddHourTemplate(QStringLiteral("Hour"), AddItem(QStringLiteral("Song")));
    AssignEverywhere(fOtherStation, hourTemplate);
    // The default station gets a template for Tuesday 6 o'clock alone, while the other has one
    // everywhere. Of the 2 * 2 hours asked for, one has no template, which leaves 3 playlists.
    TDBTemplateAssignmentArray onlySix;
    onlySix.At(tacDefault, 2, 6) = hourTemplate; // 2027-05-04 is a Tuesday
    WriteTemplateAssignment(fAccess.Get(), fStation, tkHour, 0, onlySix);
    const QDate day(2027, 5, 4);
    // This reference keeps the recorder alive during the run and for the checks after it.
    const TRef<TRecordingProgress> progress = MakeRef<TRecordingProgress>();
    TDBMiniSchedulerHooks hooks;
    hooks.RandomSeed = 3;
    hooks.Progress = progress.Get();
    TDBSchedulerRuntimeOptions options;
    options.Include(dbsroDebugLog).Include(dbsroDebugLogOpen);
    hooks.RunParameters = Parameters(day, day, Hours({6, 7}), options, true);
    QStringList logs;
    hooks.OpenLog = [&](const QString& iFile) { logs << iFile; };
    const TDBMiniSchedulerResult result = RunMiniScheduler(nullptr, Instance(), fAccess.Get(), fStation, 0, hooks);
    EXPECT_EQ(result.SavedPlaylists, 3);
    // Each station's decisions in a log of its own, both kept.
    ASSERT_EQ(logs.size(), 2);
    EXPECT_NE(logs[0], logs[1]);
    for (const QString& log : logs) {
        EXPECT_TRUE(QFileInfo(log).fileName().startsWith(QStringLiteral("SchedulerLog-"))) << log.toStdString();
        EXPECT_GT(QFileInfo(log).size(), 0) << log.toStdString();
    }
    // One window per station for generating, then a single one for saving both stations together.
    EXPECT_EQ(progress->Titles, (QStringList{QStringLiteral("Generating playlists..."),
                                             QStringLiteral("Generating playlists..."),
                                             QStringLiteral("Saving playlists...")}));
    EXPECT_EQ(progress->Errors, QStringList{QStringLiteral("No template")});
    const QString seven = FormatDateTimeEx(QStringLiteral("dddddd t"), false, Day(2027, 5, 4, 7));
    // The step is announced even for the hour that turns out to have no template; the lack is
    // recorded as an error, and only the saving step is missing.
    EXPECT_TRUE(progress->Items.contains(seven + QStringLiteral(" - Default")));
    EXPECT_TRUE(progress->Items.contains(seven + QStringLiteral(" - Night")));
    // Saving names the station in brackets: the database has two.
    EXPECT_TRUE(progress->Items.contains(seven + QStringLiteral(" (Night)")));
    EXPECT_FALSE(progress->Items.contains(seven + QStringLiteral(" (Default)")));
    EXPECT_TRUE(StoredTitle(fStation, Day(2027, 5, 4, 7)).isEmpty());
}

TEST_F(DBPlaylistGenerationTest, ConflictsAreAnsweredOneByOneOrAsRemembered)
{
    const QString song = AddItem(QStringLiteral("New"));
    const QString old = AddItem(QStringLiteral("Old"));
    const QList<int> hours{6, 7, 8, 9};
    // Hour 8 is free, so three of the four new playlists meet a stored one.
    const QList<int> stored{6, 7, 9};
    const struct
    {
        const char* Name;
        TSlotOverwriteChoice Choice;
        bool Remember;
        // How often the question must come: 3 times for hours 6, 7 and 9, or once when the first
        // answer is remembered or cancels.
        int Asked;
        QStringList Titles; // hours 6 to 9 afterwards
        // Skipping saves the free hour 8 alone, overwriting saves all 4. Cancelling at hour 6
        // saves 0, so hour 8 stays empty too, although nothing stood in its way.
        int Saved;
    } cases[] = {
        {"skip and remember", TSlotOverwriteChoice::Skip, true, 1, {"Old", "Old", "New", "Old"}, 1},
        {"skip each", TSlotOverwriteChoice::Skip, false, 3, {"Old", "Old", "New", "Old"}, 1},
        {"overwrite and remember", TSlotOverwriteChoice::Overwrite, true, 1, {"New", "New", "New", "New"}, 4},
        {"overwrite each", TSlotOverwriteChoice::Overwrite, false, 3, {"New", "New", "New", "New"}, 4},
        {"cancel", TSlotOverwriteChoice::Cancel, false, 1, {"Old", "Old", "", "Old"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the same stored hours, so what the case before it saved has to go;
        // the library items stay.
        fLibrary.Library().Execute(QStringLiteral("DELETE FROM playlist"));
        fLibrary.Library().Execute(QStringLiteral("DELETE FROM playlist_info"));
        for (const int hour : stored)
            fAccess->SavePlaylist(fStation, Day(2027, 5, 4, hour), 0, Playlist({old}).Get());
        TDBSlotPlaylists entries;
        for (const int hour : hours)
            entries.append({fStation, Day(2027, 5, 4, hour), Playlist({song})});
        QStringList questions;
        TSlotPlaylistSaveHooks hooks;
        hooks.AskOverwrite = [&](const QString& iText, bool& ioRemember) {
            // The flag goes both ways: it comes in as the state of the box and goes out as the
            // answer. It must come in unchecked at each question, not just the first.
            EXPECT_FALSE(ioRemember) << "the box starts unchecked";
            questions << iText;
            ioRemember = c.Remember;
            return c.Choice;
        };
        const TSlotPlaylistSaveResult result = SaveSlotPlaylists(nullptr, fAccess.Get(), 0, entries, false, hooks);
        EXPECT_EQ(questions.size(), c.Asked);
        EXPECT_EQ(result.Saved, c.Saved);
        EXPECT_EQ(result.Cancelled, c.Choice == TSlotOverwriteChoice::Cancel);
        QStringList titles;
        for (const int hour : hours)
            titles << StoredTitle(fStation, Day(2027, 5, 4, hour));
        EXPECT_EQ(titles, c.Titles);
        // The question names the hour and, with two stations, the station.
        ASSERT_FALSE(questions.isEmpty());
        // The entries are in order of their hours, so the first conflict asked about is hour 6.
        EXPECT_EQ(questions.first(), SlotPlaylistCaption(fAccess.Get(), fStation, Day(2027, 5, 4, 6)));
        EXPECT_TRUE(questions.first().endsWith(QStringLiteral(" (Default)"))) << questions.first().toStdString();
    }
}

TEST_F(DBPlaylistGenerationTest, TheGenerateMenuOffersTheTemplatesOnlyWithItsOption)
{
    const QString song = AddItem(QStringLiteral("Song"));
    const QString first = AddHourTemplate(QStringLiteral("First"), song);
    const QString assigned = AddHourTemplate(QStringLiteral("Assigned"), song);
    const TDateTime slot = Day(2027, 3, 1, 9); // a Monday
    TDBTemplateAssignmentArray assignment;
    assignment.At(tacDefault, 1, 9) = assigned;
    WriteTemplateAssignment(fAccess.Get(), fStation, tkHour, 0, assignment);
    Q_UNUSED(first);

    // Builds an editor on the slot and a filled menu for it. The option is set on the connection
    // before the access is created, so that this access works with it. The editor goes back to the
    // caller because the menu's target points to it.
    const auto menuOf = [&](bool iTemplatesMenu, std::unique_ptr<TDBPlaylistEditor>& oEditor, QMenu& ioMenu) {
        TDBOptions options = fLibrary.Connection().GetOptions();
        if (iTemplatesMenu)
            options.Include(dboTemplatesMenu);
        else
            options.Exclude(dboTemplatesMenu);
        fLibrary.Connection().SetOptions(options);
        const TRef<IDBAccess> access = fLibrary.Connection().CreateAccess(false);
        oEditor = std::make_unique<TDBPlaylistEditor>(Instance(), access.Get(), fStation);
        oEditor->LoadSlot(slot, 0, true);
        TDBPlaylistGenerationTarget target;
        target.Instance = Instance();
        target.Database = access.Get();
        target.Editor = oEditor.get();
        auto menu = std::make_unique<TDBPlaylistGenerateMenu>(&ioMenu, target);
        menu->Rebuild();
        return menu;
    };
    {
        // The menu widget is declared first and the generator last, so the generator is destroyed
        // before the editor and the widget it uses.
        QMenu menu;
        std::unique_ptr<TDBPlaylistEditor> editor;
        const auto generate = menuOf(false, editor, menu);
        ASSERT_EQ(menu.actions().size(), TDBPlaylistGenerateMenu::cFixedEntries);
        QStringList captions;
        for (QAction* action : menu.actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Scheduler"), QStringLiteral("This Playlist..."),
                                         QStringLiteral("-"), QStringLiteral("Insert Advertising"),
                                         QStringLiteral("Update Advertising"), QStringLiteral("-")}));
        // No advertising commands were given: their entries stay hidden.
        EXPECT_FALSE(generate->InsertAdvertisingAction()->isVisible());
    }
    QMenu menu;
    std::unique_ptr<TDBPlaylistEditor> editor;
    const auto generate = menuOf(true, editor, menu);
    generate->Rebuild(); // twice: the template entries are not doubled
    const QList<QAction*> actions = menu.actions();
    // The two added entries are the templates "First" and "Assigned"; doubled ones would make it
    // four.
    ASSERT_EQ(actions.size(), TDBPlaylistGenerateMenu::cFixedEntries + 2);
    QAction* assignedEntry = nullptr;
    for (int index = TDBPlaylistGenerateMenu::cFixedEntries; index < actions.size(); ++index) {
        ASSERT_NE(actions[index]->menu(), nullptr);
        // Bold marks the template assigned to the shown slot and no other, so this checks "First"
        // for the opposite as well.
        EXPECT_EQ(actions[index]->font().bold(), actions[index]->text() == QStringLiteral("Assigned"));
        if (actions[index]->text() == QStringLiteral("Assigned"))
            assignedEntry = actions[index];
    }
    ASSERT_NE(assignedEntry, nullptr);
    // "No music" (assigned: none), then its transitions: "No transitions" and a separator.
    const QList<QAction*> music = assignedEntry->menu()->actions();
    ASSERT_EQ(music.size(), 2);
    EXPECT_EQ(music[0]->text(), QStringLiteral("No music"));
    EXPECT_TRUE(music[0]->font().bold());
    EXPECT_TRUE(music[1]->isSeparator());
    const QList<QAction*> leaves = music[0]->menu()->actions();
    ASSERT_EQ(leaves.size(), 2);
    EXPECT_EQ(leaves[0]->text(), QStringLiteral("No transitions"));

    // The leaf fills the shown hour; nothing is stored until a save.
    ASSERT_EQ(editor->Content()->GetCount(), 0);
    // Triggering the action does what a click on the entry would do, without opening the menu.
    leaves[0]->trigger();
    ASSERT_EQ(editor->Content()->GetCount(), 1);
    EXPECT_EQ(editor->Content()->GetItem(0)->GetTitle(), QStringLiteral("Song"));
    EXPECT_TRUE(editor->Info().Changed());
    EXPECT_EQ(editor->Content()->GetBaseTime(), slot);
    EXPECT_TRUE(StoredTitle(fStation, slot).isEmpty());

    // Without hour templates the menu says so.
    fLibrary.Library().Execute(QStringLiteral("DELETE FROM templates"));
    // The templates are read again at each rebuild, so the same menu object notices that they are
    // gone. One entry then takes their place.
    generate->Rebuild();
    ASSERT_EQ(menu.actions().size(), TDBPlaylistGenerateMenu::cFixedEntries + 1);
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("No templates available"));
    EXPECT_FALSE(menu.actions().last()->isEnabled());
}

TEST_F(DBPlaylistGenerationTest, ThisPlaylistAsksOnceBeforeLeavingChangesAndFillsTheHourWithTheChosenTemplates)
{
    const QString song = AddItem(QStringLiteral("Song"));
    AddHourTemplate(QStringLiteral("Chosen"), song);
    TDBPlaylistEditor editor(Instance(), fAccess.Get(), fStation);
    const TDateTime shown = Day(2027, 5, 3, 12);
    editor.LoadSlot(shown, 0, true);
    int asked = 0;
    // Answering No gives up the changes and lets the generation go on. The counter covers both
    // attempts below; the first has no changes to ask about.
    editor.OnAskSave = [&] {
        ++asked;
        return TSaveQuestionAnswer::No;
    };
    TDBPlaylistGenerationTarget target;
    target.Instance = Instance();
    target.Database = fAccess.Get();
    target.Editor = &editor;
    QStringList opened;
    target.OpenLog = [&](const QString& iFile) { opened << iFile; };
    // A rejected selection makes the call return false and leaves the editor's hour as it was.
    target.RunSelectTemplates = [](TDBSelectTemplatesForm&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(GenerateShownHourWithChosenTemplates(target));
    EXPECT_EQ(editor.Content()->GetCount(), 0);

    // Unsaved changes: one question, then the chosen template with its decision log.
    editor.Info().AttributesChanged = true;
    target.RunSelectTemplates = [](TDBSelectTemplatesForm& iForm) {
        // Row 0 is the template "Chosen", the only hour template in this library.
        iForm.ListBox(tkHour)->setCurrentRow(0);
        iForm.DebugLogBox()->setChecked(true);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(GenerateShownHourWithChosenTemplates(target));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(editor.Content()->GetCount(), 1);
    EXPECT_EQ(editor.Content()->GetItem(0)->GetTitle(), QStringLiteral("Song"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_GT(QFileInfo(opened[0]).size(), 0);
    EXPECT_TRUE(StoredTitle(fStation, shown).isEmpty()) << "nothing is stored before a save";
}

TEST_F(DBPlaylistGenerationTest, TheSchedulerAndGoToLoadTheirHourIntoTheEditor)
{
    const QString song = AddItem(QStringLiteral("Song"));
    AssignEverywhere(fStation, AddHourTemplate(QStringLiteral("Hour"), song));
    TDBPlaylistEditor editor(Instance(), fAccess.Get(), fStation);
    const TDateTime shown = Day(2027, 5, 3, 12);
    editor.LoadSlot(shown, 0, true);
    TDBPlaylistGenerationTarget target;
    target.Instance = Instance();
    target.Database = fAccess.Get();
    target.Editor = &editor;
    target.RandomSeed = 5;
    TDBSchedulerRuntimeOptions options;
    // The editor shows 3 May, 12 o'clock, while the run generates 4 May, 6 o'clock. With this
    // option the editor must end up on the generated hour.
    options.Include(dbsroJumpToFirstHour);
    target.Scheduler.RunParameters = Parameters(QDate(2027, 5, 4), QDate(2027, 5, 4), Hours({6}), options);
    const TDBMiniSchedulerResult result = RunSchedulerForShownHour(target);
    EXPECT_EQ(result.SavedPlaylists, 1);
    EXPECT_EQ(editor.Slot(), Day(2027, 5, 4, 6));
    ASSERT_EQ(editor.Content()->GetCount(), 1);

    // "Go To...": OK loads the chosen hour, Cancel the shown one again.
    const TDateTime chosen = Day(2027, 5, 6, 20);
    target.RunSelectPlaylist = [&](TDBSelectPlaylistForm& iForm) {
        EXPECT_EQ(iForm.SelectedSlot(), Day(2027, 5, 4, 6));
        // The row is the hour. The column is the distance in days from the start of the shown week
        // plus 1, as the first day is in column 1: in a week starting on 3 May, 6 May is in column
        // 3 + 1 = 4.
        iForm.FocusCell(20, int(QDate(2027, 5, 6).toJulianDay() - iForm.Week().ToQDate().toJulianDay()) + 1);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(SelectDBPlaylist(target));
    EXPECT_EQ(editor.Slot(), chosen);
    // Saved behind the editor's back, after it loaded this hour. The single item found at the end
    // can only come from reading the hour again.
    fAccess->SavePlaylist(fStation, chosen, 0, Playlist({song}).Get());
    target.RunSelectPlaylist = [](TDBSelectPlaylistForm&) { return int(QDialog::Rejected); };
    // The call returns true even though the dialog was rejected, since it still loads an hour: the
    // one already shown.
    EXPECT_TRUE(SelectDBPlaylist(target));
    EXPECT_EQ(editor.Slot(), chosen);
    EXPECT_EQ(editor.Content()->GetCount(), 1) << "reloaded, forced";
}

} // namespace
