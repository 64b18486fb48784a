/*
 * Pins the text conversions to exact results: numbers, string lists, character encodings, URL and
 * Base64 forms, hashes, natural ordering and argument splitting. Many tests walk a local table of
 * rows and name the current row with SCOPED_TRACE, so a failure shows which input caused it. Tests
 * that depend on the user's locale install one through TScopedLocale for the length of a loop
 * pass. Bytes builds expected byte strings, and Sign reduces comparison results to their
 * direction.
 */
#include "Foundation/TextTools.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Support/ScopedLocale.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Sets the user's locale for one test and puts the previous one back.
QByteArray Bytes(std::initializer_list<unsigned char> iCodes)
{
    // Appending code by code keeps zero bytes, at which a QByteArray made from a plain C string
    // would end.
    QByteArray bytes;
    for (const unsigned char code : iCodes)
        bytes.append(static_cast<char>(code));
    return bytes;
}

// Gives -1, 0 or 1, for example 0 - 1 = -1 for -7, so tests rely on the direction of a comparison
// and not on its size.
int Sign(int iValue)
{
    return (iValue > 0) - (iValue < 0);
}

TEST(TextToolsTest, BooleanTexts)
{
    struct TRow { QString Text; bool Default; bool Expected; };
    // Only the known words and digits decide, in either case; other text returns the default. That
    // is why "yes" and "01" appear with both defaults. " true" shows that blanks are not trimmed.
    const TRow rows[] = {
        {"TRUE", false, true},   {"On", false, true},    {"1", false, true},
        {"false", true, false},  {"OFF", true, false},   {"0", true, false},
        {"yes", false, false},   {"yes", true, true},    {"01", false, false},
        {"01", true, true},      {"", true, true},       {" true", false, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        EXPECT_EQ(StrToBoolDef(row.Text, row.Default), row.Expected);
    }
    EXPECT_EQ(BoolToOnOff(true), "on");
    EXPECT_EQ(BoolToOnOff(false), "off");
    EXPECT_EQ(BoolToTrueFalse(true), "true");
    EXPECT_EQ(BoolToTrueFalse(false), "false");
    // A value without its lowest bit set must still count as true, so testing that bit alone would
    // fail here.
    EXPECT_TRUE(BoolOf(0x80));
    EXPECT_FALSE(BoolOf(0));
}

TEST(TextToolsTest, FloatsAcceptEitherDecimalSeparatorUnderAnyLocale)
{
    // German writes a decimal comma and English a decimal point, so each text is once in the
    // locale's own form and once in the foreign one.
    for (const QLocale::Language language : {QLocale::German, QLocale::English}) {
        const TScopedLocale locale{QLocale(language)};
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        for (const QString& text : {QStringLiteral("1,5"), QStringLiteral("1.5")}) {
            double value = 0;
            EXPECT_TRUE(TryStrToFloatAnySep(text, value));
            EXPECT_EQ(value, 1.5);
            float single = 0;
            EXPECT_TRUE(TryStrToFloatAnySep(text, single));
            EXPECT_EQ(single, 1.5f);
            EXPECT_EQ(StrToFloatAnySep(text), 1.5);
            EXPECT_EQ(StrToFloatAnySep<float>(text), 1.5f);
        }
        // Mixed separators, grouping blanks, trailing letters and the names of non-finite values
        // are refused as a whole; no leading part such as the 1.5 of "1.5x" is accepted.
        for (const QString& text : {QStringLiteral("1.000,5"), QStringLiteral("1 000"), QStringLiteral(""),
                                    QStringLiteral("abc"), QStringLiteral("1.5x"), QStringLiteral("inf"),
                                    QStringLiteral("nan")}) {
            SCOPED_TRACE(text.toStdString());
            // A value no text here could produce: finding 7 afterwards proves that a failed
            // conversion leaves the output alone.
            double value = 7;
            EXPECT_FALSE(TryStrToFloatAnySep(text, value));
            EXPECT_EQ(value, 7);
            EXPECT_EQ(StrToFloatAnySepDef(text, -1.0), -1.0);
            EXPECT_EQ(StrToFloatAnySepDef(text, -1.0f), -1.0f);
        }
        EXPECT_EQ(StrToFloatAnySepDef(QStringLiteral("-2,25"), 0.0), -2.25);
        // Either separator is a decimal separator, never a group separator.
        EXPECT_EQ(StrToFloatAnySepDef(QStringLiteral("1,000"), 0.0), 1.0);
    }
}

// Plain decimals are read without the locale's parser: to the same double.
TEST(TextToolsTest, PlainDecimalsReadAsTheLocaleReadsThem)
{
    // These are the hard cases for a reader that collects digits in an integer: 9007199254740993
    // is 2^53 + 1, the first whole number a double cannot hold, and the 30-digit text overflows 64
    // bits. "180.000" could be mistaken for a grouped number under German.
    QStringList texts{QStringLiteral("0.1"), QStringLiteral("180.000"), QStringLiteral("9007199254740993"),
                      QStringLiteral("2.2250738585072014"), QStringLiteral("123456789012345678901234567890.5"),
                      QStringLiteral("0.30000000000000004"), QStringLiteral("00012.50")};
    // A fixed seed gives the same 500 texts on each run, so a failure can be repeated. The
    // multiplication below wraps modulo 2^64, which is well defined for unsigned values.
    quint64 seed = 12345;
    for (int index = 0; index < 500; ++index) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 24 bits form the whole part and another 24 bits the fraction, padded to at least
        // seven digits: 42 becomes "0000042", which tests zeros directly after the point.
        texts.append(QStringLiteral("%1.%2").arg(seed >> 40).arg((seed >> 8) & 0xFFFFFF, 7, 10, QLatin1Char('0')));
    }
    for (const QLocale::Language language : {QLocale::German, QLocale::English}) {
        const TScopedLocale locale{QLocale(language)};
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            double value = 0;
            ASSERT_TRUE(TryStrToFloatAnySep(text, value));
            // Compared exactly, without tolerance: a result off by the last bit counts as a
            // failure.
            EXPECT_EQ(value, QLocale::c().toDouble(text));
            QString comma = text;
            // The same digits with a comma must give the identical double, so the expected value
            // still comes from the text with the point.
            ASSERT_TRUE(TryStrToFloatAnySep(comma.replace(u'.', u','), value));
            EXPECT_EQ(value, QLocale::c().toDouble(text));
        }
    }
}

TEST(TextToolsTest, FloatOutOfSingleRangeFailsOnlyForSingle)
{
    // 1e40 fits a double but exceeds the largest float, about 3.4e38. The float version must
    // report this as a failure instead of delivering infinity.
    double value = 0;
    EXPECT_TRUE(TryStrToFloatAnySep(QStringLiteral("1e40"), value));
    float single = 0;
    EXPECT_FALSE(TryStrToFloatAnySep(QStringLiteral("1e40"), single));
}

TEST(TextToolsTest, StrToFloatAnySepRaisesWithTheText)
{
    try {
        StrToFloatAnySep(QStringLiteral("1.000,5"));
        FAIL() << "no exception";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "Invalid floating point value: 1.000,5");
    }
    EXPECT_THROW(StrToFloatAnySep<float>(QStringLiteral("x")), EConvertError);
}

TEST(TextToolsTest, FloatToStrDotIgnoresTheLocale)
{
    for (const QLocale::Language language : {QLocale::German, QLocale::English, QLocale::French}) {
        const TScopedLocale locale{QLocale(language)};
        // 1234567.25 and 2.5 are exact in binary and therefore true ties. They go up to .3 and 3,
        // where rounding half to even would give .2 and 2. No group separators appear in the long
        // number.
        EXPECT_EQ(FloatToStrDot(2, 3.14159), "3.14");
        EXPECT_EQ(FloatToStrDot(1, 1234567.25), "1234567.3");
        EXPECT_EQ(FloatToStrDot(0, 2.5), "3");
        EXPECT_EQ(FloatToStr3Dot(-0.5), "-0.500");
    }
}

TEST(TextToolsTest, KeepIfSameRounded)
{
    struct TRow { const char* Name; double Edited; double Stored; int Digits; double Expected; };
    // The stored value is returned when rounding it gives the edited one, otherwise the edit wins.
    // 1.234 at two digits is 1.23, so an edit of 1.23 keeps 1.234, while 1.24 replaces it.
    // Negative digits round left of the point: 1234 at -2 is 1200. The tie 0.125 counts as 0.13,
    // matching the way FloatToStrDot shows it.
    const TRow rows[] = {
        {"same at 2 places", 1.23, 1.234, 2, 1.234},
        {"changed", 1.24, 1.234, 2, 1.24},
        {"hundreds", 1200, 1234, -2, 1234},
        {"hundreds changed", 1300, 1234, -2, 1300},
        {"tie shown rounded up", 0.13, 0.125, 2, 0.125},
        {"digits clamped", 1.0, 1.0 + 1e-30, 99, 1.0 + 1e-30},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(KeepIfSameRounded(row.Edited, row.Stored, row.Digits), row.Expected);
    }
    // The intended round trip: shown with FloatToStrDot, read back unchanged.
    const double stored = 2.0 / 3.0;
    // 2/3 is shown as "0.667" and read back as 0.667. Since the stored value also rounds to that,
    // full precision survives an edit that changed nothing.
    EXPECT_EQ(KeepIfSameRounded(StrToFloatAnySep(FloatToStrDot(3, stored)), stored, 3), stored);
}

TEST(TextToolsTest, IntegerTexts)
{
    struct TRow { int Width; qint64 Value; QString Expected; };
    // The width counts the minus sign, so -7 at width 3 is "-07", and it never cuts digits off. A
    // negative width pads nothing. The smallest qint64 is included because it has no positive
    // counterpart, so code that negates first would overflow.
    const TRow rows[] = {
        {3, 7, "007"},
        {3, 1234, "1234"},
        {3, -7, "-07"},
        {0, 0, "0"},
        {-5, 42, "42"},
        {1, std::numeric_limits<qint64>::min(), "-9223372036854775808"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Expected.toStdString());
        EXPECT_EQ(IntToStrZeroPad(row.Width, row.Value), row.Expected);
    }
    // The second argument names the value shown as empty text. 5000000000 does not fit 32 bits and
    // would expose a narrowing on the way.
    EXPECT_EQ(IntToStrOrEmpty(-1, -1), "");
    EXPECT_EQ(IntToStrOrEmpty(5000000000, -1), "5000000000");
}

TEST(TextToolsTest, JoinStringList)
{
    EXPECT_EQ(JoinStringList({"a", "b"}, u','), "a,b");
    // With a quote character each entry is wrapped and quotes inside it are doubled. This also
    // keeps a list with one empty entry, '', distinct from an empty list; without quotes both join
    // to nothing.
    EXPECT_EQ(JoinStringList({"a", "b\"c"}, u';', u'"'), "\"a\";\"b\"\"c\"");
    EXPECT_EQ(JoinStringList({""}, u',', u'\''), "''");
    EXPECT_EQ(JoinStringList({""}, u','), "");
    EXPECT_EQ(JoinStringList(QStringList(), u',', u'"'), "");
    // The interface overload has to follow the same quoting rules as the QStringList one.
    EXPECT_EQ(JoinStringList(*MakeRef<TStringsAdapter>(QStringList{"a", "b\"c"}), u';', u'"'), "\"a\";\"b\"\"c\"");
    EXPECT_EQ(JoinStringList(*MakeRef<TStringsAdapter>(QStringList{""}), u',', u'\''), "''");
}

TEST(TextToolsTest, StringListCopiesReplaceLinesAndKeepData)
{
    // The "stale" line, here and in target below, shows that copying replaces the old content
    // instead of appending to it.
    const TRef<IStrings> shared = MakeRef<TStringsAdapter>(QStringList{"stale"});
    TStringList plain;
    plain.AddObject("a", 7);
    plain.AddObject("b=2", -1);
    StringsToIStrings(plain, shared.Get());
    EXPECT_EQ(shared->ToStringArray(), (QStringList{"a", "b=2"}));
    EXPECT_EQ(shared->GetData(0), 7);
    EXPECT_EQ(shared->GetData(1), -1);

    shared->AddObject("c", 3);
    TStringList target;
    target.Add("stale");
    IStringsToStrings(shared.Get(), target);
    // GetText ends each line with CR LF, the last one included.
    EXPECT_EQ(target.GetText(), "a\r\nb=2\r\nc\r\n");
    EXPECT_EQ(target.GetData(2), 3);
}

TEST(TextToolsTest, AnsiIsWindows1252)
{
    // The euro sign and the Y with diaeresis sit at 0x80 and 0x9F, in the range where Windows-1252
    // differs from Latin-1, so a Latin-1 conversion would fail here.
    EXPECT_EQ(StringToAnsiBytes(QStringLiteral("A\u20AC\u00E4\u0178")), Bytes({'A', 0x80, 0xE4, 0x9F}));
    // Missing characters give one "?" each, also outside the BMP.
    EXPECT_EQ(StringToAnsiBytes(QStringLiteral("\u0100") + QString::fromUcs4(U"\U0001F600") + "x"), "??x");

    // All 256 byte values must survive the trip to text and back. 0x81 has no character in
    // Windows-1252, so it becomes the control character with the same number; a replacement
    // character would lose the byte.
    QByteArray every;
    for (int code = 0; code < 256; ++code)
        every.append(static_cast<char>(code));
    const QString text = AnsiBytesToString(every);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x81], QChar(0x81));
    EXPECT_EQ(text[0xE9], QChar(0xE9));
    EXPECT_EQ(StringToAnsiBytes(text), every);
}

TEST(TextToolsTest, PercentEncoding)
{
    struct TRow { const char* Name; QByteArray Input; QByteArray Expected; };
    // The rows sit on the borders of the kept range: '~' (0x7E) stays while DEL (0x7F) and the
    // bytes above it are escaped. Hex digits are upper case, and a space becomes %20, not a plus.
    const TRow rows[] = {
        {"tilde and brace, the last bytes kept", "}~", "}~"},
        {"DEL", Bytes({0x7F}), "%7F"},
        {"byte 128, a UTF-8 continuation byte", Bytes({0xC3, 0x80}), "%C3%80"},
        {"byte 129", Bytes({0x81}), "%81"},
        {"space and plus", "a b+c", "a%20b%2Bc"},
        {"reserved set", "#%&*/<>[]", "%23%25%26%2A%2F%3C%3E%5B%5D"},
        {"control bytes", Bytes({0x00, 0x1F}), "%00%1F"},
        {"others kept", "a=b?c:d@e!", "a=b?c:d@e!"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(PercentEncodeBytes(row.Input), row.Expected);
    }
    // The same letter gives two escapes as UTF-8 (C3 A4) and one as Windows-1252 (E4), so the
    // receiver must expect the matching encoding.
    EXPECT_EQ(PercentEncodeUTF8(QStringLiteral("\u00E4 b")), "%C3%A4%20b");
    EXPECT_EQ(PercentEncodeUTF8(QStringLiteral("\u00C0")), "%C3%80");
    EXPECT_EQ(PercentEncodeAnsi(QStringLiteral("\u00E4 b")), "%E4%20b");
}

TEST(TextToolsTest, URLEncodeForm)
{
    // Form encoding writes a space as '+', so a literal plus has to become %2B or it would read
    // back as a space.
    EXPECT_EQ(URLEncodeForm(QStringLiteral("a b&c")), "a+b%26c");
    EXPECT_EQ(URLEncodeForm(QStringLiteral("\u00E4")), "%C3%A4");
    EXPECT_EQ(URLEncodeForm(QStringLiteral("09AZaz!'()*-._~")), "09AZaz!'()*-._~");
    EXPECT_EQ(URLEncodeForm(QStringLiteral("/+=%")), "%2F%2B%3D%25");
    EXPECT_TRUE(IsUnreservedURLChar('~'));
    EXPECT_FALSE(IsUnreservedURLChar('/'));
    // Where char is signed this value is negative, so a range check or table lookup must not take
    // it for a small code.
    EXPECT_FALSE(IsUnreservedURLChar('\x80'));
}

TEST(TextToolsTest, UnicodeToEBULatin)
{
    struct TRow { const char* Name; char16_t Character; unsigned char Code; };
    // Some ASCII codes mean other characters in the target set: 0x24 is the currency sign, so '$'
    // moves to 0xAB. 0x5E, 0x60 and 0x7E hold the bar, the double line and the macron, so '^', '`'
    // and '~' cannot pass through and become '_', as do characters without a code.
    const TRow rows[] = {
        {"dollar", u'$', 0xAB},          {"tilde", u'~', '_'},
        {"circumflex", u'^', '_'},       {"grave", u'`', '_'},
        {"e acute", u'\u00E9', 0x82},    {"tab", u'\t', '\t'},
        {"letter", u'A', 'A'},           {"currency sign", u'\u00A4', 0x24},
        {"horizontal bar", u'\u2015', 0x5E}, {"double vertical", u'\u2551', 0x60},
        {"macron", u'\u00AF', 0x7E},     {"euro", u'\u20AC', 0xA9},
        {"n tilde", u'\u00F1', 0x9A},    {"sharp s", u'\u00DF', 0x8D},
        {"S caron", u'\u0160', 0xCC},    {"y circumflex", u'\u0177', 0xE4},
        {"t stroke", u'\u0167', 0xFE},   {"DEL", u'\u007F', '_'},
        {"y diaeresis", u'\u00FF', '_'}, {"CJK", u'\u4E2D', '_'},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(UnicodeToEBULatin(QString(QChar(row.Character))), QByteArray(1, static_cast<char>(row.Code)));
    }
    EXPECT_EQ(UnicodeToEBULatin(QStringLiteral("Caf\u00E9 $5")), Bytes({'C', 'a', 'f', 0x82, ' ', 0xAB, '5'}));
}

TEST(TextToolsTest, HexTexts)
{
    // One byte per character in Windows-1252: the euro sign is 80, where UTF-8 would give E2 82
    // AC.
    EXPECT_EQ(StringToHexBytes(QStringLiteral("K\u00E9\u20AC")), "4B E9 80");
    EXPECT_EQ(StringToHexBytes(QString()), "");
    EXPECT_EQ(BytesToHexSpaced(Bytes({0x00, 0xAB, 0xFF})), "00 AB FF");
    // Always 16 digits, with negative numbers in two's complement.
    EXPECT_EQ(Int64ToHex16(255), "00000000000000FF");
    EXPECT_EQ(Int64ToHex16(-1), "FFFFFFFFFFFFFFFF");
}

TEST(TextToolsTest, Base64Bytes)
{
    // The leading zero byte catches code that treats the data as a C string. Three bytes fill the
    // group AP9h, and the fourth needs gA with two padding characters.
    const QByteArray bytes = Bytes({0x00, 0xFF, 'a', 0x80});
    EXPECT_EQ(EncodeBase64Bytes(bytes), "AP9hgA==");
    EXPECT_EQ(DecodeBase64Bytes(QStringLiteral("AP9hgA==")), bytes);

    // Decoding is strict: missing padding, a foreign character, a trailing line break and data
    // after the padding each fail instead of being skipped.
    for (const QString& text : {QStringLiteral("QQ"), QStringLiteral("Q"), QStringLiteral("ab$="),
                                QStringLiteral("QQ==\n"), QStringLiteral("QQ==QQ=="), QStringLiteral("\u00E4\u00E4\u00E4\u00E4")}) {
        SCOPED_TRACE(text.toStdString());
        // Old content shows that a failed decode clears the output, unlike the float conversions,
        // which leave it untouched.
        QByteArray decoded = "stale";
        EXPECT_FALSE(TryDecodeBase64Bytes(text, decoded));
        EXPECT_TRUE(decoded.isEmpty());
        EXPECT_TRUE(DecodeBase64Bytes(text).isEmpty());
    }
    QByteArray decoded = "stale";
    EXPECT_TRUE(TryDecodeBase64Bytes(QString(), decoded));
    EXPECT_TRUE(decoded.isEmpty());
}

TEST(TextToolsTest, Base64Prefixed)
{
    const QString password = QStringLiteral("p\u00E4ss w\u00F6rd");
    const QString stored = EncodeBase64Prefixed(password);
    EXPECT_TRUE(stored.startsWith("base64:"));
    EXPECT_EQ(DecodeBase64Prefixed(stored), password);
    EXPECT_EQ(EncodeBase64Prefixed(QString()), "base64:");
    EXPECT_EQ(DecodeBase64Prefixed(QStringLiteral("base64:")), "");

    // Plain values written by hand pass through; the marker is case-sensitive.
    EXPECT_EQ(DecodeBase64Prefixed(QStringLiteral("secret")), "secret");
    // A marker in the wrong case makes the text a plain value, returned unchanged and not decoded.
    EXPECT_EQ(DecodeBase64Prefixed(QStringLiteral("BASE64:c2VjcmV0")), "BASE64:c2VjcmV0");
    EXPECT_EQ(DecodeBase64Prefixed(QStringLiteral("base64:c2VjcmV0")), "secret");

    try {
        // Once the marker is present, a bad payload raises; it does not fall back to passing the
        // text through.
        DecodeBase64Prefixed(QStringLiteral("base64:not-base64!"));
        FAIL() << "no exception";
    } catch (const EConvertError& error) {
        EXPECT_FALSE(error.Message().contains("not-base64!")) << "the secret must not be in the message";
    }
}

TEST(TextToolsTest, HashesAndGUIDs)
{
    EXPECT_EQ(MD5HexUTF8(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5HexUTF8(QStringLiteral("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5HexUTF8(QStringLiteral("\u00E4")), "8419b71c87a225a2c70b50486fbee545");

    const QString guid = CreateGUIDString();
    const QRegularExpression registryForm(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(registryForm.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_NE(CreateGUIDString(), guid);
    // GUIDs are compared by value, so the lower-case spelling parses to the same one.
    EXPECT_TRUE(SameGUID(QUuid(guid), QUuid(guid.toLower())));
    EXPECT_FALSE(SameGUID(QUuid(guid), QUuid(CreateGUIDString())));

    // The cheap IDs have the same form and are random GUIDs too, also those
    // of another thread (each has its own generator).
    QString otherThread;
    // Joining at once guarantees that otherThread is filled before it is read.
    std::thread([&] { otherThread = CreateUniqueIDString(); }).join();
    const QString id = CreateUniqueIDString();
    for (const QString& made : {id, otherThread}) {
        EXPECT_TRUE(registryForm.match(made).hasMatch()) << made.toStdString();
        EXPECT_EQ(QUuid(made).version(), QUuid::Random) << made.toStdString();
        EXPECT_EQ(QUuid(made).variant(), QUuid::DCE) << made.toStdString();
    }
    EXPECT_NE(id, otherThread);
    EXPECT_NE(CreateUniqueIDString(), id);
}

TEST(TextToolsTest, CompareTextNatural)
{
    struct TRow { QString A; QString B; int Expected; };
    // Digit runs compare by value and letters without case. In "a12b" against "a123" the numbers
    // 12 and 123 decide, although 'b' sorts after '3'. Leading zeros do not count, so "a007b" and
    // "a7c" tie on 7 and then b comes before c. The long rows exceed 64 bits, so the numbers
    // cannot simply be converted to integers.
    const TRow rows[] = {
        {"a2", "a10", -1},
        {"file9.txt", "file10.txt", -1},
        {"A10", "a10", 0},
        {"Zeta", "alpha", 1},
        {"a007", "a7", 0},
        {"a007b", "a7c", -1},
        {"x123456789012345678901234567890", "x123456789012345678901234567891", -1},
        {"x99999999999999999999999999", "x100000000000000000000000000", -1},
        {"a", "a1", -1},
        {"1", "a", -1},
        {"a b", "a1", -1},
        {"", "", 0},
        {"", "0", -1},
        {"abc", "abd", -1},
        {"\u00C4rger", "\u00E4rger", 0},
        // A shared beginning that ends inside a number still compares the numbers whole.
        {"Folder12\\Track 9", "Folder12\\Track 10", -1},
        {"a12b", "a123", -1},
        {"a19", "a123", -1},
        {"ab12", "ab012", 0},
        {"x0010y", "x010z", -1},
        {"Track 1000", "Track 100", 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE((row.A + " / " + row.B).toStdString());
        EXPECT_EQ(Sign(CompareTextNatural(row.A, row.B)), row.Expected);
        // Swapping the arguments must flip the sign; std::sort below needs a consistent order.
        EXPECT_EQ(Sign(CompareTextNatural(row.B, row.A)), -row.Expected);
    }

    // "track 9" comes before "track 09b" because the numbers tie and the shorter text then ends
    // first. No two names compare equal, so the unstable sort has just one valid result.
    std::vector<QString> names = {"Track 10", "track 9", "Track 1", "track 09b", "Track 100", "Intro"};
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return CompareTextNatural(a, b) < 0; });
    const std::vector<QString> expected = {"Intro", "Track 1", "track 9", "track 09b", "Track 10", "Track 100"};
    EXPECT_EQ(names, expected);
}

TEST(TextToolsTest, SplitQuotedArgs)
{
    struct TRow { const char* Name; QString Text; QStringList Expected; };
    // Quotes group and disappear only when they enclose the whole argument. In x="1 2" they keep
    // the blank inside one argument but stay in the text, and an unclosed quote takes the rest of
    // the line, quote included. Arguments that end up empty are dropped, so callers cannot pass an
    // empty one.
    const TRow rows[] = {
        {"quoted part with a space", "play \"My Song.mp3\" now", {"play", "My Song.mp3", "now"}},
        {"double spaces", "a  b   c", {"a", "b", "c"}},
        {"blank text", "   ", {}},
        {"empty quotes dropped", "a \"\" b", {"a", "b"}},
        {"inner quotes kept", "x=\"1 2\"", {"x=\"1 2\""}},
        {"open quote runs to the end", "a \"b c", {"a", "\"b c"}},
        {"quoted part trimmed", "\" padded \"", {"padded"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(SplitQuotedArgs(row.Text), row.Expected);
    }
}

} // namespace
