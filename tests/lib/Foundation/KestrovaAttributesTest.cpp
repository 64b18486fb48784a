#include "Foundation/KestrovaAttributes.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

TEST(KestrovaAttributesTest, OmittedArgumentsTakeTheirDefaults)
{
    const PersistentIntegerAttribute plain(QStringLiteral("Count"), 3);
    EXPECT_EQ(plain.Key(), QStringLiteral("Count"));
    EXPECT_EQ(plain.DefaultValue(), 3);
    EXPECT_FALSE(plain.UseXMLAttribute());
    EXPECT_EQ(plain.Filter(), 0u);
    EXPECT_EQ(plain.Change(), 0xFFFFFFFFu);

    const PersistentIntegerAttribute masked(QStringLiteral("Count"), 3, true, 0x2, 0x1004);
    EXPECT_TRUE(masked.UseXMLAttribute());
    EXPECT_EQ(masked.Filter(), 0x2u);
    EXPECT_EQ(masked.Change(), 0x1004u);

    const PersistentEnumSetAttribute options(QStringLiteral("Options"), QStringLiteral("Option"),
                                             QStringLiteral("Loop,Fade"));
    EXPECT_EQ(options.ItemTag(), QStringLiteral("Option"));
    EXPECT_EQ(options.DefaultValue(), QStringLiteral("Loop,Fade"));
    EXPECT_EQ(options.Change(), cAllChanges);

    const PersistentSerializableAttribute nested(QStringLiteral("Cue"));
    EXPECT_FALSE(nested.OmitIfEmpty());
    EXPECT_EQ(nested.Change(), cAllChanges);
    EXPECT_TRUE(PersistentSerializableAttribute(QStringLiteral("Cue"), 0, 0x4, true).OmitIfEmpty());

    const PersistentStringsMapAttribute map(QStringLiteral("Colors"), QStringLiteral("Color"), QStringLiteral("Key"),
                                            QStringLiteral("Value"), true);
    EXPECT_EQ(map.ItemTag(), QStringLiteral("Color"));
    EXPECT_EQ(map.NameTag(), QStringLiteral("Key"));
    EXPECT_EQ(map.ValueTag(), QStringLiteral("Value"));
    EXPECT_TRUE(map.UseAttributes());
    EXPECT_EQ(map.Filter(), 0u);

    const LinkToAttribute link(QStringLiteral("Title"), QStringLiteral("(none)"), 2);
    EXPECT_EQ(link.Field(), QStringLiteral("Title"));
    EXPECT_EQ(link.DefaultValue(), QStringLiteral("(none)"));
    EXPECT_EQ(link.EnumValue(), 2);

    const QUuid guid = QUuid::createUuid();
    EXPECT_EQ(FactoryClassGUIDAttribute(guid).Value(), guid);
}

// Readers tell kinds apart by class, most specific first; sibling kinds
// sharing a value type must not be taken for each other.
TEST(KestrovaAttributesTest, KindsAreToldApartByClass)
{
    TAttributeList list;
    list.Add(PersistentConfigObjectAttribute(QStringLiteral("Config")));
    list.Add(PersistentOnOffAttribute(QStringLiteral("Enabled"), true));
    list.Add(PersistentColorAttribute(QStringLiteral("Color"), clNone));
    list.Add(PersistentStringsMapAttribute(QStringLiteral("Map"), QString(), QString(), QString(), false));
    list.Add(LinkToAttribute(QStringLiteral("Title"), QString(), 0));

    EXPECT_EQ(list.Find<PersistentSerializableAttribute>()->Key(), QStringLiteral("Config"));
    EXPECT_EQ(list.Find<PersistentBaseConfigObjectAttribute>(), nullptr);
    EXPECT_EQ(list.Find<PersistentBooleanAttribute>(), nullptr);
    EXPECT_EQ(list.Find<PersistentAttributeWithDefault<bool>>()->Key(), QStringLiteral("Enabled"));
    EXPECT_EQ(list.Find<PersistentIntegerAttribute>(), nullptr);
    EXPECT_EQ(list.Find<PersistentColorAttribute>()->DefaultValue(), clNone);
    EXPECT_EQ(list.Find<PersistentStringsAttribute>(), nullptr);
    EXPECT_EQ(list.Find<BasePersistentStringsAttribute>()->Key(), QStringLiteral("Map"));

    QStringList keys;
    for (const PersistentAttribute* attribute : list.All<PersistentAttribute>())
        keys.append(attribute->Key());
    EXPECT_EQ(keys, (QStringList{"Config", "Enabled", "Color", "Map"}));
    EXPECT_EQ(list.All<TCustomAttribute>().size(), 5);
}

} // namespace
