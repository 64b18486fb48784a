/*
 * Checks that stored attribute text is turned into the text a user reads, steered by the
 * attribute's kind and the locale in force. A test installs a locale through a scoped object, then
 * compares the formatter's result with text written for that locale. Input that cannot be read as
 * the given kind has to come back character for character.
 */
#include "Classes/Persistence/AttributeValueFormat.h"
#include "Support/ScopedLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TEST(AttributeValueFormatTest, DatesAndDateTimesInTheUsersLocale)
{
    // Short date "dd/MM/yyyy", long time "HH:mm:ss".
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct TRow
    {
        TAttributeKind Kind;
        QString Text;
        QString Shown;
    };
    // Rows with equal Text and Shown cover input that is passed through: February has no day 31, a
    // lone year is no date, and the date-time kind does not accept a bare date.
    const TRow rows[] = {
        {akDate, QStringLiteral("5.3.2024"), QStringLiteral("05/03/2024")},
        {akDate, QStringLiteral(" 05/03/2024 "), QStringLiteral("05/03/2024")},
        // Two-digit years lie within 50 years of today (these rows hold until 2049).
        {akDate, QStringLiteral("5/3/24"), QStringLiteral("05/03/2024")},
        {akDate, QStringLiteral("5/3/99"), QStringLiteral("05/03/1999")},
        {akDate, QStringLiteral("31/02/2024"), QStringLiteral("31/02/2024")},
        {akDate, QStringLiteral("2024"), QStringLiteral("2024")},
        {akDate, QStringLiteral("soon"), QStringLiteral("soon")},
        {akDateTime, QStringLiteral("2024-03-05T14:07:09"), QStringLiteral("05/03/2024 14:07:09")},
        {akDateTime, QStringLiteral("1899-12-30T00:00:00"), QStringLiteral("1899-12-30T00:00:00")},
        {akDateTime, QStringLiteral("05/03/2024"), QStringLiteral("05/03/2024")},
        {akSingleLine, QStringLiteral("2024-03-05T14:07:09"), QStringLiteral("2024-03-05T14:07:09")},
        {akNumber, QStringLiteral("5.3.2024"), QStringLiteral("5.3.2024")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        EXPECT_EQ(FormatAttributeValue(row.Kind, row.Text), row.Shown);
    }
}

TEST(AttributeValueFormatTest, FieldOrderFollowsTheLocale)
{
    // Short date "M/d/yy": month first.
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatAttributeValue(akDate, QStringLiteral("3/5/2024")), QStringLiteral("3/5/24"));
    // 13 cannot be a month, so the text stays as typed; the day and month are not swapped to make
    // it fit.
    EXPECT_EQ(FormatAttributeValue(akDate, QStringLiteral("13/5/2024")), QStringLiteral("13/5/2024"));
}

} // namespace
