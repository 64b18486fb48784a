/*
 * Builds small playlists from table rows, lets the list calculate its times and compares the
 * results as text, so one string shows order, starts, flags and underruns together. Build fills a
 * list under a chosen clock and base time. Describe, FullRow and Summary turn the outcome into
 * strings, and the tests compare these with literals, with an earlier snapshot or with a second
 * list built afresh. The clock has to be set before the base time, because the base time is only a
 * time of day and gets its date from the clock. The later tests also cover how balancing ends, how
 * often changes are announced and whether edits between runs leave stale values behind.
 */
#include "Playlist/Playlists/PlaylistTimeCalculation.h"

#include "Classes/Lists/ObservableList.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/PlaylistTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

namespace {

// A playlist whose backtiming options a test chooses.
class TOptionsPlaylist final : public TPlaylist
{
public:
    TOptionsPlaylist(IInstanceData* iInstance, TBacktimingOptions iOptions)
        : TPlaylist(iInstance, true)
        , fOptions(iOptions)
    {
    }

protected:
    // Protected, so a test cannot put the object on the stack or delete it; it lives through the
    // TRef that MakeInstanceObject returns.
    ~TOptionsPlaylist() override = default;

    // Fixed for the life of the list. With btoWaitHard a hard item waits for its time; with the
    // empty set it follows its predecessor, which one pair of cases shows at 12:00:00 against
    // 11:58:00.
    TBacktimingOptions DoGetBacktimingOptions() const override { return fOptions; }

private:
    TBacktimingOptions fOptions;
};

// Build picks the object by kind: kBreak makes a TTestBreakItem, the other two a plain timing
// item, and kLive then narrows its capabilities to picPlayable.
enum TKind { kCueable, kLive, kBreak };

// Filled by position in the tables, so the order of the fields is part of every row; a new field
// belongs at the end, with a default.
struct TItemRow
{
    const char* Title;
    // In seconds; 58 * 60 is an item of 58 minutes.
    double Duration;
    TTiming Timing = timNormal;
    // "hh:mm[:ss]"; the hour is ignored with Hourly.
    const char* FixTime = nullptr;
    // Seconds a soft item waits at most past its fixed time, 0 for no limit. With the predecessor
    // ending at 12:01:00 and a fixed time of 12:00, 30 gives a start at 12:00:30 and 0 one at
    // 12:01:00.
    int Frame = 0;
    bool Hourly = false;
    // Balancing must not carry another floating item across this one, in either direction.
    bool PreventFloat = false;
    // In seconds. A padded item lies over the item before it and takes no room of its own: after a
    // 60 s item, padding 5 gives offset 65, while the next item still starts at offset 60.
    double Padding = 0.0;
    TKind Kind = kCueable;
};

// Also filled by position. Tests that compare against something other than literals leave Expected
// and Summary empty, since Build does not read them.
struct TCaseRow
{
    const char* Name;
    // ISO date and time for the instance's clock. Its date matters, as it decides the day on which
    // BaseTime falls.
    const char* Now;
    // "hh:mm"; none: no base time.
    const char* BaseTime;
    std::vector<TItemRow> Items;
    // Per item, in list order after the operation: title, calculated start
    // ("-" when none), the flags F(ixed start) W(ait) O(verflow) R(eal time),
    // " u" underrun and, with ShowOffsets, " o" offset, in seconds.
    QStringList Expected;
    // "base=<backtiming base> end=<end time> next=<next fixed item>".
    const char* Summary;
    // Runs BalanceFixTimes after the build, so Expected then lists the items in their new order.
    bool Balance = false;
    bool ShowOffsets = false;
    TBacktimingOptions Options{btoWaitHard};
};

TDateTime At(const char* iText)
{
    return ISOToDateTimeDef(QString::fromLatin1(iText), TDateTime());
}

// Gives the time as a fraction of a day without a date: "14:00" is 50400000 ms of 86400000, or
// 0.5833.
TDateTime TimeOfDay(const char* iText)
{
    // The length chooses the format: five characters are "hh:mm", anything longer must carry
    // seconds.
    const QTime time = QTime::fromString(QString::fromLatin1(iText), QString::fromLatin1(iText).size() > 5
                                                                         ? QStringLiteral("hh:mm:ss")
                                                                         : QStringLiteral("hh:mm"));
    return TDateTime(time.msecsSinceStartOfDay() / 86400000.0);
}

// Drops the date, so two starts a day apart print alike; tests that care about the day compare the
// TDateTime itself.
QString Clock(TDateTime iValue)
{
    // -1.0 marks a time that could not be calculated, such as the start of an item after a live
    // one.
    if (iValue.Value() == -1.0)
        return QStringLiteral("-");
    // A day fraction is rarely exact, so it is rounded to whole milliseconds before toString cuts
    // off the rest; without that 11:58:00 could print as 11:57:59. The modulo turns a value
    // rounded up to 86400000, which is no valid QTime, into 00:00:00.
    return QTime::fromMSecsSinceStartOfDay(int(std::llround(iValue.TimePart().Value() * 86400000.0)) % 86400000)
        .toString(QStringLiteral("hh:mm:ss"));
}

// Rounds to milliseconds to hide floating point noise, so 119.9999999 prints as 120.
// QString::number keeps six significant digits, which makes 12345.678 come out as 12345.7.
QString Seconds(double iValue)
{
    return QString::number(std::round(iValue * 1000.0) / 1000.0);
}

// Builds one line such as "H 12:00:00 FWR u120": a hard item that waited for its time after a gap
// of 120 s.
QString Describe(const TPlaylist& iPlaylist, int iIndex, bool iShowOffset)
{
    const TRef<IPlaylistItemMetadata> metadata = iPlaylist.GetMetadata(iIndex);
    const TPlaylistItemStatusFlags flags = metadata->GetStatusFlags();
    QString result = iPlaylist.GetItem(iIndex)->GetTitle() + u' ' + Clock(metadata->GetStartTime(sttCalculated));
    QString letters;
    // The order of this array is the order of the letters in the expected strings, so "FWR" and
    // "OR" depend on it.
    const std::pair<TPlaylistItemStatusFlag, QChar> names[] = {
        {pisfFixedStart, u'F'}, {pisfFixedStartWait, u'W'}, {pisfOverflow, u'O'}, {pisfRealtime, u'R'}};
    for (const auto& [flag, letter] : names) {
        if (flags.Contains(flag))
            letters += letter;
    }
    if (!letters.isEmpty())
        result += u' ' + letters;
    // Left out when zero, so a row without " u" in the tables also asserts that there is no
    // underrun.
    if (metadata->GetCalculatedDuration(cdtUnderrun) > 0.0)
        result += QStringLiteral(" u") + Seconds(metadata->GetCalculatedDuration(cdtUnderrun));
    if (iShowOffset)
        result += QStringLiteral(" o") + Seconds(metadata->GetCalculatedDuration(cdtOffset));
    return result;
}

// The base is printed with its date, unlike the end, because the cases check which day it falls
// on. A list without a base time prints "0", and a null next item prints "-".
QString Summary(const TPlaylist& iPlaylist)
{
    const TDateTime base = iPlaylist.GetBacktimingBaseTime();
    const TRef<IPlaylistItem> next = iPlaylist.GetNextFixedTimeItem();
    return QStringLiteral("base=%1 end=%2 next=%3")
        .arg(base.Value() == 0.0 ? QStringLiteral("0") : DateTimeToISO(base), Clock(iPlaylist.GetEndTime()),
             next ? next->GetTitle() : QStringLiteral("-"));
}

class PlaylistTimeCalculationTest : public testing::Test
{
protected:
    TRef<TPlaylist> Build(const TCaseRow& iRow)
    {
        // Comes first because the date of the base time follows from the clock: 14:00 set at 01:00
        // belongs to the day before.
        fEnvironment.Instance().SetNow(At(iRow.Now));
        const TRef<TPlaylist> playlist = MakeInstanceObject<TOptionsPlaylist>(&fEnvironment.Instance(), iRow.Options);
        // Holds the base time and the items together in one update, closed by EndUpdate below.
        playlist->BeginUpdate();
        if (iRow.BaseTime)
            playlist->SetBaseTime(TimeOfDay(iRow.BaseTime));
        for (const TItemRow& row : iRow.Items) {
            // The empty title and zero duration are placeholders that the setters below overwrite
            // for both kinds of object.
            TRef<TTestTimingItem> item = row.Kind == kBreak ? MakeInstanceObject<TTestBreakItem>(&fEnvironment.Instance())
                                                            : fEnvironment.NewItem(QString(), 0.0);
            item->SetTitle(QString::fromLatin1(row.Title));
            item->SetDuration(row.Duration);
            item->SetTiming(row.Timing);
            if (row.FixTime)
                item->SetFixTime(TimeOfDay(row.FixTime));
            item->SetFixTimeFrame(row.Frame);
            // Collected in a local set and assigned once, so a row without either option sets an
            // empty set.
            TPlaylistItemOptions options;
            if (row.Hourly)
                options.Include(pioHourlyFixTime);
            if (row.PreventFloat)
                options.Include(pioPreventFloat);
            item->SetOptions(options);
            item->SetPadding(row.Padding);
            // Replaces the whole set of capabilities. This is what makes the items after it
            // untimed, up to the next fixed one.
            if (row.Kind == kLive)
                item->SetCapabilities({picPlayable});
            playlist->Add(item.Get());
        }
        playlist->EndUpdate();
        // The times of the rows, calculated before a test starts to watch.
        playlist->GetEndTime();
        return playlist;
    }

    // googletest makes a new fixture for each test, but the rows of one table share this
    // environment, which is why Build sets the clock every time.
    TPlaylistTestEnvironment fEnvironment;
};

TEST_F(PlaylistTimeCalculationTest, CalculatesStartsFlagsAndUnderruns)
{
    // The base time and the hourly fixed time both take the nearest occurrence, with a tie going
    // forward. For base 14:00, 01:00 is 13 h before today's and 11 h after yesterday's, so
    // yesterday wins; 02:00 is 12 h from both, so today wins. Likewise an hourly item at 10:20
    // goes back to 10:00, while at 10:45 it goes on to 11:00 with an underrun of 900 s. In the
    // backtimed case two 60 s items before 12:00 start at 11:58 and 11:59; the item before them
    // ends at 11:10, which leaves 48 minutes, or 2880 s.
    const TCaseRow cases[] = {
        {"no base time: spans from 0",
         "2026-06-01T09:00:00",
         nullptr,
         {{"A", 60}, {"B", 120}, {"C", 30}},
         {"A 00:00:00", "B 00:01:00", "C 00:03:00"},
         "base=0 end=00:03:30 next=-"},
        {"base 14:00 at 20:30: the same day",
         "2026-06-01T20:30:00",
         "14:00",
         {{"A", 60}},
         {"A 14:00:00 R"},
         "base=2026-06-01T14:00:00 end=14:01:00 next=-"},
        {"base 14:00 at 01:00: the day before",
         "2026-06-01T01:00:00",
         "14:00",
         {{"A", 60}},
         {"A 14:00:00 R"},
         "base=2026-05-31T14:00:00 end=14:01:00 next=-"},
        {"base 14:00 at 02:00: twelve hours either way go forward",
         "2026-06-01T02:00:00",
         "14:00",
         {{"A", 60}},
         {"A 14:00:00 R"},
         "base=2026-06-01T14:00:00 end=14:01:00 next=-"},
        {"hourly fixed time at 10:45: the next full hour",
         "2026-06-01T10:45:00",
         "10:45",
         {{"H", 60, timHard, "07:00", 0, true}},
         {"H 11:00:00 FWR u900"},
         "base=2026-06-01T10:45:00 end=11:01:00 next=H"},
        {"hourly fixed time at 10:20: the hour begun",
         "2026-06-01T10:20:00",
         "10:20",
         {{"H", 60, timHard, "07:00", 0, true}},
         {"H 10:00:00 FWR"},
         "base=2026-06-01T10:20:00 end=10:01:00 next=H"},
        {"hourly fixed time at 10:30: half an hour either way goes forward",
         "2026-06-01T10:30:00",
         "10:30",
         {{"H", 60, timHard, "07:00", 0, true}},
         {"H 11:00:00 FWR u1800"},
         "base=2026-06-01T10:30:00 end=11:01:00 next=H"},
        {"hard 12:00 after an item ending 11:58 waits",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 58 * 60}, {"H", 60, timHard, "12:00"}},
         {"A 11:00:00 R", "H 12:00:00 FWR u120"},
         "base=2026-06-01T11:00:00 end=12:01:00 next=H"},
        {"hard 12:00 after an item ending 11:58 follows it without waiting",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 58 * 60}, {"H", 60, timHard, "12:00"}},
         {"A 11:00:00 R", "H 11:58:00 FR u120"},
         "base=2026-06-01T11:00:00 end=11:59:00 next=H",
         false,
         false,
         {}},
        {"hard 12:00 cuts an item ending 12:01",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 61 * 60}, {"H", 60, timHard, "12:00"}},
         {"A 11:00:00 R", "H 12:00:00 FWR"},
         "base=2026-06-01T11:00:00 end=12:01:00 next=H"},
        {"soft 12:00 with frame 30 waits at most 30 s",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 61 * 60}, {"S", 60, timSoft, "12:00", 30}},
         {"A 11:00:00 R", "S 12:00:30 FR"},
         "base=2026-06-01T11:00:00 end=12:01:30 next=S"},
        {"soft 12:00 without frame waits for the item before",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 61 * 60}, {"S", 60, timSoft, "12:00", 0}},
         {"A 11:00:00 R", "S 12:01:00 FR"},
         "base=2026-06-01T11:00:00 end=12:02:00 next=S"},
        {"backtimed items end at the fixed time; the first starts the run",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 600}, {"B", 60, timBacktimed}, {"C", 60, timBacktimed}, {"H", 60, timHard, "12:00"}},
         {"A 11:00:00 R", "B 11:58:00 FWR u2880", "C 11:59:00 WR", "H 12:00:00 WR"},
         "base=2026-06-01T11:00:00 end=12:01:00 next=B"},
        {"an item that cannot start before the run overflows",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 65 * 60}, {"X", 300}, {"H", 60, timHard, "12:00"}},
         {"A 11:00:00 R", "X 12:05:00 OR", "H 12:00:00 FWR"},
         "base=2026-06-01T11:00:00 end=12:01:00 next=H"},
        {"without an absolute time backtimed items stay where they are",
         "2026-06-01T11:00:00",
         nullptr,
         {{"A", 60}, {"B", 60, timBacktimed}, {"H", 60, timHard, "12:00"}},
         {"A 00:00:00", "B 00:01:00", "H 12:00:00 FWR"},
         "base=0 end=12:01:00 next=H"},
        {"a live item leaves the following items untimed",
         "2026-06-01T10:00:00",
         "11:00",
         {{"L", 60, timNormal, nullptr, 0, false, false, 0, kLive}, {"B", 60}, {"C", 60}},
         {"L 11:00:00 R", "B - R", "C - R"},
         "base=2026-06-01T11:00:00 end=- next=-"},
        {"a fixed item after a live one is timed again",
         "2026-06-01T10:00:00",
         "11:00",
         {{"L", 60, timNormal, nullptr, 0, false, false, 0, kLive}, {"B", 60}, {"H", 60, timHard, "12:00"}},
         {"L 11:00:00 R", "B - OR", "H 12:00:00 FWR"},
         "base=2026-06-01T11:00:00 end=12:01:00 next=H"},
        {"a padded item lies over its predecessor",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 60}, {"P", 10, timNormal, nullptr, 0, false, false, 5}, {"C", 60}},
         {"A 11:00:00 R o0", "P - R o65", "C 11:01:00 R o60"},
         "base=2026-06-01T11:00:00 end=11:02:00 next=-",
         false,
         true},
        {"balancing pulls floating items up into a gap",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 50 * 60}, {"H", 600, timHard, "12:00"}, {"N", 300}, {"M", 300}},
         {"A 11:00:00 R", "N 11:50:00 R", "M 11:55:00 R", "H 12:00:00 FWR"},
         "base=2026-06-01T11:00:00 end=12:10:00 next=H",
         true},
        {"balancing never pulls an item across a prevent-float item",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 50 * 60}, {"H", 600, timHard, "12:00"}, {"P", 300, timNormal, nullptr, 0, false, true}, {"N", 300}},
         {"A 11:00:00 R", "H 12:00:00 FWR u600", "P 12:10:00 R", "N 12:15:00 R"},
         "base=2026-06-01T11:00:00 end=12:20:00 next=H",
         true},
        {"balancing pushes an overflowing item down behind the fixed time",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 65 * 60}, {"X", 300}, {"H", 60, timHard, "12:00"}, {"N", 300}},
         {"A 11:00:00 R", "H 12:00:00 FWR", "N 12:01:00 R", "X 12:06:00 R"},
         "base=2026-06-01T11:00:00 end=12:11:00 next=H",
         true},
        {"balancing never pushes an item across a prevent-float item",
         "2026-06-01T10:00:00",
         "11:00",
         {{"A", 65 * 60}, {"X", 300}, {"P", 60, timNormal, nullptr, 0, false, true}, {"H", 60, timHard, "12:00"}},
         {"A 11:00:00 R", "X 12:05:00 OR", "H 12:00:00 FWR", "P 12:01:00 R"},
         "base=2026-06-01T11:00:00 end=12:02:00 next=H",
         true},
    };
    // In the balancing rows, the gap from 11:50 to 12:00 is 600 s and takes exactly two items of
    // 300 s, so the fixed item ends up without an underrun. An overflowing item goes below the
    // fixed one and behind the items already following it: 12:00 plus 60 s and 300 s puts it at
    // 12:06.
    for (const TCaseRow& row : cases) {
        // Adds the name of the case to a failure, as all rows share the same two expectations.
        SCOPED_TRACE(row.Name);
        const TRef<TPlaylist> playlist = Build(row);
        if (row.Balance)
            playlist->BalanceFixTimes();
        QStringList described;
        // Walks the list as it stands after balancing, so the titles in the joined text check the
        // order too.
        for (int index = 0; index < playlist->GetCount(); ++index)
            described.append(Describe(*playlist, index, row.ShowOffsets));
        // Joined into one string, so a missing, extra or misplaced item fails the comparison and
        // the message shows the whole list.
        EXPECT_EQ(described.join(QStringLiteral(" | ")).toStdString(),
                  row.Expected.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(Summary(*playlist).toStdString(), row.Summary);
    }
}

// The padded item is pulled up to fill the underrun, then pushed down again
// as an overflow, and so on: balancing ends when an order comes back, with
// the times of the order it ends in, and says so once.
TEST_F(PlaylistTimeCalculationTest, BalancingThatGoesRoundInCirclesEnds)
{
    // The first item ends at 11:50, so the fixed one at 12:00 has an underrun of 600 s, room
    // enough for the padded item of 300 s.
    const TCaseRow row{"a padded item below a fixed item with an underrun",
                       "2026-06-01T10:00:00",
                       "11:00",
                       {{"A", 50 * 60}, {"H", 600, timHard, "12:00"}, {"P", 300, timNormal, nullptr, 0, false, false, 2.0}},
                       {},
                       {}};
    const TRef<TPlaylist> playlist = Build(row);
    // Taken with offsets and titles, so the comparison below covers both the order and the times.
    QStringList before;
    for (int index = 0; index < playlist->GetCount(); ++index)
        before.append(Describe(*playlist, index, true));
    // Entries from the build must not count, so only those after this mark are looked at.
    const qsizetype logged = fEnvironment.Instance().SystemLog().Entries().size();

    playlist->BalanceFixTimes();

    QStringList after;
    for (int index = 0; index < playlist->GetCount(); ++index)
        after.append(Describe(*playlist, index, true));
    EXPECT_EQ(after.join(QStringLiteral(" | ")).toStdString(), before.join(QStringLiteral(" | ")).toStdString());
    const QList<TFakeLogEntry> entries = fEnvironment.Instance().SystemLog().Entries().mid(logged);
    // An assertion, because the entry is read by index right after it.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Category, lcWarning);
    EXPECT_TRUE(entries[0].Message.contains(QStringLiteral("fixed times"))) << entries[0].Message.toStdString();

    // The playout balances after every pass: the same trouble is not logged again...
    playlist->BalanceFixTimes();
    EXPECT_EQ(fEnvironment.Instance().SystemLog().Entries().size(), logged + 1);
    // ...until a balancing has ended normally.
    const TRef<IPlaylistItem> padded = playlist->GetItem(2);
    ASSERT_TRUE(playlist->Delete(2));
    // Without the padded item nothing can go round, so this balancing ends normally and the
    // warning may be given again.
    playlist->BalanceFixTimes();
    // Add appends, which restores the order that made balancing go round; hence a second entry in
    // all.
    playlist->Add(padded.Get());
    playlist->BalanceFixTimes();
    EXPECT_EQ(fEnvironment.Instance().SystemLog().Entries().size(), logged + 2);
}

// Each metadata whose results moved announces them once per run, the others
// not at all, however many of its values the run wrote.
TEST_F(PlaylistTimeCalculationTest, AMetadataAnnouncesItsNewResultsOncePerRun)
{
    const TCaseRow row{"four items from a base time",
                       "2026-06-01T10:00:00",
                       "11:00",
                       {{"A", 60}, {"B", 60}, {"C", 60}, {"D", 60}},
                       {},
                       {}};
    const TRef<TPlaylist> playlist = Build(row);
    // One counter per row, set up only after Build, so announcements from the first calculation
    // are not counted.
    std::vector<int> announced(static_cast<size_t>(playlist->GetCount()), 0);
    for (int index = 0; index < playlist->GetCount(); ++index) {
        // The index is captured by value, since each handler outlives its turn of the loop; the
        // counters are shared by reference.
        playlist->GetMetadata(index)->SetOnSyncChange(
            [&announced, index](TInstanceObject*, TObjectID, TMessageType, quint32 iChanges) {
                // The changes arrive as a bit mask, and announcements without the status bit are
                // ignored.
                if (iChanges & cdMDStatus)
                    ++announced[static_cast<size_t>(index)];
            });
    }

    // B grows: its own remaining time and the offsets of C and D move.
    const TRef<IPlaylistItem> changed = playlist->GetItem(1);
    playlist->BeginUpdate();
    changed->SetDuration(90);
    playlist->Invalidate();
    playlist->EndUpdate();
    // Reading the times makes them current, whether or not the request ran.
    playlist->GetEndTime();
    // The first item lies before the change and stays silent. With 30 s more, the offsets of the
    // third and fourth go from 120 to 150 and from 180 to 210.
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 1, 1}));

    // A new run over unchanged input gives the same results, so nobody announces anything.
    playlist->Invalidate();
    playlist->GetEndTime();
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 1, 1}));
}

// A run's results reach the list's observers in one message that names
// every row whose status moved, the first of them, and as singles those
// whose underrun or flags changed; a metadata someone watches itself still
// announces its own change, and joins the message as a single.
TEST_F(PlaylistTimeCalculationTest, AListAnnouncesARunsResultsInOneMessage)
{
    // The four items end at 11:04, a minute before the fixed one; 30 s more for the second cuts
    // the underrun from 60 s to 30 s.
    const TCaseRow row{"four items before a hard fixed one",
                       "2026-06-01T10:00:00",
                       "11:00",
                       {{"A", 60}, {"B", 60}, {"C", 60}, {"D", 60}, {"E", 60, timHard, "11:05"}},
                       {},
                       {}};
    const TRef<TPlaylist> playlist = Build(row);
    // The values whose change counts as a moved status here, copied out so that they survive the
    // next run.
    struct TStatus
    {
        quint32 Flags;
        double Remaining, Underrun, Offset;
    };
    const auto status = [&](int iIndex) {
        const TRef<IPlaylistItemMetadata> metadata = playlist->GetMetadata(iIndex);
        return TStatus{quint32(metadata->GetStatusFlags().Mask()), metadata->GetCalculatedDuration(cdtRemaining),
                       metadata->GetCalculatedDuration(cdtUnderrun), metadata->GetCalculatedDuration(cdtOffset)};
    };
    std::vector<TStatus> before;
    for (int index = 0; index < playlist->GetCount(); ++index)
        before.push_back(status(index));
    // Both observers are registered after the build and the snapshot, so they record only what the
    // edit below causes.
    TPostRecorder listObserver(fEnvironment.Instance().Dispatcher());
    playlist->AddObserver(listObserver.Handle());
    TPostRecorder ownObserver(fEnvironment.Instance().Dispatcher());
    // The fourth row is the one watched directly; the index 3 in the expected singles refers to
    // it.
    const TRef<IPlaylistItemMetadata> watched = playlist->GetMetadata(3);
    watched->AddObserver(ownObserver.Handle());

    // B grows: the rows after it move, E's underrun shrinks.
    playlist->BeginUpdate();
    playlist->GetItem(1)->SetDuration(90);
    playlist->Invalidate();
    playlist->EndUpdate();
    playlist->GetEndTime();
    watched->RemoveObserver(ownObserver.Handle());
    playlist->RemoveObserver(listObserver.Handle());

    // The expected sets come from comparing the rows before and after, not from a fixed list of
    // names.
    QSet<TObjectID> moved;
    QSet<TObjectID> singles;
    for (int index = 0; index < playlist->GetCount(); ++index) {
        const TStatus now = status(index);
        const TStatus& was = before[size_t(index)];
        const TObjectID id = playlist->GetItem(index)->GetObjectID();
        // Exact comparison is intended: a value that did not move has to come out of the second
        // run unchanged to the last bit.
        if (now.Flags != was.Flags || now.Remaining != was.Remaining || now.Underrun != was.Underrun
            || now.Offset != was.Offset)
            moved.insert(id);
        // Flags and underruns make a row a single, mere shifts of offset or remaining time do not;
        // the watched row joins for being watched.
        if (now.Flags != was.Flags || now.Underrun != was.Underrun || index == 3)
            singles.insert(id);
    }
    // Makes sure the edit really moved the watched row and the fixed one, without which the
    // comparisons below would prove little.
    ASSERT_TRUE(moved.contains(playlist->GetItem(4)->GetObjectID()));
    ASSERT_TRUE(moved.contains(playlist->GetItem(3)->GetObjectID()));
    const QList<TMessageRec> messages = listObserver.MessagesOf(MSG_PLAYLIST_METADATACHANGE);
    // One message for the whole run, and an assertion because its payload is read next.
    ASSERT_EQ(messages.size(), 1);
    const TRef<IBulkChangeMessagePayload> bulk = Query<IBulkChangeMessagePayload>(messages[0].ExtData);
    ASSERT_TRUE(bulk);
    QSet<TObjectID> named;
    for (const TObjectChanges& change : QueryForced<IObjectsChangeMessagePayload>(messages[0].ExtData)->GetChanges()) {
        // Checked before inserting, as the set alone would swallow an object named twice.
        EXPECT_FALSE(named.contains(change.ObjectID));
        EXPECT_EQ(change.ChangedDetails, cdMDStatus);
        named.insert(change.ObjectID);
    }
    EXPECT_EQ(named, moved);
    // The first row is unchanged, so the second one, which grew, is the first moved.
    EXPECT_EQ(bulk->GetFirstItem(), playlist->GetItem(1)->GetObjectID());
    QSet<TObjectID> namedSingles;
    for (const TObjectChanges& change : bulk->GetSingles())
        namedSingles.insert(change.ObjectID);
    EXPECT_EQ(namedSingles, singles);
    ASSERT_EQ(ownObserver.MessagesOf(MSG_METADATA_CHANGE).size(), 1);
    // Equality and not a bit test: the metadata's own message may name no other change.
    EXPECT_EQ(ownObserver.MessagesOf(MSG_METADATA_CHANGE)[0].Data.value(0).toUInt(), cdMDStatus);
}

// Calculated fields someone else sets are compared with the new results
// like any others: the next run puts its own values back.
TEST_F(PlaylistTimeCalculationTest, ResultsSetFromOutsideAreWrittenOverByTheNextRun)
{
    const TCaseRow row{"two items from a base time", "2026-06-01T10:00:00", "11:00", {{"A", 60}, {"B", 60}}, {}, {}};
    const TRef<TPlaylist> playlist = Build(row);
    const TRef<IPlaylistItemMetadata> metadata = playlist->GetMetadata(1);
    const TDateTime start = metadata->GetStartTime(sttCalculated);
    const double remaining = metadata->GetCalculatedDuration(cdtRemaining);

    {
        // The scope ends both writes as one update before the next run starts.
        const TUpdateScope update(*metadata);
        // TDateTime counts in days, so this is the same time of day tomorrow. Clock would not show
        // the difference, which is why the check below compares the values themselves.
        metadata->SetStartTime(sttCalculated, start + 1.0);
        metadata->SetCalculatedDuration(cdtRemaining, remaining + 5.0);
    }
    // Called directly, with no Invalidate before it: the run has to notice the foreign values by
    // itself.
    playlist->UpdateBacktiming();

    EXPECT_EQ(metadata->GetStartTime(sttCalculated), start);
    EXPECT_EQ(metadata->GetCalculatedDuration(cdtRemaining), remaining);
}

// A row as a run leaves it: Describe's, then the state, the time since the
// last break and the remaining duration.
QString FullRow(const TPlaylist& iPlaylist, int iIndex)
{
    // Adds what Describe leaves out, so that a value kept from an earlier run shows up even where
    // start and flags happen to agree.
    const TRef<IPlaylistItemMetadata> metadata = iPlaylist.GetMetadata(iIndex);
    return Describe(iPlaylist, iIndex, true)
           + QStringLiteral(" s%1 b%2 r%3")
                 .arg(int(metadata->GetState()))
                 .arg(Clock(metadata->GetStartTime(sttSinceLastBreak)))
                 .arg(Seconds(metadata->GetCalculatedDuration(cdtRemaining)));
}

// The last line holds the values of the list as a whole, so equal lists mean equal rows and equal
// totals.
QStringList FullRows(const TPlaylist& iPlaylist)
{
    QStringList rows;
    for (int index = 0; index < iPlaylist.GetCount(); ++index)
        rows.append(FullRow(iPlaylist, index));
    rows.append(Summary(iPlaylist) + QStringLiteral(" remaining=%1").arg(iPlaylist.GetRemainingCount()));
    return rows;
}

// A new test item with what the calculation reads of iItem (a clone of the
// test class keeps only the stored fields).
TRef<TTestTimingItem> CopyOf(IPlaylistItem& iItem, IInstanceData& iInstance)
{
    // A break needs its own class, because it is recognised by its interface and not by a property
    // that could be copied.
    const TRef<TTestTimingItem> copy = Supports<IBreakPlaylistItem>(&iItem)
                                           ? MakeInstanceObject<TTestBreakItem>(&iInstance)
                                           : MakeInstanceObject<TTestTimingItem>(&iInstance);
    // Whatever else the calculation comes to read of an item has to be copied here too, or the
    // fresh list will differ for no real reason.
    copy->SetTitle(iItem.GetTitle());
    copy->SetDuration(iItem.GetDuration());
    copy->SetCuePosition(ptCueIn, iItem.GetCuePosition(ptCueIn));
    copy->SetPadding(iItem.GetPadding());
    copy->SetTiming(iItem.GetTiming());
    copy->SetFixTime(iItem.GetFixTime());
    copy->SetFixTimeFrame(iItem.GetFixTimeFrame());
    copy->SetOptions(iItem.GetOptions());
    copy->SetCapabilities(iItem.GetCapabilities());
    return copy;
}

// Each entry keeps what a run read of its item and metadata, and the next
// run reads afresh only what was written since. After each write from
// outside (a result, a flag, a state by its setter, its stored field or an
// assignment) and each edit of the items or the list, the rows are those a
// fresh list of the same items and states calculates.
TEST_F(PlaylistTimeCalculationTest, AfterEachWriteOrEditTheRowsAreThoseOfAFreshList)
{
    // The items before the hard one add up to four minutes, 11:00 to 11:04, which leaves a gap of
    // two minutes before 11:06 for the edits to change.
    const TCaseRow row{"items, a break and a hard fixed one from a base time",
                       "2026-06-01T10:00:00",
                       "11:00",
                       {{"A", 60}, {"B", 60}, {"Brk", 0, timNormal, nullptr, 0, false, false, 0.0, kBreak}, {"C", 60},
                        {"D", 60}, {"E", 60, timHard, "11:06"}, {"F", 60}},
                       {},
                       {}};
    const TRef<TPlaylist> playlist = Build(row);
    IInstanceData* instance = &fEnvironment.Instance();
    // Looks the row up at each call, so after a move or a deletion an index means the row that is
    // there now.
    const auto metadata = [&](int iIndex) { return playlist->GetMetadata(iIndex); };
    const auto item = [&](int iIndex) { return playlist->GetItem(iIndex); };
    // Start and state are written in one update, so no run sees a played item without its start
    // time.
    const auto played = [&](int iIndex, TPlaylistItemState iState, const char* iStarted) {
        const TRef<IPlaylistItemMetadata> target = metadata(iIndex);
        const TUpdateScope update(*target);
        target->SetStartTime(sttStarted, At(iStarted));
        target->SetState(iState);
    };
    struct TEdit
    {
        const char* Name;
        std::function<void()> Edit;
    };
    // The edits build on each other and their order matters, since the indexes count in the list
    // as the earlier ones left it. After the move, the deletion and the insertion the titles run
    // B, G, E, Brk, C, D, F; replacing index 2 therefore takes out E, and index 1 in the last edit
    // is G.
    const QList<TEdit> edits{
        {"a calculated start set from outside",
         [&] { metadata(3)->SetStartTime(sttCalculated, At("2026-06-01T18:00:00")); }},
        {"an offset and an underrun set from outside",
         [&] {
             metadata(4)->SetCalculatedDuration(cdtOffset, 999.0);
             metadata(5)->SetCalculatedDuration(cdtUnderrun, 42.0);
         }},
        {"an owned flag set from outside",
         [&] { metadata(1)->SetStatusFlags(metadata(1)->GetStatusFlags().Include(pisfOverflow)); }},
        {"B played, by the setters", [&] { played(1, pisPlayed, "2026-06-01T10:30:00"); }},
        {"C skipped, by its stored field",
         [&] {
             // Writes the state past its setter, through the serialised field, to show that this
             // way in is noticed as well.
             metadata(3)->SetStartTime(sttStarted, At("2026-06-01T10:40:00"));
             QueryForced<ISerializable>(metadata(3))->SetFieldValue(QStringLiteral("State"), int(pisSkipped));
             // Confirms that the write took effect. A failed assertion leaves only this lambda,
             // and the loop goes on to the comparison.
             ASSERT_EQ(metadata(3)->GetState(), pisSkipped);
         }},
        {"D played, by an assignment",
         [&] {
             const TRef<TPlaylistItemMetadata> source = MakeInstanceObject<TPlaylistItemMetadata>(instance);
             source->SetState(pisPlayed);
             source->SetStartTime(sttStarted, At("2026-06-01T10:50:00"));
             // The third way to change a state: the target takes it over from another metadata,
             // without SetState being called on it.
             metadata(4)->Assign(QueryForced<ISerializable>(source).Get());
             ASSERT_EQ(metadata(4)->GetState(), pisPlayed);
         }},
        {"A playing since 10:58", [&] { played(0, pisPlaying, "2026-06-01T10:58:00"); }},
        {"B back to normal", [&] { metadata(1)->SetState(pisNormal); }},
        {"C's duration", [&] { item(3)->SetDuration(90.0); }},
        {"F's cue-in", [&] { item(6)->SetCuePosition(ptCueIn, 5.0); }},
        {"B's padding", [&] { item(1)->SetPadding(2.0); }},
        {"E moved above the break", [&] { playlist->Move(5, 2); }},
        {"A deleted", [&] { ASSERT_TRUE(playlist->Delete(0)); }},
        {"an item inserted", [&] {
             const TRef<TTestTimingItem> added = fEnvironment.NewItem(QStringLiteral("G"), 30.0);
             playlist->Insert(1, added.Get());
         }},
        {"an item replaced in one update", [&] {
             const TRef<TTestTimingItem> added = fEnvironment.NewItem(QStringLiteral("H"), 45.0);
             // Puts the deletion and the insertion into one update, so the count is the same
             // before and after while the item at this index is another.
             const TUpdateScope update(*playlist);
             ASSERT_TRUE(playlist->Delete(2));
             playlist->Insert(2, added.Get());
         }},
        {"an item's timing made hard", [&] {
             // The time is set first, so the item already has it when it turns hard.
             item(1)->SetFixTime(TimeOfDay("11:10"));
             item(1)->SetTiming(timHard);
         }},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        edit.Edit();
        playlist->UpdateBacktiming();

        // Needs the same options, base time and instance clock as the edited list, so that a
        // difference can come only from what that list kept between runs.
        const TRef<TPlaylist> fresh = MakeInstanceObject<TOptionsPlaylist>(instance, row.Options);
        {
            const TUpdateScope update(*fresh);
            fresh->SetBaseTime(TimeOfDay(row.BaseTime));
            // Handing over the metadata gives the fresh list the states and start times of played
            // items, which it could not work out from the items alone.
            for (int index = 0; index < playlist->GetCount(); ++index)
                fresh->AddWithMetadata(CopyOf(*item(index), *instance).Get(), metadata(index).Get());
        }
        EXPECT_EQ(FullRows(*playlist), FullRows(*fresh));
        // Compared separately, because FullRows does not contain this count.
        EXPECT_EQ(playlist->GetUnderrunCount(), fresh->GetUnderrunCount());
    }
}

} // namespace
