/*
 * Checks a typed parameter value that keeps one payload field per type and a separate IsSet flag,
 * together with the definition and info records built around it. Tables of rows rely on the
 * value's converting constructors, so a plain 7, 2.5, true or "x" in a row already has its type.
 * Conversions are run through Assign and compared with Equals, which ignores IsSet; tests that
 * care about the flag check it on its own. The rest covers construction, type-checked access and
 * the JSON form.
 */
#include "Classes/Messaging/ParameterInfo.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Support/ScopedLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <type_traits>

namespace {

TParameterValue Trigger()
{
    return TParameterValue::Create(pvtTrigger);
}

// A trigger has no payload to assign, so the flag is set by hand. Equals does not tell the result
// from a plain Trigger().
TParameterValue SetTrigger()
{
    TParameterValue value = Trigger();
    value.IsSet = true;
    return value;
}

// Prints every payload field and not just the one in use, so a value written to the wrong field
// shows up in a failure. 17 significant digits are enough to tell any two doubles apart.
std::string Describe(const TParameterValue& iValue)
{
    return QStringLiteral("%1 int=%2 float=%3 bool=%4 string=\"%5\"")
        .arg(EnumName(iValue.ValueType))
        .arg(iValue.IntegerValue)
        .arg(iValue.FloatValue, 0, 'g', 17)
        .arg(iValue.BooleanValue)
        .arg(iValue.StringValue)
        .toStdString();
}

// Numbers must not follow the user's locale.
TEST(ParameterInfoTest, AssignConvertsIntoTheTargetType)
{
    // German writes a decimal comma. The rows therefore expect "12.5" to read as 12.5, "12,5" to
    // fail and give 0.0, and 2.5 to be written with a point.
    const TScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        const char* Name;
        TParameterValueType Target;
        TParameterValue Source;
        TParameterValue Expected;
    } cases[] = {
        {"int from int", pvtInteger, 7, 7},
        {"int from float truncates", pvtInteger, -2.7, -2},
        {"int from float truncates up", pvtInteger, 2.9, 2},
        {"int from true", pvtInteger, true, 1},
        {"int from false", pvtInteger, false, 0},
        {"int from string", pvtInteger, "-42", -42},
        {"int from lowest 32-bit string", pvtInteger, "-2147483648", std::numeric_limits<int>::min()},
        {"int from decimal string", pvtInteger, "12.5", 0},
        {"int from string beyond 32 bits", pvtInteger, "5000000000", 0},
        {"int from text", pvtInteger, "abc", 0},
        {"int from trigger", pvtInteger, Trigger(), 1},
        {"float from int", pvtFloat, 3, 3.0},
        {"float from float", pvtFloat, 0.1, 0.1},
        {"float from true", pvtFloat, true, 1.0},
        {"float from string", pvtFloat, "12.5", 12.5},
        {"float from comma string", pvtFloat, "12,5", 0.0},
        {"float from text", pvtFloat, "x", 0.0},
        {"float from trigger", pvtFloat, Trigger(), 1.0},
        {"bool from positive int", pvtBoolean, 2, true},
        {"bool from zero", pvtBoolean, 0, false},
        {"bool from negative int", pvtBoolean, -1, false},
        {"bool from small float", pvtBoolean, 0.5, true},
        {"bool from negative float", pvtBoolean, -0.5, false},
        {"bool from bool", pvtBoolean, true, true},
        {"bool from TRUE", pvtBoolean, "TRUE", true},
        {"bool from 1", pvtBoolean, "1", true},
        {"bool from blank true", pvtBoolean, " true", false},
        {"bool from yes", pvtBoolean, "yes", false},
        {"bool from trigger", pvtBoolean, Trigger(), true},
        {"string from negative int", pvtString, -15, "-15"},
        {"string from float", pvtString, 2.5, "2.5"},
        {"string from float, 15 digits", pvtString, 1.0 / 3.0, "0.333333333333333"},
        {"string from integral float", pvtString, 3.0, "3"},
        {"string from true", pvtString, true, "true"},
        {"string from false", pvtString, false, "false"},
        {"string from string", pvtString, "Abc", "Abc"},
        {"string from trigger", pvtString, Trigger(), "(Trigger)"},
        {"trigger from int", pvtTrigger, 5, SetTrigger()},
        {"trigger from string", pvtTrigger, "x", SetTrigger()},
    };
    // Unreadable text becomes 0 or false instead of raising an error, and integer text beyond 32
    // bits also gives 0. A number counts as true only above zero, tested without truncation: 0.5
    // is true, -1 is false. Text is true for "1" or "true" in either case, but not with a leading
    // blank.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        // A new target for each row, so no payload carries over from the row before.
        TParameterValue target = TParameterValue::Create(row.Target);
        target.Assign(row.Source);
        EXPECT_EQ(target.ValueType, row.Target);
        EXPECT_TRUE(target.IsSet);
        EXPECT_TRUE(target.Equals(row.Expected)) << Describe(target) << " expected " << Describe(row.Expected);
    }
}

TEST(ParameterInfoTest, HugeFloatsSaturateInsteadOfOverflowing)
{
    TParameterValue target = TParameterValue::NewInteger();
    target.Assign(1e300);
    // The integer payload has 64 bits, so 1e300 stops at its upper limit. This differs from text,
    // where "5000000000" already gives 0.
    EXPECT_EQ(target.IntegerValue, std::numeric_limits<qint64>::max());
    target.Assign(-1e300);
    EXPECT_EQ(target.IntegerValue, std::numeric_limits<qint64>::min());
    // NaN compares false with both limits, so clamping alone would not catch it; it has to come
    // out as 0.
    target.Assign(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(target.IntegerValue, 0);
}

TEST(ParameterInfoTest, AnUnsetSourceConvertsItsEmptyPayload)
{
    TParameterValue target = TParameterValue::NewString();
    // The source was never set, yet its default payload false is converted to "false" and the
    // target counts as set afterwards. IsSet is not passed on.
    target.Assign(TParameterValue::NewBoolean());
    EXPECT_TRUE(target.IsSet);
    EXPECT_EQ(target.StringValue, QStringLiteral("false"));
    EXPECT_EQ(TParameterValue::NewString().ToBoolean(), false);
    EXPECT_EQ(TParameterValue(-1).ToBoolean(), false);
    EXPECT_EQ(Trigger().ToString(), QStringLiteral("(Trigger)"));
}

TEST(ParameterInfoTest, ConstructionPicksTheMatchingType)
{
    const struct
    {
        const char* Name;
        TParameterValue Value;
        TParameterValueType Type;
        bool IsSet;
    } cases[] = {
        {"int", 5, pvtInteger, true},
        {"double", 2.5, pvtFloat, true},
        {"bool", false, pvtBoolean, true},
        {"literal is text", "text", pvtString, true},
        {"QString", QStringLiteral("text"), pvtString, true},
        {"NewInteger", TParameterValue::NewInteger(), pvtInteger, false},
        {"NewFloat", TParameterValue::NewFloat(), pvtFloat, false},
        {"NewBoolean", TParameterValue::NewBoolean(), pvtBoolean, false},
        {"NewString", TParameterValue::NewString(), pvtString, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Value.ValueType, row.Type);
        EXPECT_EQ(row.Value.IsSet, row.IsSet);
    }
    // A string literal converts to bool by a standard conversion, which C++ prefers to a
    // user-defined one to QString. The text has to survive here and not turn into true.
    EXPECT_EQ(TParameterValue("text").StringValue, QStringLiteral("text"));
    EXPECT_EQ(TParameterValue(-7).IntegerValue, -7);
    // Any pointer converts implicitly to bool, so an unrestricted Boolean constructor would accept
    // this one as well.
    static_assert(!std::is_constructible_v<TParameterValue, const int*>, "a pointer must not become a Boolean");
}

TEST(ParameterInfoTest, EqualsComparesTypeAndPayloadButNotIsSet)
{
    // Nothing is converted for a comparison: 1 and 1.0 differ by type alone, and text is compared
    // with its case.
    EXPECT_FALSE(TParameterValue(1).Equals(1.0));
    EXPECT_FALSE(TParameterValue(1).Equals(true));
    EXPECT_FALSE(TParameterValue("1").Equals(1));
    EXPECT_FALSE(TParameterValue("a").Equals("A"));
    EXPECT_TRUE(TParameterValue("a").Equals("a"));
    // An unset integer holds the payload 0 and so equals a set 0. Code that needs to tell them
    // apart has to look at IsSet.
    EXPECT_TRUE(TParameterValue(0).Equals(TParameterValue::NewInteger()));
    EXPECT_TRUE(Trigger().Equals(SetTrigger()));
    EXPECT_FALSE(Trigger().Equals(TParameterValue::NewInteger()));
}

TEST(ParameterInfoTest, AsAccessorsAssertTheType)
{
    EXPECT_TRUE(TParameterValue(true).AsBoolean());
    EXPECT_EQ(TParameterValue("x").AsString(), QStringLiteral("x"));
    const TParameterValue integer = 1;
    // Wrapping both accessors as functions lets one loop apply the same checks to them. The
    // exception is caught by hand because its message is examined too.
    for (const auto& access : {std::function<void()>([&] { integer.AsBoolean(); }),
                               std::function<void()>([&] { integer.AsString(); })}) {
        try {
            access();
            ADD_FAILURE() << "no EAssertionFailed";
        } catch (const EAssertionFailed& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Assertion failure"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Classes/ParameterInfo"))) << e.what();
        }
    }
    EXPECT_TRUE(integer.Equals(1));
}

TEST(ParameterInfoTest, PersistentStorageForm)
{
    // JSON has a single number type, so 3 comes back as a float. An integer is written as 5 but
    // does not return as an integer.
    const TParameterValue number = TParameterValue::FromPersistentStorage(*JSONToPersistentStorage(QStringLiteral("3")));
    EXPECT_EQ(number.ValueType, pvtFloat);
    EXPECT_TRUE(number.IsSet);
    EXPECT_EQ(number.FloatValue, 3.0);
    EXPECT_TRUE(TParameterValue::FromPersistentStorage(*JSONToPersistentStorage(QStringLiteral("\"s\""))).Equals("s"));
    EXPECT_TRUE(TParameterValue::FromPersistentStorage(*JSONToPersistentStorage(QStringLiteral("true"))).Equals(true));
    // None of these three matches a parameter type, so reading them throws instead of giving an
    // unset value.
    for (const char* json : {"null", "[]", "{}"}) {
        SCOPED_TRACE(json);
        try {
            TParameterValue::FromPersistentStorage(*JSONToPersistentStorage(QString::fromLatin1(json)));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type"));
        }
    }

    const struct
    {
        const char* Name;
        TParameterValue Value;
        const char* Json;
    } cases[] = {
        {"integer", 5, "5"},
        {"float", 2.5, "2.5"},
        {"boolean", true, "true"},
        {"string", "a", "\"a\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        const TRef<IPersistentStorage> node = row.Value.ToPersistentStorage();
        // Stops the test on a null node, which the next line would dereference.
        ASSERT_TRUE(node);
        // Compares parsed nodes and not text, so the formatting of the JSON plays no part.
        EXPECT_TRUE(node->Equals(*JSONToPersistentStorage(QString::fromLatin1(row.Json))));
    }
    EXPECT_EQ(TParameterValue(5).ToPersistentStorage()->GetType(), ptNumber);
    // A trigger has no stored form and yields a null reference, which callers have to test before
    // use.
    EXPECT_FALSE(Trigger().ToPersistentStorage());
}

TEST(ParameterInfoTest, DefinitionsAndInfos)
{
    const TParameterValueDefinition integer = TParameterValueDefinition::NewInteger();
    EXPECT_EQ(integer.ValueType, pvtInteger);
    // A new integer definition offers 0 to 1 as defaults while IntegerRangeSet stays false, so
    // these bounds do not count as a range that was set.
    EXPECT_EQ(integer.IntegerDefaultLow, 0);
    EXPECT_EQ(integer.IntegerDefaultHigh, 1);
    EXPECT_FALSE(integer.IntegerRangeSet);
    EXPECT_EQ(TParameterValueDefinition::NewTrigger().ValueType, pvtTrigger);
    // Create with the float type leaves the upper default at 0.0, unlike the 1 that NewInteger
    // gives for integers.
    EXPECT_EQ(TParameterValueDefinition::Create(pvtFloat).FloatDefaultHigh, 0.0);

    // The first three arguments are all strings, so swapping them would still compile. Three
    // different texts make a mix-up visible in the checks below.
    const TParameterInfo info = TParameterInfo::Create(QStringLiteral("pfl"), QStringLiteral("PFL"),
                                                       QStringLiteral("Pre-fade listen"),
                                                       TParameterValueDefinition::NewBoolean(), paReadWrite);
    EXPECT_EQ(info.ID, QStringLiteral("pfl"));
    EXPECT_EQ(info.Caption, QStringLiteral("PFL"));
    EXPECT_EQ(info.Description, QStringLiteral("Pre-fade listen"));
    EXPECT_EQ(info.Access, paReadWrite);
    EXPECT_EQ(info.ValueDefinition.ValueType, pvtBoolean);
}

} // namespace
