/*
 * Fixes the text form of messages for debugging, first for single variant values and then for a
 * whole message. A message is its type name, the sender in hexadecimal and then each data value,
 * separated by spaces.
 */
#include "Classes/Messaging/MessageDebugText.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

TEST(MessageDebugText, VariantsAsDebugText)
{
    struct TRow
    {
        const char* Name;
        QVariant Value;
        const char* Expected;
    };
    // Integers are shown in hexadecimal, padded to the width of their type: a short has two bytes
    // and so four digits, and -1 becomes FFFF in two's complement. Doubles keep up to 15
    // significant digits. A date-time loses its time. In text, the tab and the accented letter
    // become underscores, while the tilde and 0x7F stay. Types without a rule give a question
    // mark.
    const TRow rows[] = {
        {"short", QVariant::fromValue<short>(-1), "FFFF"},
        {"ushort", QVariant::fromValue<ushort>(0x1a), "001A"},
        {"int", QVariant(255), "000000FF"},
        {"negative int", QVariant(-2), "FFFFFFFE"},
        {"uint", QVariant(0xdeadbeefu), "DEADBEEF"},
        {"uchar", QVariant::fromValue<uchar>(0xab), "AB"},
        {"char", QVariant::fromValue<char>('A'), "41"},
        {"qlonglong", QVariant::fromValue<qlonglong>(-2), "FFFFFFFFFFFFFFFE"},
        {"qulonglong", QVariant::fromValue<qulonglong>(0x123456789ull), "0000000123456789"},
        {"double", QVariant(1.5), "1.5"},
        {"double with 15 digits", QVariant(1.0 / 3.0), "0.333333333333333"},
        {"float", QVariant(0.25f), "0.25"},
        {"date", QVariant(QDate(2024, 3, 5)), "05/03/2024"},
        {"date-time", QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59))), "31/12/1999"},
        {"true", QVariant(true), "T"},
        {"false", QVariant(false), "F"},
        {"text", QVariant(QStringLiteral("a\tb\u00e9~\x7f")), "a_b_~\x7f"},
        {"byte array", QVariant(QByteArray("x")), "?"},
        {"invalid", QVariant(), "?"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(VariantToDebugString(row.Value), QString::fromLatin1(row.Expected));
    }
}

// The sender 123456789 is 75BCD15 in hexadecimal, padded to 16 digits. The int 4 takes eight
// digits, and the line break turns into an underscore, which keeps the message on one line.
TEST(MessageDebugText, MessageAsKeySenderAndData)
{
    const TMessageRec message =
        TMessageRec::Create(123456789, MSG_CHANGE, {QVariant(4), QVariant(QStringLiteral("new\nline"))}, nullptr);
    EXPECT_EQ(MessageToString(message), QStringLiteral("MSG_CHANGE 00000000075BCD15 00000004 new_line"));
    // Without data the text ends after the sender, with no trailing space.
    EXPECT_EQ(MessageToString(TMessageRec()), QStringLiteral("MSG_NONE 0000000000000000"));
}
