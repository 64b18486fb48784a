/*
 * Checks the season types, the backend exceptions and the login data as plain values, without a
 * database. Periods are tested first for the days they contain and then for their JSON form, where
 * a date of value 0 and an empty string stand for each other. The tests share just the Day helper
 * and can run in any order.
 */
#include "DB/DBTypes.h"

#include "DB/DBExceptions.h"
#include "Foundation/Exceptions.h"
#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

TDateTime Day(int iYear, int iMonth, int iDay)
{
    return TDateTime::FromDate(QDate(iYear, iMonth, iDay));
}

TEST(DBTypesTest, SeasonPeriodsContainTheirDays)
{
    // In a yearly period the years are ignored. The end in February lies before the start in
    // November, so it wraps: 15 January 2031 is inside, 1 March is not.
    const TDBSeasonPeriod winter{Day(2023, 11, 1), Day(2024, 2, 28), true};
    const TDBSeasonPeriod spring{Day(2020, 3, 1), Day(2020, 5, 31), true};
    const TDBSeasonPeriod may2024{Day(2024, 5, 1), Day(2024, 5, 31), false};
    struct Row
    {
        const char* Name;
        // A reference to one of the periods above, which therefore have to outlive the table.
        const TDBSeasonPeriod& Period;
        TDateTime Date;
        bool Contained;
    } rows[] = {
        {"wrapping, January", winter, Day(2031, 1, 15), true},
        {"wrapping, December", winter, Day(2019, 12, 20), true},
        {"wrapping, March", winter, Day(2024, 3, 1), false},
        {"yearly, last day", spring, Day(2027, 5, 31), true},
        {"yearly, day after", spring, Day(2027, 6, 1), false},
        {"yearly, first day", spring, Day(2001, 3, 1), true},
        {"dated, first day", may2024, Day(2024, 5, 1), true},
        {"dated, last day", may2024, Day(2024, 5, 31), true},
        {"dated, a year on", may2024, Day(2025, 5, 15), false},
    };
    for (const Row& row : rows) {
        // Adds the row's name to a failure message, since all the rows share one check.
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Period.ContainsDate(row.Date), row.Contained);
    }

    TDBSeasonConfig season;
    EXPECT_FALSE(season.ContainsDate(Day(2024, 1, 1))) << "no periods, no days";
    // A season contains a day if at least one of its periods does: 1 January 2024 lies in winter
    // alone and 2 May 2024 in may2024 alone.
    season.Periods = {may2024, winter};
    EXPECT_TRUE(season.ContainsDate(Day(2024, 1, 1)));
    EXPECT_TRUE(season.ContainsDate(Day(2024, 5, 2)));
    EXPECT_FALSE(season.ContainsDate(Day(2024, 7, 1)));
}

TEST(DBTypesTest, SeasonConfigsRoundTripAndAnEmptyDateReadsAsZero)
{
    TDBSeasonConfig season;
    season.Name = QStringLiteral("Sommer \"24\"");
    // The quotes in the name test the escaping, and the second period has dates of value 0, which
    // are written as empty strings.
    season.Periods = {{Day(2024, 6, 1), Day(2024, 8, 31), false}, {TDateTime(), TDateTime(), true}};
    const TRef<IPersistentObject> stored = season.GetConfig();
    EXPECT_EQ(stored->AsJSon(false, false),
              QStringLiteral("{\"Name\":\"Sommer \\\"24\\\"\",\"Periods\":[{\"FirstDay\":\"2024-06-01\",\"LastDay\":"
                             "\"2024-08-31\",\"Yearly\":false},{\"FirstDay\":\"\",\"LastDay\":\"\",\"Yearly\":true}]}"));

    TDBSeasonConfig read;
    // Filled beforehand to show that SetConfig replaces the periods and does not append to them:
    // the size afterwards is 2, not 3.
    read.Periods = {{Day(2000, 1, 1), Day(2000, 1, 2), true}};
    read.SetConfig(*ParseJSONText(stored->AsJSon(false, false))->AsObject());
    ASSERT_EQ(read.Periods.size(), 2);
    EXPECT_EQ(read.Name, season.Name);
    EXPECT_EQ(read.Periods[0].FirstDay.Value(), Day(2024, 6, 1).Value());
    EXPECT_EQ(read.Periods[0].LastDay.Value(), Day(2024, 8, 31).Value());
    EXPECT_FALSE(read.Periods[0].Yearly);
    EXPECT_EQ(read.Periods[1].FirstDay.Value(), 0.0);
    EXPECT_TRUE(read.Periods[1].Yearly);

    // Missing names reset their fields, so nothing of the earlier configuration is left.
    read.SetConfig(*ParseJSONText(QStringLiteral("{}"))->AsObject());
    EXPECT_TRUE(read.Name.isEmpty());
    EXPECT_TRUE(read.Periods.isEmpty());

    TDBSeasonPeriod period;
    // An empty date is accepted, but text that is not a date throws and is not taken as 0.
    EXPECT_THROW(period.SetConfig(*ParseJSONText(QStringLiteral("{\"FirstDay\":\"1 May\"}"))->AsObject()),
                 EConvertError);
}

TEST(DBTypesTest, BackendExceptionsCarryCodeAndContent)
{
    // The arguments are code, content and message. With an empty content the message is returned
    // as the content too.
    const EDBBackendException forbidden(403, QString(), QStringLiteral("No right to edit folders"));
    EXPECT_EQ(forbidden.Code(), 403);
    EXPECT_EQ(forbidden.Content(), QStringLiteral("No right to edit folders"));
    EXPECT_EQ(forbidden.Message(), QStringLiteral("No right to edit folders"));

    const EDBBackendException conflict(409, QStringLiteral("{\"Version\":\"3\"}"), QStringLiteral("Conflict"));
    EXPECT_EQ(conflict.Content(), QStringLiteral("{\"Version\":\"3\"}"));
    EXPECT_EQ(conflict.Message(), QStringLiteral("Conflict"));

    // This type fixes the code and the message, and its single argument becomes the content.
    const EDBBackendException404 missing(QStringLiteral("/items/17"));
    EXPECT_EQ(missing.Code(), 404);
    EXPECT_EQ(missing.Message(), QStringLiteral("Not found"));
    EXPECT_EQ(missing.Content(), QStringLiteral("/items/17"));
}

TEST(DBTypesTest, AuthDataHoldsOneWayOfLoggingIn)
{
    // Method tells which fields are meant. The fields of the other way stay empty, so a token
    // never comes along with a user name or password.
    const TDBAuthData credentials = TDBAuthData::NewCredentials(QStringLiteral("dj"), QStringLiteral("secret"));
    EXPECT_EQ(credentials.Method, amCredentials);
    EXPECT_EQ(credentials.User, QStringLiteral("dj"));
    EXPECT_EQ(credentials.Password, QStringLiteral("secret"));
    EXPECT_TRUE(credentials.Token.isEmpty());
    const TDBAuthData token = TDBAuthData::NewToken(QStringLiteral("abc"));
    EXPECT_EQ(token.Method, amToken);
    EXPECT_EQ(token.Token, QStringLiteral("abc"));
    EXPECT_TRUE(token.User.isEmpty() && token.Password.isEmpty());
}

} // namespace
