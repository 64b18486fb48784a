#include "Foundation/EnumTypeInfo.h"

#include <gtest/gtest.h>

namespace {

KV_ENUM(TSampleKind, unsigned char, skFirst, skSecond,
        skThird)

struct THolder
{
    KV_ENUM_IN_CLASS(TInner, int, inA, inB)
};

TEST(EnumTypeInfoTest, NamesFollowDeclarationOrder)
{
    const TEnumTypeInfo& info = EnumTypeInfo<TSampleKind>();
    EXPECT_EQ(info.TypeName, QStringLiteral("TSampleKind"));
    EXPECT_EQ(info.Names, (QStringList{QStringLiteral("skFirst"), QStringLiteral("skSecond"), QStringLiteral("skThird")}));
    EXPECT_EQ(EnumName(skThird), QStringLiteral("skThird"));
    EXPECT_EQ(info.OrdinalOf(QStringLiteral("skSecond")), 1);
    EXPECT_EQ(info.OrdinalOf(QStringLiteral("sksecond")), -1);
    EXPECT_EQ(info.NameOf(3), QString());
    EXPECT_EQ(EnumName(THolder::inB), QStringLiteral("inB"));
}

} // namespace
