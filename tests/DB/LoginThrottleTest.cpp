#include "DB/LoginThrottle.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginThrottle, BlocksANameAfterTooManyFailuresWithinTheWindow)
{
    TLoginThrottle throttle(3, 60, 30);
    const QDateTime start = QDateTime::currentDateTime();
    throttle.RecordFailure(QStringLiteral("alice"), start);
    throttle.RecordFailure(QStringLiteral("alice"), start.addSecs(10));
    EXPECT_FALSE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(10)));

    // The first failure has left the window: still two.
    throttle.RecordFailure(QStringLiteral("alice"), start.addSecs(61));
    EXPECT_FALSE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(61)));

    throttle.RecordFailure(QStringLiteral("alice"), start.addSecs(62));
    EXPECT_TRUE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(62)));
    EXPECT_TRUE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(91)));
    EXPECT_FALSE(throttle.IsBlocked(QStringLiteral("Alice"), start.addSecs(62)));
    EXPECT_FALSE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(92)));

    // After the lockout the count starts again.
    throttle.RecordFailure(QStringLiteral("alice"), start.addSecs(93));
    EXPECT_FALSE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(93)));
}

TEST(LoginThrottle, SuccessClearsTheFailures)
{
    TLoginThrottle throttle(2, 60, 30);
    const QDateTime start = QDateTime::currentDateTime();
    throttle.RecordFailure(QStringLiteral("alice"), start);
    throttle.RecordSuccess(QStringLiteral("alice"));
    throttle.RecordFailure(QStringLiteral("alice"), start.addSecs(1));
    EXPECT_FALSE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(1)));
    throttle.RecordFailure(QStringLiteral("alice"), start.addSecs(2));
    EXPECT_TRUE(throttle.IsBlocked(QStringLiteral("alice"), start.addSecs(2)));
}

} // namespace
