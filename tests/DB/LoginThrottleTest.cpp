/*
 * Drives a throttle that counts failed logins for each pair of name and address and blocks a pair
 * for a while once it reaches a limit. The tests pass in times counted from one start, so nothing
 * sleeps and a boundary can be hit to the second. The constructor takes the failure limit, the
 * window and the lockout in seconds and, optionally, the largest number of entries.
 */
#include "DB/Auth/LoginThrottle.h"

#include <gtest/gtest.h>

namespace {

const QString cAlice = QStringLiteral("alice");
const QString cLocal = QStringLiteral("127.0.0.1");
const QString cRemote = QStringLiteral("192.0.2.7");

TEST(LoginThrottle, BlocksANameAfterTooManyFailuresWithinTheWindow)
{
    TLoginThrottle throttle(3, 60, 30);
    const QDateTime start = QDateTime::currentDateTime();
    throttle.RecordFailure(cAlice, cLocal, start);
    throttle.RecordFailure(cAlice, cLocal, start.addSecs(10));
    EXPECT_FALSE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(10)));

    // The first failure has left the window: still two.
    throttle.RecordFailure(cAlice, cLocal, start.addSecs(61));
    EXPECT_FALSE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(61)));

    // At 62 s the window holds the failures of 10, 61 and 62 s, which makes three. The lockout of
    // 30 s then runs to 92 s, so 91 is still blocked and 92 is not.
    throttle.RecordFailure(cAlice, cLocal, start.addSecs(62));
    EXPECT_TRUE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(62)));
    EXPECT_TRUE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(91)));
    // Names are told apart by case, so this is another pair.
    EXPECT_FALSE(throttle.IsBlocked(QStringLiteral("Alice"), cLocal, start.addSecs(62)));
    EXPECT_FALSE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(92)));

    // After the lockout the count starts again.
    throttle.RecordFailure(cAlice, cLocal, start.addSecs(93));
    // The failures of 61 and 62 s are less than 60 s old here; if they still counted, this one
    // would be the third and block again.
    EXPECT_FALSE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(93)));
}

TEST(LoginThrottle, SuccessClearsTheFailures)
{
    TLoginThrottle throttle(2, 60, 30);
    const QDateTime start = QDateTime::currentDateTime();
    throttle.RecordFailure(cAlice, cLocal, start);
    throttle.RecordSuccess(cAlice, cLocal);
    // The limit is two, so this would block if the failure before the success still counted.
    throttle.RecordFailure(cAlice, cLocal, start.addSecs(1));
    EXPECT_FALSE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(1)));
    throttle.RecordFailure(cAlice, cLocal, start.addSecs(2));
    EXPECT_TRUE(throttle.IsBlocked(cAlice, cLocal, start.addSecs(2)));
}

TEST(LoginThrottle, FailuresFromElsewhereDoNotBlockTheNameHere)
{
    TLoginThrottle throttle(2, 60, 30);
    const QDateTime now = QDateTime::currentDateTime();
    throttle.RecordFailure(cAlice, cRemote, now);
    throttle.RecordFailure(cAlice, cRemote, now);
    EXPECT_TRUE(throttle.IsBlocked(cAlice, cRemote, now));
    EXPECT_FALSE(throttle.IsBlocked(cAlice, cLocal, now));

    // Nor does a success here clear them there.
    throttle.RecordSuccess(cAlice, cLocal);
    EXPECT_TRUE(throttle.IsBlocked(cAlice, cRemote, now));
}

TEST(LoginThrottle, TheTableStaysBoundedAndForgetsWhatNoLongerCounts)
{
    TLoginThrottle throttle(3, 60, 30, 100);
    const QDateTime start = QDateTime::currentDateTime();
    // A blocked pair first; then a flood of names tried once each.
    for (int i = 0; i < 3; ++i)
        throttle.RecordFailure(cAlice, cRemote, start);
    for (int i = 0; i < 1000; ++i)
        throttle.RecordFailure(QStringLiteral("user%1").arg(i), cRemote, start.addMSecs(i));
    EXPECT_EQ(throttle.EntryCount(), 100);

    // The latest failures count on in full.
    const QString recent = QStringLiteral("user999");
    // This name failed once in the flood, at 999 ms, so two more reach the limit only if its entry
    // was kept when the table was trimmed.
    throttle.RecordFailure(recent, cRemote, start.addSecs(2));
    throttle.RecordFailure(recent, cRemote, start.addSecs(2));
    EXPECT_TRUE(throttle.IsBlocked(recent, cRemote, start.addSecs(2)));

    // A minute after the last failure nothing is left.
    throttle.RecordFailure(QStringLiteral("late"), cLocal, start.addSecs(200));
    EXPECT_EQ(throttle.EntryCount(), 1);
}

} // namespace
