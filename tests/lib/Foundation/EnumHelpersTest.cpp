#include "Foundation/EnumHelpers.h"
#include "Support/MarkingTranslator.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

KV_ENUM(TSampleItemType, int, pitFile, pitStream, pitCommand)
KV_ENUM(TBareKind, int, bkFirst, bkSecond)
// The prefix is cut by length, even where it is longer than the name.
KV_ENUM(TShortName, int, ab, abcdef)
KV_ENUM(TIdentified, int, idFirst, idSecond, idThird)
KV_ENUM(TDuplicateKey, int, dkAlpha, dxAlpha)
KV_ENUM(TDuplicateID, int, diOne, diTwo)
KV_ENUM(TUnregistered, int, unFirst)
KV_ENUM(TWide, int, w00, w01, w02, w03, w04, w05, w06, w07, w08, w09, w10, w11, w12, w13, w14, w15, w16, w17, w18,
        w19, w20, w21, w22, w23, w24, w25, w26, w27, w28, w29, w30, w31, w32, w33)

using TSampleItemTypes = TSet<TSampleItemType>;
using TIdentifiedSet = TSet<TIdentified>;
using TWideSet = TSet<TWide>;

void RegisterSamples()
{
    static const bool registered = [] {
        RegisterEnum<TSampleItemType>(QStringLiteral("pit"),
                                      {QStringLiteral("File item"), QStringLiteral("Stream item"),
                                       QStringLiteral("Command item")});
        RegisterEnum<TBareKind>(QString());
        RegisterEnum<TShortName>(QStringLiteral("abc"));
        RegisterEnum<TWide>(QStringLiteral("w"));

        TAttributeList attributes;
        attributes.Add(EnumPrefixAttribute(QStringLiteral("id")));
        attributes.Add(EnumIDAttribute(QStringLiteral("f")));
        attributes.Add(EnumPrefixAttribute(QStringLiteral("i")));
        attributes.Add(EnumIDAttribute(QStringLiteral("s")));
        attributes.Add(EnumCaptionAttribute(QStringLiteral("One")));
        attributes.Add(EnumDescriptionAttribute(QStringLiteral("The first")));
        attributes.Add(EnumDescriptionAttribute(QStringLiteral("The second")));
        attributes.Add(EnumDescriptionAttribute(QStringLiteral("The third")));
        attributes.Add(EnumDescriptionAttribute(QStringLiteral("Beyond the values")));
        RegisterEnumType(EnumTypeInfo<TIdentified>(), std::move(attributes));
        return true;
    }();
    Q_UNUSED(registered);
}

class EnumHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSamples(); }
};

// ---- values ----

TEST_F(EnumHelpersTest, KeysIDsCaptionsAndDescriptionsFollowTheAttributes)
{
    struct TRow
    {
        const char* Name;
        const TEnumTypeInfo& Type;
        int Ordinal;
        QString Key, ID, Caption, Description;
    };
    const TRow rows[] = {
        {"prefixed", EnumTypeInfo<TSampleItemType>(), pitStream, QStringLiteral("Stream"), QStringLiteral("Stream"),
         QStringLiteral("Stream item"), QStringLiteral("Stream")},
        {"no prefix", EnumTypeInfo<TBareKind>(), bkSecond, QStringLiteral("bkSecond"), QStringLiteral("bkSecond"),
         QStringLiteral("bkSecond"), QStringLiteral("bkSecond")},
        {"prefix longer than the name", EnumTypeInfo<TShortName>(), ab, QString(), QString(), QString(), QString()},
        {"prefix cut by length", EnumTypeInfo<TShortName>(), abcdef, QStringLiteral("def"), QStringLiteral("def"),
         QStringLiteral("def"), QStringLiteral("def")},
        {"first ID, caption", EnumTypeInfo<TIdentified>(), idFirst, QStringLiteral("First"), QStringLiteral("f"),
         QStringLiteral("One"), QStringLiteral("The first")},
        {"second ID, no caption", EnumTypeInfo<TIdentified>(), idSecond, QStringLiteral("Second"),
         QStringLiteral("s"), QStringLiteral("Second"), QStringLiteral("The second")},
        {"no ID left", EnumTypeInfo<TIdentified>(), idThird, QStringLiteral("Third"), QStringLiteral("Third"),
         QStringLiteral("Third"), QStringLiteral("The third")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TEnumTable& table = EnumTable(row.Type);
        const TEnumAttributeInfoItem& item = table.Item(row.Ordinal);
        EXPECT_EQ(item.Key, row.Key);
        EXPECT_EQ(item.ID, row.ID);
        EXPECT_EQ(table.Caption(row.Ordinal, {}), row.Caption);
        EXPECT_EQ(item.Description, row.Description);
    }

    // Only the first prefix counts; the attribute info spans the type.
    const TEnumAttributeInfo& info = TEnum<TIdentified>::Table().Info();
    EXPECT_EQ(info.Prefix, QStringLiteral("id"));
    EXPECT_EQ(info.MinValue, 0);
    EXPECT_EQ(info.MaxValue, 2);
    EXPECT_EQ(TEnum<TIdentified>::GetPrefix(), QStringLiteral("id"));
    EXPECT_EQ(TEnum<TBareKind>::GetPrefix(), QString());
}

TEST_F(EnumHelpersTest, TheTypedOperationsGiveTheTexts)
{
    using TItems = TEnum<TSampleItemType>;
    EXPECT_EQ(TItems::ToKey(pitCommand), QStringLiteral("Command"));
    EXPECT_EQ(TItems::ToCaption(pitCommand), QStringLiteral("Command item"));
    const QStringList keys{QStringLiteral("File"), QStringLiteral("Stream"), QStringLiteral("Command")};
    EXPECT_EQ(TItems::GetKeys(), keys);
    EXPECT_EQ(TItems::GetCaptions(), (QStringList{QStringLiteral("File item"), QStringLiteral("Stream item"),
                                                  QStringLiteral("Command item")}));
    EXPECT_EQ(TItems::KeysToIStrings()->ToStringArray(), TItems::GetKeys());

    using TIds = TEnum<TIdentified>;
    EXPECT_EQ(TIds::ToID(idSecond), QStringLiteral("s"));
    EXPECT_EQ(TIds::GetIDs(), (QStringList{QStringLiteral("f"), QStringLiteral("s"), QStringLiteral("Third")}));
    EXPECT_EQ(TIds::ToDescription(idThird), QStringLiteral("The third"));
    EXPECT_EQ(TIds::GetDescriptions().size(), 3);
    EXPECT_EQ(TIds::FromID(QStringLiteral("s")), idSecond);
    EXPECT_EQ(TIds::FromIDDef(QStringLiteral("Second"), idThird), idThird);
    // The key never comes from an ID.
    EXPECT_EQ(TIds::FromKey(QStringLiteral("Second")), idSecond);

    EXPECT_EQ(TItems::Min(pitCommand, pitFile), pitFile);
    EXPECT_EQ(TItems::Max(pitFile, pitCommand), pitCommand);
    EXPECT_EQ(TItems::Min(pitStream, pitStream), pitStream);
}

TEST_F(EnumHelpersTest, KeysCompareExactlyExceptInTheFreeLookup)
{
    using TItems = TEnum<TSampleItemType>;
    TSampleItemType value = pitFile;
    EXPECT_TRUE(TItems::TryFromKey(QStringLiteral("Stream"), value));
    EXPECT_EQ(value, pitStream);
    EXPECT_FALSE(TItems::TryFromKey(QStringLiteral("stream"), value));
    EXPECT_FALSE(TItems::TryFromKey(QStringLiteral("pitStream"), value));
    EXPECT_EQ(TItems::FromKeyDef(QStringLiteral("file"), pitCommand), pitCommand);
    try {
        TItems::FromKey(QStringLiteral("file"));
        FAIL() << "an unknown key raises";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"file\" is no key of TSampleItemType"));
    }
    EXPECT_THROW(TEnum<TIdentified>::FromID(QStringLiteral("First")), EConvertError);

    int ordinal = -1;
    EXPECT_TRUE(TryEnumValueFromKey(&EnumTypeInfo<TSampleItemType>(), QStringLiteral("file"), ordinal));
    EXPECT_EQ(ordinal, pitFile);
    EXPECT_FALSE(TryEnumValueFromKey(&EnumTypeInfo<TSampleItemType>(), QStringLiteral("pitFile"), ordinal));
    EXPECT_EQ(GetEnumKeyPrefixed(&EnumTypeInfo<TSampleItemType>(), pitCommand), QStringLiteral("Command"));
    // The free routines never consult IDs.
    EXPECT_EQ(GetEnumKeyPrefixed(&EnumTypeInfo<TIdentified>(), idFirst), QStringLiteral("First"));
    // A type without tables has no attributes, so no prefix.
    EXPECT_EQ(GetEnumKeyPrefixed(&EnumTypeInfo<TUnregistered>(), unFirst), QStringLiteral("unFirst"));
    EXPECT_TRUE(TryEnumValueFromKey(&EnumTypeInfo<TUnregistered>(), QStringLiteral("UNFIRST"), ordinal));
    EXPECT_EQ(ordinal, unFirst);
}

TEST_F(EnumHelpersTest, OrdinalsOutsideTheTypeRaise)
{
    using TItems = TEnum<TSampleItemType>;
    EXPECT_EQ(TItems::ToOrd(pitCommand), 2);
    TSampleItemType value = pitFile;
    EXPECT_TRUE(TItems::TryFromOrd(1, value));
    EXPECT_EQ(value, pitStream);
    EXPECT_FALSE(TItems::TryFromOrd(3, value));
    EXPECT_FALSE(TItems::TryFromOrd(-1, value));
    EXPECT_EQ(value, pitStream);
    try {
        TItems::FromOrd(3);
        FAIL() << "an ordinal out of range raises";
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Value out of bounds"));
    }
    EXPECT_THROW(TItems::ToKey(static_cast<TSampleItemType>(3)), EArgumentOutOfRangeException);
    EXPECT_THROW(GetEnumKeyPrefixed(&EnumTypeInfo<TSampleItemType>(), 3), EArgumentOutOfRangeException);

    try {
        GetEnumKeyPrefixed(nullptr, 0);
        FAIL() << "no type raises";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Is not an enumeration"));
    }
    int ordinal = 0;
    EXPECT_THROW(TryEnumValueFromKey(nullptr, QStringLiteral("File"), ordinal), EAssertionFailed);
}

// ---- captions ----

TEST_F(EnumHelpersTest, CaptionsAreTranslatedOnEveryCallAndCustomCaptionsGoByPosition)
{
    using TItems = TEnum<TSampleItemType>;
    const QStringList custom{QString(), QStringLiteral("Live")};
    EXPECT_EQ(TItems::GetCaptions(custom),
              (QStringList{QStringLiteral("File item"), QStringLiteral("Live"), QStringLiteral("Command item")}));

    TMarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(TItems::ToCaption(pitFile, custom), QStringLiteral("xx:File item"));
    EXPECT_EQ(TItems::ToCaption(pitStream, custom), QStringLiteral("xx:Live"));
    EXPECT_EQ(TItems::ToCaption(pitCommand, custom), QStringLiteral("xx:Command item"));
    // Set captions take custom captions by position as well.
    EXPECT_EQ(TEnumSet<TSampleItemTypes>::GetCaptionsFiltered({pitStream, pitCommand}, custom),
              (QStringList{QStringLiteral("xx:Live"), QStringLiteral("xx:Command item")}));
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(TItems::ToCaption(pitStream, custom), QStringLiteral("Live"));
}

// ---- sets ----

TEST_F(EnumHelpersTest, SetTexts)
{
    using TItems = TEnumSet<TSampleItemTypes>;
    struct TRow
    {
        const char* Name;
        TSampleItemTypes Set;
        QString Text;
    };
    const TRow rows[] = {
        {"empty", {}, QStringLiteral("-")},
        {"all", {pitFile, pitStream, pitCommand}, QStringLiteral("All")},
        {"first and third", {pitFile, pitCommand}, QStringLiteral("File,Command")},
        {"one", {pitStream}, QStringLiteral("Stream")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(TItems::ToString(row.Set), row.Text);
        EXPECT_EQ(TItems::FromString(row.Text, {pitStream}), row.Set);
    }

    struct TReadRow
    {
        const char* Name;
        QString Text;
        TSampleItemTypes Expected;
    };
    const TSampleItemTypes fallback{pitStream};
    const TReadRow reads[] = {
        {"empty text gives the default", QString(), fallback},
        {"parts are not trimmed", QStringLiteral("File, Command"), {pitFile}},
        {"All compares exactly", QStringLiteral("all"), {}},
        {"unknown parts are ignored", QStringLiteral("Command,Video,,File"), {pitFile, pitCommand}},
        {"keys compare exactly", QStringLiteral("file"), {}},
    };
    for (const TReadRow& row : reads) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(TItems::FromString(row.Text, fallback), row.Expected);
    }

    // Set texts use IDs.
    EXPECT_EQ(TEnumSet<TIdentifiedSet>::ToString({idFirst, idThird}), QStringLiteral("f,Third"));
    EXPECT_EQ(TEnumSet<TIdentifiedSet>::FromString(QStringLiteral("s,First"), {}), TIdentifiedSet{idSecond});
}

TEST_F(EnumHelpersTest, SetListsFollowTheFilter)
{
    using TItems = TEnumSet<TSampleItemTypes>;
    EXPECT_EQ(TItems::AllValues(), (TSampleItemTypes{pitFile, pitStream, pitCommand}));
    EXPECT_TRUE(TItems::NoValues().IsEmpty());
    EXPECT_EQ(TItems::ToIntegerSet({pitFile, pitCommand}), 0b101u);
    EXPECT_EQ(TItems::FromIntegerSet(0b11110), (TSampleItemTypes{pitStream, pitCommand}));
    const QStringList keys{QStringLiteral("File"), QStringLiteral("Stream"), QStringLiteral("Command")};
    EXPECT_EQ(TItems::GetKeys(), keys);
    EXPECT_EQ(TItems::GetKeysFiltered({pitCommand, pitFile}),
              (QStringList{QStringLiteral("File"), QStringLiteral("Command")}));
    EXPECT_EQ(TEnumSet<TIdentifiedSet>::GetIDsFiltered({idSecond, idThird}),
              (QStringList{QStringLiteral("s"), QStringLiteral("Third")}));
    EXPECT_EQ(TItems::CaptionsToIStrings()->ToStringArray(), TItems::GetCaptions());

    TStringList strings;
    strings.Add(QStringLiteral("old"));
    int changes = 0;
    strings.SetOnChange([&](TStringList&) { ++changes; });
    TItems::CaptionsToStringsFiltered(strings, {pitStream});
    EXPECT_EQ(strings.GetCount(), 1);
    EXPECT_EQ(strings.Get(0), QStringLiteral("Stream item"));
    EXPECT_EQ(changes, 1);
    TItems::KeysToStrings(strings);
    EXPECT_EQ(strings.GetCommaText(), QStringLiteral("File,Stream,Command"));
}

TEST_F(EnumHelpersTest, SetsRoundTripThroughPersistentArrays)
{
    using TIds = TEnumSet<TIdentifiedSet>;
    const TRef<IPersistentArray> array = TIds::ToPersistentArray({idThird, idFirst});
    EXPECT_EQ(array->AsJSon(false, false), QStringLiteral("[\"f\",\"Third\"]"));
    EXPECT_EQ(TIds::FromPersistentArray(array.Get()), (TIdentifiedSet{idFirst, idThird}));
    EXPECT_EQ(TIds::ToPersistentArrayFiltered({idFirst, idSecond}, {idSecond, idThird})->AsJSon(false, false),
              QStringLiteral("[\"s\"]"));

    const TRef<IPersistentStorage> stored =
        JSONToPersistentStorage(QStringLiteral("[\"s\", 1, \"Second\", true, \"Third\", [\"f\"]]"));
    const TRef<IPersistentArray> mixed = stored->AsArray();
    // Only strings count, compared with the IDs exactly.
    EXPECT_EQ(TIds::FromPersistentArray(mixed.Get()), (TIdentifiedSet{idSecond, idThird}));
    // The stored array decides alone: the default does not enter.
    EXPECT_EQ(TIds::FromPersistentArrayFiltered(mixed.Get(), {idFirst}, {idFirst, idSecond}), TIdentifiedSet{idSecond});
    EXPECT_EQ(TIds::FromPersistentArrayFiltered(nullptr, {idFirst, idThird}, {idFirst, idSecond}),
              TIdentifiedSet{idFirst});
}

TEST_F(EnumHelpersTest, SetsRoundTripThroughXML)
{
    using TItems = TEnumSet<TSampleItemTypes>;
    const TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral("<Options/>"));
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    TItems::ToXML(root.Get(), QStringLiteral("Types"), {pitCommand, pitFile});
    TItems::ToXMLFiltered(root.Get(), QStringLiteral("Live"), {pitStream, pitCommand}, {pitStream});
    TItems::ToXML(root.Get(), QStringLiteral("None"), {});
    EXPECT_EQ(document->GetXML(false),
              QStringLiteral("<Options><Types>File,Command</Types><Live>Stream</Live><None>-</None></Options>"));

    const TRef<ISXMLNode> reread = CreateXMLDocFromXML(document->GetXML(false))->GetDocumentElement();
    EXPECT_EQ(TItems::FromXML(reread.Get(), QStringLiteral("Types"), {}), (TSampleItemTypes{pitFile, pitCommand}));
    EXPECT_EQ(TItems::FromXML(reread.Get(), QStringLiteral("None"), {pitFile}), TSampleItemTypes());
    EXPECT_EQ(TItems::FromXML(reread.Get(), QStringLiteral("Missing"), {pitStream}), TSampleItemTypes{pitStream});
    EXPECT_EQ(TItems::FromXMLFiltered(reread.Get(), QStringLiteral("Types"), {}, {pitCommand, pitStream}),
              TSampleItemTypes{pitCommand});
}

TEST_F(EnumHelpersTest, MembersOfOrdinal32AndAboveNeverAppear)
{
    using TWides = TEnumSet<TWideSet>;
    EXPECT_EQ(TEnum<TWide>::GetKeys().size(), 34);
    EXPECT_EQ(TEnum<TWide>::ToKey(w33), QStringLiteral("33"));
    EXPECT_EQ(TWides::ToIntegerSet(TWides::AllValues()), 0xFFFFFFFFu);
    EXPECT_EQ(TWides::GetKeys().size(), 32);
    EXPECT_EQ(TWides::GetKeys().last(), QStringLiteral("31"));
    EXPECT_EQ(TWides::ToString(TWides::AllValues()), QStringLiteral("All"));
    EXPECT_EQ(TWides::FromString(QStringLiteral("31,32,33"), {}), TWideSet{w31});
    const TRef<IPersistentStorage> stored = JSONToPersistentStorage(QStringLiteral("[\"00\", \"32\"]"));
    EXPECT_EQ(TWides::FromPersistentArray(stored->AsArray().Get()), TWideSet{w00});
}

// ---- registration ----

TEST_F(EnumHelpersTest, ADuplicateKeyOrIDStopsTheTablesWithAClearMessage)
{
    try {
        RegisterEnum<TDuplicateKey>(QStringLiteral("dk"));
        FAIL() << "a duplicate key raises";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Enumeration TDuplicateKey: dkAlpha and dxAlpha have the same key \"Alpha\""));
    }
    EXPECT_EQ(FindEnumTable(EnumTypeInfo<TDuplicateKey>()), nullptr);

    TAttributeList attributes;
    attributes.Add(EnumIDAttribute(QStringLiteral("x")));
    attributes.Add(EnumIDAttribute(QStringLiteral("x")));
    try {
        RegisterEnumType(EnumTypeInfo<TDuplicateID>(), std::move(attributes));
        FAIL() << "a duplicate ID raises";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Enumeration TDuplicateID: diOne and diTwo have the same ID \"x\""));
    }
    EXPECT_EQ(FindEnumTable(EnumTypeInfo<TDuplicateID>()), nullptr);
}

TEST_F(EnumHelpersTest, TablesAreBuiltOncePerTypeAndNeededBeforeUse)
{
    const TEnumTable* table = FindEnumTable(EnumTypeInfo<TSampleItemType>());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(&TEnum<TSampleItemType>::Table(), table);
    EXPECT_THROW(RegisterEnum<TSampleItemType>(QStringLiteral("p")), EListError);
    EXPECT_EQ(TEnum<TSampleItemType>::ToKey(pitFile), QStringLiteral("File"));

    try {
        TEnum<TUnregistered>::ToKey(unFirst);
        FAIL() << "a type without tables raises";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Enumeration TUnregistered has no tables: they are built at start-up"));
    }
}

} // namespace
