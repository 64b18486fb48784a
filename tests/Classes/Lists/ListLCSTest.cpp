/*
 * Checks that the pointer form of the common-subsequence search matches elements by address, not
 * by contents, and replaces whatever the output list held before.
 */
#include "Classes/Lists/ListLCS.h"

#include <gtest/gtest.h>

namespace {

struct TNode
{
    int Value = 0;
};

TEST(ListLCSTest, ComparesByIdentity)
{
    TNode a, b, c, d;
    QList<TNode*> result{&d};
    ListLCS<TNode>({&a, &b, &c, &d}, {&a, &c, &b, &d}, result);
    EXPECT_EQ(result, (QList<TNode*>{&a, &c, &d}));

    // Equal contents are not the same object.
    TNode twin;
    ListLCS<TNode>({&a}, {&twin}, result);
    EXPECT_TRUE(result.isEmpty());

    ListLCS<TNode>({}, {&a}, result);
    EXPECT_TRUE(result.isEmpty());
}

} // namespace
