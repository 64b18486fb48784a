// What the rules may leave as it was after an item's change: a change of
// what the grid shows alone (title, artist, comment, colour, icon) runs no
// rule step and calculates no times again, while every other change, an
// option in the same message as a title included, reaches both, and times
// that follow a clock never stand still.

#include "Playout/PlaybackControlTestSupport.h"

#include "Classes/FileAccess/FileManager.h"
#include "Playlist/Items/PlaylistItemClasses.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Noon of a fixed day: the clock moves only where a test moves it.
constexpr double cNoon = 46000.5;

class PlaybackControlRuleSkipTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemClasses(*fFactory);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
        fInstance.SetNow(TDateTime(cNoon));
    }

    void TearDown() override
    {
        fControls.clear();
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    // A file item of the program's own class (the change bits and stored
    // groups the rules go by are that class's), on a tone of iSeconds.
    TRef<IFilePlaylistItem> File(const QString& iTitle, double iSeconds)
    {
        const TRef<IFilePlaylistItem> item = QueryForced<IFilePlaylistItem>(
            fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("File")));
        item->SetFilename(MakeTone(iTitle + QStringLiteral(".wav"), iSeconds, 440, -6));
        item->SetTitle(iTitle);
        item->SetDuration(iSeconds);
        return item;
    }

    static void AddFiles(TPlaybackControl& iControl, const QList<TRef<IFilePlaylistItem>>& iItems)
    {
        QList<TRef<IPlaylistItem>> items;
        for (const TRef<IFilePlaylistItem>& item : iItems)
            items.append(TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(item.Get())));
        Add(iControl, items);
    }

    // Nothing loads or prebuffers by itself: a source control built for an
    // item is an input of the rule steps, and its arrival runs them.
    TPlaybackControl& ControlWithoutAutoLoad(int iIndex = 0)
    {
        Configure(QStringLiteral("PrebufferCount"), 0, iIndex);
        TPlaybackControl& control = MakeControl(iIndex);
        for (int player = 0; player < control.GetPlayerCount(); ++player)
            SetPlayerOption(control, player, poAutoLoad, false);
        return control;
    }

    // An item's change reaches the control as a message: waits until the
    // rules ran after it, then until they settled.
    static void EditAndWait(TPlaybackControl& iControl, const std::function<void()>& iEdit)
    {
        const quint64 before = iControl.RuleRunCount();
        iEdit();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (iControl.RuleRunCount() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(iControl.RuleRunCount(), before);
        Rules(iControl);
    }

    // What the rules and the time calculation leave on a row.
    struct TRowState
    {
        TPlaylistItemState State;
        quint32 Flags;
        double Start;
        bool operator==(const TRowState&) const = default;
    };
    static std::vector<TRowState> Rows(const TPlaybackControl& iControl)
    {
        std::vector<TRowState> rows;
        for (int index = 0; index < iControl.GetCount(); ++index) {
            const TRef<IPlaylistItemMetadata> metadata = iControl.GetMetadata(index);
            rows.push_back({metadata->GetState(), quint32(metadata->GetStatusFlags().Mask()),
                            metadata->GetStartTime(sttCalculated).Value()});
        }
        return rows;
    }
    static bool HasFlag(const TPlaybackControl& iControl, int iIndex, TPlaylistItemStatusFlag iFlag)
    {
        return iControl.GetMetadata(iIndex)->GetStatusFlags().Contains(iFlag);
    }
    static double StartSeconds(const TPlaybackControl& iControl, int iIndex)
    {
        return iControl.GetMetadata(iIndex)->GetStartTime(sttCalculated).Value() * cSecondsPerDay;
    }

    // A hard fixed time six hours from the test's noon: the rows after it
    // are timed without a base time.
    struct TNamedEdit
    {
        const char* Name;
        std::function<void()> Edit;
    };
    // Runs each edit in turn on iControl; after each, every row's times and
    // flags and the counts equal those of a fresh control given copies of
    // its items.
    void ExpectAFullCalculationsRowsAfterEach(TPlaybackControl& iControl, const QList<TNamedEdit>& iEdits);

    static void FixAtSixPM(IPlaylistItem& ioItem)
    {
        ioItem.SetTiming(timHard);
        ioItem.SetFixTime(TDateTime(0.75));
    }

    // Items of 10 s after one fixed at six, the last fixed a minute after
    // the first: the gap before it is an underrun. D only when asked for.
    struct TFixedRun
    {
        TRef<IFilePlaylistItem> First, A, B, C, D, E;

        QList<TRef<IFilePlaylistItem>> Items() const
        {
            QList<TRef<IFilePlaylistItem>> items{First, A, B, C};
            if (D)
                items.append(D);
            items.append(E);
            return items;
        }
    };
    TFixedRun FixedRun(bool iWithD)
    {
        TFixedRun run{File(QStringLiteral("first"), 10.0), File(QStringLiteral("a"), 10.0),
                      File(QStringLiteral("b"), 10.0),     File(QStringLiteral("c"), 10.0),
                      iWithD ? File(QStringLiteral("d"), 10.0) : TRef<IFilePlaylistItem>(),
                      File(QStringLiteral("e"), 10.0)};
        FixAtSixPM(*run.First);
        run.E->SetTiming(timHard);
        run.E->SetFixTime(TDateTime(0.75 + 60.0 / cSecondsPerDay));
        return run;
    }

    TRef<TFileManager> fFileManager;
};

} // namespace

// The link step is watched by a flag it would take away: the first row is
// never in a link chain, and status flags are none of the step's inputs, so
// a stray one stays until the step runs again.
TEST_F(PlaybackControlRuleSkipTest, OnlyAChangeBeyondWhatTheGridShowsRunsTheLinkStepAgain)
{
    TPlaybackControl& control = ControlWithoutAutoLoad();
    const TRef<IFilePlaylistItem> a = File(QStringLiteral("a"), 3.0);
    const TRef<IFilePlaylistItem> b = File(QStringLiteral("b"), 3.0);
    const TRef<IFilePlaylistItem> c = File(QStringLiteral("c"), 3.0);
    AddFiles(control, {a, b, c});
    // Each item's first change message has no earlier one to compare with.
    for (const TRef<IFilePlaylistItem>& item : {a, b, c})
        EditAndWait(control, [&] { item->SetComment(QStringLiteral("first")); });

    struct TEdit
    {
        const char* Name;
        std::function<void()> Edit;
        bool StepRuns;
        // Whether b, after a, is a slave in a's link chain afterwards.
        bool BLinked;
    };
    const auto setLinked = [](IPlaylistItem& ioItem, bool iOn) {
        TPlaylistItemOptions options = ioItem.GetOptions();
        if (iOn)
            options.Include(pioLinked);
        else
            options.Exclude(pioLinked);
        ioItem.SetOptions(options);
    };
    const QList<TEdit> edits{
        {"a's title", [&] { a->SetTitle(QStringLiteral("a2")); }, false, false},
        {"b's artist, comment and colour",
         [&] {
             const TUpdateScope<IPlaylistItem> update(*b);
             b->SetArtist(QStringLiteral("someone"));
             b->SetComment(QStringLiteral("second"));
             b->SetColor(TColor(0x336699));
         },
         false, false},
        {"a linked", [&] { setLinked(*a, true); }, true, true},
        {"a's title again, now linked", [&] { a->SetTitle(QStringLiteral("a3")); }, false, true},
        {"a unlinked and retitled in one update",
         [&] {
             const TUpdateScope<IPlaylistItem> update(*a);
             a->SetTitle(QStringLiteral("a4"));
             setLinked(*a, false);
         },
         true, false},
        {"c's title", [&] { c->SetTitle(QStringLiteral("c2")); }, false, false},
        {"b skipped in automation (an option the link walk does not use)",
         [&] { b->SetOptions(b->GetOptions().Include(pioSkipInAutomation)); }, true, false},
        {"c's title (its form noted)", [&] { c->SetTitle(QStringLiteral("c3")); }, false, false},
        {"c's cue-in (read by the steps of the times alone)", [&] { c->SetCuePosition(ptCueIn, 1.0); }, false, false},
        {"c's padding (the change bit of a cue point, read by the link walk)", [&] { c->SetPadding(0.5); }, true,
         false},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        control.GetMetadata(0)->SetStatusFlags(control.GetMetadata(0)->GetStatusFlags().Include(pisfInLinkChain));
        Rules(control);
        ASSERT_TRUE(HasFlag(control, 0, pisfInLinkChain));
        const std::vector<TRowState> before = Rows(control);
        EditAndWait(control, edit.Edit);
        EXPECT_EQ(HasFlag(control, 0, pisfInLinkChain), !edit.StepRuns);
        EXPECT_EQ(HasFlag(control, 1, pisfInLinkChain), edit.BLinked);
        EXPECT_EQ(HasFlag(control, 1, pisfLinkSlave), edit.BLinked);
        EXPECT_FALSE(HasFlag(control, 2, pisfLinkSlave));
        if (!edit.StepRuns)
            EXPECT_TRUE(Rows(control) == before);
    }
    EXPECT_EQ(Titles(control), QStringList({QStringLiteral("a4"), QStringLiteral("b"), QStringLiteral("c3")}));
}

// Times the quiet end keeps after a title edit are current: the edits that
// follow it still move the rows after the item. Without a base time, a
// fixed time or a player the rows have offsets in the list and no start
// (the times are kept there); from a fixed time they have starts too (the
// times follow the clock there and are calculated at every run).
TEST_F(PlaybackControlRuleSkipTest, ACueOrDurationChangeAfterATitleEditStillMovesTheRowsAfterIt)
{
    const double sixPM = (cNoon + 0.25) * cSecondsPerDay;
    for (const bool fromFixedTime : {false, true}) {
        SCOPED_TRACE(fromFixedTime ? "from a fixed time" : "offsets alone");
        TPlaybackControl& control = ControlWithoutAutoLoad();
        const QString suffix = fromFixedTime ? QStringLiteral(" fixed") : QString();
        const TRef<IFilePlaylistItem> first = File(QStringLiteral("first") + suffix, 10.0);
        if (fromFixedTime)
            FixAtSixPM(*first);
        const TRef<IFilePlaylistItem> a = File(QStringLiteral("a") + suffix, 10.0);
        AddFiles(control,
                 {first, a, File(QStringLiteral("b") + suffix, 10.0), File(QStringLiteral("c") + suffix, 10.0)});

        struct TEdit
        {
            const char* Name;
            std::function<void()> Edit;
            // Where b and c start after it, from the list's start.
            double B;
            double C;
        };
        const QList<TEdit> edits{
            {"a's title", [&] { a->SetTitle(QStringLiteral("a2")); }, 20.0, 30.0},
            {"a's title again", [&] { a->SetTitle(QStringLiteral("a3")); }, 20.0, 30.0},
            {"a's cue-in", [&] { a->SetCuePosition(ptCueIn, 4.0); }, 16.0, 26.0},
            {"a's title after its cue-in", [&] { a->SetTitle(QStringLiteral("a4")); }, 16.0, 26.0},
            {"a's title and cue-in in one update",
             [&] {
                 const TUpdateScope<IPlaylistItem> update(*a);
                 a->SetTitle(QStringLiteral("a5"));
                 a->SetCuePosition(ptCueIn, 1.0);
             },
             19.0, 29.0},
            {"the first item's title", [&] { first->SetTitle(QStringLiteral("first2")); }, 19.0, 29.0},
            {"the first item's duration", [&] { first->SetDuration(5.0); }, 14.0, 24.0},
            {"a's title once more", [&] { a->SetTitle(QStringLiteral("a6")); }, 14.0, 24.0},
        };
        for (const TEdit& edit : edits) {
            SCOPED_TRACE(edit.Name);
            EditAndWait(control, edit.Edit);
            EXPECT_NEAR(control.GetMetadata(2)->GetCalculatedDuration(cdtOffset), edit.B, 1e-3);
            EXPECT_NEAR(control.GetMetadata(3)->GetCalculatedDuration(cdtOffset), edit.C, 1e-3);
            if (fromFixedTime) {
                EXPECT_NEAR(StartSeconds(control, 0), sixPM, 1e-3);
                EXPECT_NEAR(StartSeconds(control, 2), sixPM + edit.B, 1e-3);
                EXPECT_NEAR(StartSeconds(control, 3), sixPM + edit.C, 1e-3);
            }
        }
        fControls.clear();
    }
}

// Times read off a clock move with it at every rule run, a title edit's
// included: the automation's base time, a playing player's position and a
// fixed time placed from now all read it.
TEST_F(PlaybackControlRuleSkipTest, TimesThatFollowTheClockAreCalculatedAgainAfterATitleEdit)
{
    struct TCase
    {
        const char* Name;
        bool Automation;
        bool AssistPlays;
        bool Fixed;
    };
    const QList<TCase> cases{
        {"automation playing", true, false, false},
        {"a player playing in assist mode", false, true, false},
        {"nothing playing, a fixed time placed from now", false, false, true},
    };
    for (int index = 0; index < cases.size(); ++index) {
        const TCase& row = cases[index];
        SCOPED_TRACE(row.Name);
        fInstance.SetNow(TDateTime(cNoon));
        TPlaybackControl& control = MakeControl();
        const TRef<IFilePlaylistItem> first = File(QStringLiteral("first%1").arg(index), 60.0);
        if (row.Fixed)
            FixAtSixPM(*first);
        const TRef<IFilePlaylistItem> last = File(QStringLiteral("last%1").arg(index), 60.0);
        AddFiles(control, {first, last});
        if (row.Automation) {
            RunAndWaitForRules(control, [&] {
                control.SetAutomation(true);
                control.AutomationPlay();
            });
        } else if (row.AssistPlays) {
            ASSERT_TRUE(WaitFor([&] { return control.Player(0)->GetState() == psLoaded; }));
            control.Player(0)->Start();
            ASSERT_TRUE(WaitFor([&] { return control.IsPlaying(); }));
            Rules(control);
        }
        // Nothing but the clock is to move the times: no audio is rendered.
        EditAndWait(control, [&] { last->SetTitle(QStringLiteral("last, first edit")); });
        const double before = control.GetRemainingDuration();
        ASSERT_GT(before, 0.0);
        for (int step = 1; step <= 3; ++step) {
            fInstance.SetNow(TDateTime(cNoon + 10.0 * step / cSecondsPerDay));
            EditAndWait(control, [&] { last->SetTitle(QStringLiteral("last, edit %1").arg(step)); });
            EXPECT_NEAR(control.GetRemainingDuration(), before - 10.0 * step, 0.05) << step;
        }
        if (row.Automation)
            control.AutomationStop();
        fControls.clear();
    }
}

namespace {

// What the time calculation, the link walk and the counts leave on the
// rows and the list, to compare a control after edits with a fresh one.
struct TCalculatedRow
{
    quint32 Flags;
    double Start;
    double Offset;
    double Remaining;
    double Underrun;
    bool operator==(const TCalculatedRow&) const = default;
};

std::vector<TCalculatedRow> CalculatedRows(const TPlaybackControl& iControl)
{
    // The flags the calculation and the link walk own (not the prebuffer's).
    TPlaylistItemStatusFlags owned;
    for (const TPlaylistItemStatusFlag flag : {pisfFixedStart, pisfFixedStartWait, pisfOverflow, pisfRealtime,
                                               pisfInLinkChain, pisfLinkSlave, pisfLinkSlavePadded})
        owned.Include(flag);
    std::vector<TCalculatedRow> rows;
    for (int index = 0; index < iControl.GetCount(); ++index) {
        const TRef<IPlaylistItemMetadata> metadata = iControl.GetMetadata(index);
        rows.push_back({metadata->GetStatusFlags().Mask() & owned.Mask(),
                        metadata->GetStartTime(sttCalculated).Value(),
                        metadata->GetCalculatedDuration(cdtOffset), metadata->GetCalculatedDuration(cdtRemaining),
                        metadata->GetCalculatedDuration(cdtUnderrun)});
    }
    return rows;
}

} // namespace

void PlaybackControlRuleSkipTest::ExpectAFullCalculationsRowsAfterEach(TPlaybackControl& iControl,
                                                                        const QList<TNamedEdit>& iEdits)
{
    for (const TNamedEdit& edit : iEdits) {
        SCOPED_TRACE(edit.Name);
        EditAndWait(iControl, edit.Edit);
        TPlaybackControl& fresh = ControlWithoutAutoLoad(1);
        QList<TRef<IPlaylistItem>> copies;
        for (int index = 0; index < iControl.GetCount(); ++index)
            copies.append(QueryForced<IPlaylistItem>(iControl.GetItem(index)->Clone()));
        Add(fresh, copies);
        EXPECT_TRUE(CalculatedRows(iControl) == CalculatedRows(fresh));
        EXPECT_EQ(iControl.GetUnderrunCount(), fresh.GetUnderrunCount());
        EXPECT_EQ(iControl.GetErrorCount(), fresh.GetErrorCount());
        fControls.pop_back();
    }
}

// A cue point's or the padding's change reaches the rules without the
// item's stored form to compare with (its first change included): every
// row's times and link flags, and the counts, are then those a control
// that starts with the same items calculates in full.
TEST_F(PlaybackControlRuleSkipTest, AfterACueOrPaddingEditTheRowsAreThoseOfAFullCalculation)
{
    TPlaybackControl& control = ControlWithoutAutoLoad();
    const TFixedRun run = FixedRun(true);
    const auto& [first, a, b, c, d, e] = run;
    b->SetOptions(b->GetOptions().Include(pioLinked));
    AddFiles(control, run.Items());

    const QList<TNamedEdit> edits{
        {"a's cue-in, its first change", [&] { a->SetCuePosition(ptCueIn, 2.0); }},
        {"a's cue-in again", [&] { a->SetCuePosition(ptCueIn, 3.0); }},
        {"d's cue-out", [&] { d->SetCuePosition(ptCueOut, 6.0); }},
        {"b's padding (linked, so a padded slave)", [&] { b->SetPadding(1.5); }},
        {"b's cue-in while padded", [&] { b->SetCuePosition(ptCueIn, 1.0); }},
        {"b's padding gone", [&] { b->SetPadding(0.0); }},
        {"c's cue-in and padding in one update",
         [&] {
             const TUpdateScope<IPlaylistItem> update(*c);
             c->SetCuePosition(ptCueIn, 0.5);
             c->SetPadding(2.0);
         }},
        {"c's padding back to none", [&] { c->SetPadding(0.0); }},
        {"a's cue-in once more", [&] { a->SetCuePosition(ptCueIn, 0.0); }},
    };
    ExpectAFullCalculationsRowsAfterEach(control, edits);
    // The edits did reach the link walk and the times.
    EXPECT_TRUE(HasFlag(control, 3, pisfLinkSlave));
    EXPECT_FALSE(HasFlag(control, 2, pisfLinkSlavePadded));
    EXPECT_NEAR(control.GetMetadata(2)->GetCalculatedDuration(cdtOffset), 20.0, 1e-3);
    EXPECT_EQ(control.GetUnderrunCount(), 1);
}

// Each entry keeps what the last calculation read of its item and metadata
// and reads afresh only what changed since. After each edit of an item or of
// the list, every row's times and flags, and the counts, are those a control
// that starts with the same items calculates in full.
TEST_F(PlaybackControlRuleSkipTest, AfterAnEditOfAnItemOrTheListTheRowsAreThoseOfAFullCalculation)
{
    TPlaybackControl& control = ControlWithoutAutoLoad();
    const TFixedRun run = FixedRun(false);
    const auto& [first, a, b, c, d, e] = run;
    AddFiles(control, run.Items());

    const QList<TNamedEdit> edits{
        {"a's cue-out", [&] { a->SetCuePosition(ptCueOut, 6.0); }},
        {"b's duration", [&] { b->SetDuration(4.0); }},
        {"c's timing made backtimed", [&] { c->SetTiming(timBacktimed); }},
        {"b moved below c", [&] { control.Move(2, 3); }},
        {"a deleted", [&] { ASSERT_TRUE(control.Delete(1)); }},
        {"an item inserted", [&] { control.Insert(1, File(QStringLiteral("inserted"), 20.0).Get()); }},
        {"an item replaced in one update",
         [&] {
             const TRef<IFilePlaylistItem> replacement = File(QStringLiteral("replacement"), 30.0);
             const TUpdateScope<TPlaybackControl> update(control);
             ASSERT_TRUE(control.Delete(2));
             control.Insert(2, replacement.Get());
         }},
        {"e's fixed time moved", [&] { e->SetFixTime(TDateTime(0.75 + 120.0 / cSecondsPerDay)); }},
    };
    ExpectAFullCalculationsRowsAfterEach(control, edits);
    // The edits did reach the times: e's underrun grew with its fixed time.
    EXPECT_EQ(control.GetUnderrunCount(), 1);
}

// The prebuffer's source control for an item is no change of what the
// link walk reads: its arrival leaves a stray flag the walk would take
// away, as does the cue edit that dropped it, while the rows after the
// item move.
TEST_F(PlaybackControlRuleSkipTest, APrebufferedSourceControlsArrivalRunsNoLinkWalk)
{
    Configure(QStringLiteral("PrebufferCount"), 2);
    TPlaybackControl& control = MakeControl();
    for (int player = 0; player < control.GetPlayerCount(); ++player)
        SetPlayerOption(control, player, poAutoLoad, false);
    const TRef<IFilePlaylistItem> a = File(QStringLiteral("a"), 10.0);
    const TRef<IFilePlaylistItem> b = File(QStringLiteral("b"), 10.0);
    AddFiles(control, {a, b, File(QStringLiteral("c"), 10.0)});
    const auto prebuffered = [&](int iIndex) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!control.GetSourceControl(iIndex) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return bool(control.GetSourceControl(iIndex));
    };
    ASSERT_TRUE(prebuffered(0));
    ASSERT_TRUE(prebuffered(1));
    Rules(control);
    control.GetMetadata(0)->SetStatusFlags(control.GetMetadata(0)->GetStatusFlags().Include(pisfInLinkChain));
    Rules(control);
    EditAndWait(control, [&] { b->SetCuePosition(ptCueIn, 4.0); });
    ASSERT_TRUE(prebuffered(1));
    Rules(control);
    EXPECT_TRUE(HasFlag(control, 0, pisfInLinkChain));
    EXPECT_NEAR(control.GetMetadata(2)->GetCalculatedDuration(cdtOffset), 16.0, 1e-3);
}
