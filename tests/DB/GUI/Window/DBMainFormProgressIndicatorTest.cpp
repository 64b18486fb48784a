// The database window's status-bar progress: the title replaces the status
// text and the window is disabled while the indicator lives, the bar shows
// thousandths of a known maximum and is written only when it changes.

#include "DB/GUI/Window/DBMainFormProgressIndicator.h"

#include "Foundation/Exceptions.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Window is declared before Bar and Text because members are initialised in declaration order and
// both take its address as their parent. As their parent it also deletes them, so the fixture
// needs no destructor.
struct TStatusBarFixture
{
    TStatusBarFixture()
    {
        Text->setText(QStringLiteral("3 items"));
        // The window is never shown, so its children would count as invisible in any case. The
        // tests therefore ask isHidden(), which tells whether the bar itself was hidden.
        Bar->hide();
    }
    TDBStatusBarParts Parts() { return {&Window, Bar, Text}; }

    QWidget Window;
    QProgressBar* Bar = new QProgressBar(&Window);
    QLabel* Text = new QLabel(&Window);
};

} // namespace

TEST(DBMainFormProgressIndicatorTest, APlainStartShowsTheTitleAndDisablesTheWindowUntilReleased)
{
    TStatusBarFixture status;
    {
        const TRef<IProgressIndicator> indicator =
            MakeRef<TDBMainFormProgressIndicator>(status.Parts(), QStringLiteral("Loading..."));
        const TRef<IProgressIndicatorAccess> access = indicator->StartProgress();
        EXPECT_EQ(status.Text->text(), QStringLiteral("Loading..."));
        EXPECT_FALSE(status.Window.isEnabled());
        EXPECT_TRUE(status.Bar->isHidden()) << "no maximum, no bar";
        // Asked for while the first access is still held, a second start is refused.
        EXPECT_THROW(indicator->StartProgress(), EAssertionFailed);
    }
    EXPECT_EQ(status.Text->text(), QStringLiteral("3 items"));
    EXPECT_TRUE(status.Window.isEnabled());
    EXPECT_TRUE(status.Bar->isHidden());
}

TEST(DBMainFormProgressIndicatorTest, PositionsMapToThousandthsAndEqualBarPositionsAreWrittenOnce)
{
    TStatusBarFixture status;
    const TRef<IProgressIndicator> indicator =
        MakeRef<TDBMainFormProgressIndicator>(status.Parts(), QStringLiteral("Deleting..."));
    const TRef<ISimpleProgressIndicatorAccess> access = indicator->StartSimpleProgress(1000, rmNone);
    EXPECT_FALSE(status.Bar->isHidden());
    const struct
    {
        qint64 Position;
        int Bar;
    } cases[] = {{0, 0}, {500, 500}, {1000, 1000}, {2500, 1000}, {-3, 0}};
    for (const auto& c : cases) {
        access->SetPosition(c.Position);
        EXPECT_EQ(status.Bar->value(), c.Bar) << c.Position;
    }

    const TRef<IProgressIndicator> counted =
        MakeRef<TDBMainFormProgressIndicator>(status.Parts(), QStringLiteral("Counting..."));
    const TRef<IProgressIndicatorAccess> countedAccess = counted->StartProgressWithCount(4000, rmNumber);
    int writes = 0;
    // Connected after the start, so a change of the bar's value made by the start itself is not
    // counted.
    QObject::connect(status.Bar, &QProgressBar::valueChanged, [&writes] { ++writes; });
    auto* simple = dynamic_cast<ISimpleProgressIndicatorAccess*>(countedAccess.Get());
    ASSERT_NE(simple, nullptr);
    // The bar position is the position times 1000 over the maximum with the fraction dropped: 3 of
    // 4000 gives 0.75 and so 0, where rounding would give 1. StepIt() then goes to 4, which is
    // exactly 1, and the sub-task's step to 5 gives 1.25, still 1.
    simple->SetPosition(1);
    simple->SetPosition(2);
    simple->SetPosition(3);
    EXPECT_EQ(writes, 0) << "1 to 3 of 4000 are all bar position 0";
    simple->StepIt();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(status.Bar->value(), 1);
    // A sub-task request is one step.
    countedAccess->CreateProgressIndicator(QStringLiteral("part"), false, acAlways);
    EXPECT_EQ(status.Bar->value(), 1) << "5 of 4000";
}
