// The generate-playlists action: which hours it generates, skips and
// advances over, the sub-playlist and target it uses, its log, its decision
// log file and its stored settings.

#include "DB/Generator/GeneratorActionFixture.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/SXMLDocument.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace GeneratorAction;

KV_DEFINE_CLASS(TTestGeneratePlaylistsAction, [](TClassInfoBuilder<TTestGeneratePlaylistsAction>&) {})

namespace {

class DBGeneratePlaylistsActionTest : public GeneratorActionFixture
{
};

// One row of the table below: the action's settings, the hours already stored, and what must be
// saved and logged. Fields a row leaves out keep their defaults, so nothing is expected of them.
struct TRunCase
{
    const char* Name;
    int Hours;
    bool IncludeCurrent = false;
    bool Overwrite = false;
    bool OverwriteErrors = false;
    // In seconds: 3600 moves the start from 10:20 to 11:20, so with the current hour included the
    // first hour is 11.
    qint32 TimeOffset = 0;
    qint32 SubPlaylist = 0;
    QList<int> StoredHours;      // with one fine item
    QList<int> StoredErrorHours; // with one erroneous item
    QStringList Saved;           // "hour/sub-playlist", in order
    // Counts only stored hours that follow the start without a gap. With 11, 12 and 14 stored it
    // is 2, and 14 goes to Skipped instead.
    int Advanced = 0;            // the logged run of stored hours
    QList<int> Skipped;          // logged "already exists, skipping"
    QList<int> Regenerated;      // logged "already exists, but has errors"
};

} // namespace

// The clock stands at 10:20, so without the current hour a run starts at 11. Hours counts the
// hours looked at, not those generated: five hours with 11, 12 and 14 stored cover 11 to 15 and
// save just 13 and 15.
TEST_F(DBGeneratePlaylistsActionTest, HoursAreGeneratedSkippedAndAdvancedOver)
{
    const TRunCase cases[] = {
        {"three hours from the next one", 3, false, false, false, 0, 0, {}, {}, {"11/0", "12/0", "13/0"}},
        {"an unbroken run of stored hours is advanced over, a later stored hour skipped", 5, false, false, false, 0,
         0, {11, 12, 14}, {}, {"13/0", "15/0"}, 2, {14}},
        {"a stored hour after an empty one is no run", 2, false, false, false, 0, 0, {12}, {}, {"11/0"}, 0, {12}},
        {"a stored hour with errors is kept without OverwriteErrors", 2, false, false, false, 0, 0, {}, {12},
         {"11/0"}, 0, {12}},
        {"OverwriteErrors regenerates a stored hour that fails its check", 2, false, false, true, 0, 0, {}, {12},
         {"11/0", "12/0"}, 0, {}, {12}},
        {"OverwriteErrors keeps a stored hour that passes", 2, false, false, true, 0, 0, {12}, {}, {"11/0"}, 0,
         {12}},
        {"Overwrite generates every hour", 2, false, true, false, 0, 0, {11, 12}, {}, {"11/0", "12/0"}},
        {"the sub-playlist is clamped to the last one", 1, false, false, false, 0, 7, {}, {}, {"11/2"}},
        {"the current hour first", 2, true, false, false, 0, 0, {}, {}, {"10/0", "11/0"}},
        {"a time offset of an hour with the current hour", 2, true, false, false, 3600, 0, {}, {}, {"11/0", "12/0"}},
        {"every hour stored: nothing to generate", 2, false, false, false, 0, 0, {11, 12}, {}, {}, 2},
        {"an hour without a template is skipped", 7, false, false, false, 0, 0, {}, {}, {"11/0", "12/0", "13/0",
         "14/0", "15/0", "17/0"}},
    };
    // The rows share one fixture, so stored hours, saved hours and the journal are reset for each.
    for (const TRunCase& row : cases) {
        SCOPED_TRACE(row.Name);
        fAccess->Stored.clear();
        fAccess->Saved.clear();
        // The log is not cleared between rows. Its length is remembered so that only this row's
        // entries are examined.
        const qsizetype logStart = fLog.Entries().size();
        fJournal = {};
        for (const int hour : row.StoredHours)
            Store(hour);
        for (const int hour : row.StoredErrorHours)
            Store(hour, true);
        Instance().SetNow(At(10, 20));
        const TRef<TTestGeneratePlaylistsAction> action = NewAction();
        action->SetHours(row.Hours);
        action->SetIncludeCurrent(row.IncludeCurrent);
        action->SetOverwrite(row.Overwrite);
        action->SetOverwriteErrors(row.OverwriteErrors);
        action->SetTimeOffset(row.TimeOffset);
        action->SetSubPlaylist(row.SubPlaylist);
        action->Execute(0, 0);

        EXPECT_EQ(fAccess->Saved, row.Saved);
        const QStringList log = LogTexts().mid(logStart);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.first(), QStringLiteral("Library: Initializing Scheduler"));
        // For a row with Advanced 0 the text looked for is "0 hours are already scheduled", which
        // must not be logged either.
        EXPECT_EQ(log.contains(QStringLiteral("Library: %1 hours are already scheduled, advancing...").arg(row.Advanced)),
                  row.Advanced > 0)
            << log.join(u'\n').toStdString();
        // Hours 10 to 19 reach past the longest row, which ends at 17, so a message about an hour
        // outside the expected range is noticed as well.
        for (int hour = 10; hour < 20; ++hour) {
            // Keeps the playlist messages that hold both the given text and the hour, written in
            // the locale's short time format.
            const auto logged = [&](const char* iFormat) {
                return log.filter(QStringLiteral("Playlist for ")).filter(QString::fromLatin1(iFormat)).filter(
                    QLocale().toString(At(hour).ToQDateTime().time(), QLocale::ShortFormat)).size() > 0;
            };
            EXPECT_EQ(logged("already exists, skipping"), row.Skipped.contains(hour)) << hour;
            EXPECT_EQ(logged("already exists, but has errors, re-generating"), row.Regenerated.contains(hour)) << hour;
        }
        // One generator per run that generates, from the first hour it handles, freed at the end.
        EXPECT_EQ(fJournal.ReferenceHours.size(), row.Advanced == row.Hours ? 0 : 1);
        // Checked after each row, so a generator left over from one case is not blamed on a later
        // one.
        EXPECT_EQ(fJournal.Alive, 0);
    }
}

TEST_F(DBGeneratePlaylistsActionTest, GenerationUsesTheAssignedTemplatesAndTheSubPlaylistsTarget)
{
    Instance().SetNow(At(10, 20));
    const TRef<TTestGeneratePlaylistsAction> action = NewAction();
    action->SetHours(1);
    action->SetSubPlaylist(1);
    action->Execute(0, 0);
    // The third template part is empty, which agrees with the empty transition template name in
    // the log below. The 11 is the generated hour.
    EXPECT_EQ(fJournal.Calls, QStringList{QStringLiteral("7/8/ 11 1800")});
    EXPECT_EQ(fJournal.ReferenceHours, QList<int>{11});
    EXPECT_EQ(fJournal.LogFileNames, QStringList{QString()}) << "no decision log without DebugLog";
    // Both assignment URLs end in the sub-playlist set above, so the templates are looked up for
    // sub-playlist 1 and not for the default 0.
    EXPECT_TRUE(fAccess->Requests.contains(QStringLiteral("/templates/hour/assignment/1")));
    EXPECT_TRUE(fAccess->Requests.contains(QStringLiteral("/templates/transitions/assignment/1")));
    const QStringList log = LogTexts();
    // Exactly two messages: the start of the scheduler and one line for the one generated hour.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Library: Generating playlist for ")));
    EXPECT_TRUE(log[1].endsWith(
        QStringLiteral(" with hour template \"Morning\", music template \"Pop\", transition template \"\"")))
        << log[1].toStdString();
}

TEST_F(DBGeneratePlaylistsActionTest, PlaylistsWithErrorsAreStoredAndSummed)
{
    Instance().SetNow(At(10, 20));
    // Hours 11 and 13 report one error each and 12 none. All three are still saved, because errors
    // only lead to warnings.
    fJournal.ErrorHours = {11, 13};
    const TRef<TTestGeneratePlaylistsAction> action = NewAction();
    action->SetHours(3);
    action->Execute(0, 0);
    EXPECT_EQ(fAccess->Saved, (QStringList{"11/0", "12/0", "13/0"}));
    QStringList warnings;
    for (const TFakeLogEntry& entry : fLog.Entries())
        if (entry.Category == lcWarning)
            warnings.append(entry.Message);
    // One warning for each faulty playlist comes first, then the sum over the run: 1 + 1 = 2
    // errors in two playlists.
    EXPECT_EQ(warnings, (QStringList{"Playlist has 1 errors", "Playlist has 1 errors",
                                     "2 generated playlists had errors or underruns (total errors: 2, total "
                                     "underruns: 0)"}));
}

TEST_F(DBGeneratePlaylistsActionTest, AFailedRunKeepsTheHoursItStoredAndFreesItsGenerator)
{
    Instance().SetNow(At(10, 20));
    // The generator fails at the second of the three hours, 11 to 13.
    fJournal.FailAtHour = 12;
    const TRef<TTestGeneratePlaylistsAction> action = NewAction();
    action->SetHours(3);
    EXPECT_THROW(action->Execute(0, 0), EMessage);
    // Hour 11 is kept because each hour is stored before the next is generated. Hour 13 is never
    // reached, as the exception ends the run.
    EXPECT_EQ(fAccess->Saved, QStringList{"11/0"});
    EXPECT_EQ(fJournal.Alive, 0);

    // Hours 0: nothing at all.
    fAccess->Requests.clear();
    // The same action object is used again after its failure. With no hours to handle it must not
    // even ask for the template assignments.
    action->SetHours(0);
    action->Execute(0, 0);
    EXPECT_TRUE(fAccess->Requests.isEmpty());
}

TEST_F(DBGeneratePlaylistsActionTest, TheDecisionLogIsNamedAfterDatabaseStationAndStartInsideItsFolder)
{
    Instance().SetNow(At(10, 20));
    const QString folder = fRoot.filePath(QStringLiteral("logs"));
    fConfig->WriteString(QStringLiteral("defaultdirectories"), QStringLiteral("DefaultDirectories"),
                         QStringLiteral("MiniSchedulerLog"), folder);
    const TRef<TTestGeneratePlaylistsAction> action = NewAction();
    // Three hours but one expected file name, since the whole run shares a generator and its log.
    action->SetHours(3);
    action->SetDebugLog(true);
    action->Execute(0, 0);
    EXPECT_EQ(fJournal.LogFileNames, QStringList{folder + QStringLiteral("/SchedulerLog-lib1-S1-20250305-102005.txt")})
        << "one log for the run";
    // The test only writes the folder's path to the configuration. The directory itself must exist
    // once the run is over.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Path separators and other unsafe characters of the ID and the station
    // do not leave the folder.
    struct TNameCase
    {
        QString DatabaseID;
        QString Station;
        QString Name;
    };
    // Slash, backslash, space, colon and asterisk each become one underscore, so ": " gives two.
    // Dots, braces and hyphens stay: without a separator next to it, ".." is just part of the file
    // name. An empty station leaves two hyphens in a row.
    const TNameCase names[] = {
        {"lib1", "../x", "SchedulerLog-lib1-.._x-20250305-102005.txt"},
        {"../../etc", "a\\b", "SchedulerLog-.._.._etc-a_b-20250305-102005.txt"},
        {"{4F2A-11}", "Pop FM: 1*", "SchedulerLog-{4F2A-11}-Pop_FM__1_-20250305-102005.txt"},
        {"/abs", "", "SchedulerLog-_abs--20250305-102005.txt"},
    };
    for (const TNameCase& row : names) {
        // A TDateTime counts in days, so 5.0 / 86400 adds five seconds and the name ends in
        // 102005.
        const QString path = TDBGeneratePlaylistsAction::DecisionLogFileName(folder + u'/', row.DatabaseID,
                                                                             row.Station, At(10, 20) + 5.0 / 86400);
        EXPECT_EQ(path, folder + u'/' + row.Name);
        // A separator left in the name would add a directory level or climb out of the folder, and
        // the two paths would differ.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
    }

    // Without a configured folder the log goes to the instance's root folder.
    fJournal = {};
    fAccess->Station = QStringLiteral("../x");
    fConfig->WriteString(QStringLiteral("defaultdirectories"), QStringLiteral("DefaultDirectories"),
                         QStringLiteral("MiniSchedulerLog"), QString());
    // With hours 11 to 13 still stored the run would only advance over them, create no generator
    // and record no log name.
    fAccess->Stored.clear();
    action->Execute(0, 0);
    ASSERT_EQ(fJournal.LogFileNames.size(), 1);
    EXPECT_EQ(fJournal.LogFileNames[0], fRoot.path() + QStringLiteral("/SchedulerLog-lib1-.._x-20250305-102005.txt"));
}

TEST_F(DBGeneratePlaylistsActionTest, SettingsAreStoredWhenTheyDifferFromTheirDefaults)
{
    const TRef<TTestGeneratePlaylistsAction> fresh = NewAction();
    EXPECT_EQ(fresh->GetHours(), 1);
    const QString defaults = fresh->GetXMLDoc()->GetXML(false);
    // The keys are searched as plain text, so the absence of "Overwrite" already rules out
    // "OverwriteErrors" too.
    for (const char* key : {"Hours", "IncludeCurrent", "Overwrite", "OverwriteErrors", "DebugLog"})
        EXPECT_FALSE(defaults.contains(QString::fromLatin1(key))) << key << " " << defaults.toStdString();

    // Overwrite is deliberately not set here, so the loaded action must fall back to false for it
    // while its neighbour OverwriteErrors comes back as true.
    const TRef<TTestGeneratePlaylistsAction> stored = NewAction();
    stored->SetHours(24);
    stored->SetIncludeCurrent(true);
    stored->SetOverwriteErrors(true);
    stored->SetDebugLog(true);
    const TRef<TTestGeneratePlaylistsAction> loaded = NewAction();
    loaded->LoadFromXML(stored->GetXMLDoc()->GetDocumentElement().Get());
    EXPECT_EQ(loaded->GetHours(), 24);
    EXPECT_TRUE(loaded->GetIncludeCurrent());
    EXPECT_FALSE(loaded->GetOverwrite());
    EXPECT_TRUE(loaded->GetOverwriteErrors());
    EXPECT_TRUE(loaded->GetDebugLog());
}

TEST_F(DBGeneratePlaylistsActionTest, TheActionIsAnActionKindOfTheDatabaseCategory)
{
    const TRef<TTestGeneratePlaylistsAction> action = NewAction();
    EXPECT_TRUE(Supports<IDBGeneratePlaylistsAction>(QueryForced<IAction>(action.Get()).Get()));
    EXPECT_TRUE(Supports<IDBAction>(QueryForced<IAction>(action.Get()).Get()));
    // "Generate playlists" has 18 characters. Whatever the caption adds after them is not checked.
    EXPECT_EQ(action->GetCaption().left(18), QStringLiteral("Generate playlists"));
}
