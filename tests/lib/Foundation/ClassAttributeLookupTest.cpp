/*
 * Looks up attributes on a three-level hierarchy of described classes: the root carries two
 * attributes of one class, the middle class one of another, and the leaf none. The second argument
 * of the lookup decides whether ancestors are searched too, and a lookup without a match gives
 * null.
 */
#include "Foundation/ClassAttributeLookup.h"

#include "Foundation/CustomAttribute.h"

#include <gtest/gtest.h>

namespace {

class TRoleAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TOtherAttribute : public TSingleAttribute<int>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TLookupBase
{
    KV_ROOT_CLASS(TLookupBase)

public:
    virtual ~TLookupBase() = default;
};

KV_DEFINE_CLASS(TLookupBase, [](TClassInfoBuilder<TLookupBase>& b) {
    b.Attribute(TRoleAttribute(QStringLiteral("base")));
    // A second attribute of the same class: a lookup that returned the last match would give
    // "second" and fail the test.
    b.Attribute(TRoleAttribute(QStringLiteral("second")));
})

class TLookupMiddle : public TLookupBase
{
    KV_CLASS(TLookupMiddle, TLookupBase)
};

KV_DEFINE_CLASS(TLookupMiddle, [](TClassInfoBuilder<TLookupMiddle>& b) { b.Attribute(TOtherAttribute(7)); })

class TLookupLeaf : public TLookupMiddle
{
    KV_CLASS(TLookupLeaf, TLookupMiddle)
};

KV_DEFINE_CLASS(TLookupLeaf, [](TClassInfoBuilder<TLookupLeaf>&) {})

TEST(ClassAttributeLookupTest, OwnAttributeFirstThenAncestorsOnRequest)
{
    const TRoleAttribute* own = FindClassAttribute<TRoleAttribute>(ClassOf<TLookupBase>(), false);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Value(), QStringLiteral("base"));

    EXPECT_FALSE(FindClassAttribute<TRoleAttribute>(ClassOf<TLookupLeaf>(), false));
    const TRoleAttribute* inherited = FindClassAttribute<TRoleAttribute>(ClassOf<TLookupLeaf>(), true);
    ASSERT_TRUE(inherited);
    EXPECT_EQ(inherited->Value(), QStringLiteral("base"));

    const TOtherAttribute* nearest = FindClassAttribute<TOtherAttribute>(ClassOf<TLookupLeaf>(), true);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->Value(), 7);
    // The search goes up the ancestry, not down: the one TOtherAttribute sits on a descendant of
    // TLookupBase, so it is not found.
    EXPECT_FALSE(FindClassAttribute<TOtherAttribute>(ClassOf<TLookupBase>(), true));
}

} // namespace
