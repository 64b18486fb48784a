/*
 * Checks a list of key and value pairs that keeps the order in which keys were first added.
 * Changes go through SetValue, which alters the context itself, or WithValue and Clone, which must
 * hand out independent copies. Lookups either report a missing key by their result or raise
 * EContextKeyError, depending on the method.
 */
#include "Foundation/Context.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

QStringList KeysOf(const TContext& iContext)
{
    QStringList keys;
    for (const TContextValue& entry : iContext.Values)
        keys.append(entry.Key);
    return keys;
}

// Fails when iCall returns normally or the message differs. An exception of another type is not
// caught here and fails the whole test.
void ExpectInvalidKey(const std::function<void()>& iCall)
{
    try {
        iCall();
        ADD_FAILURE() << "no exception";
    } catch (const EContextKeyError& e) {
        EXPECT_EQ(e.Message(), "Invalid key");
    }
}

TEST(ContextTest, EmptyHasNoValues)
{
    EXPECT_TRUE(TContext::Empty().Values.isEmpty());
    EXPECT_EQ(TContext::Empty().IndexOfKey("Template"), -1);
}

TEST(ContextTest, SetValueReplacesInPlaceAndKeysAreCaseSensitive)
{
    TContext context;
    context.SetValue("Template", 1);
    context.SetValue("Selection", QStringList{"a", "b"});
    context.SetValue("template", 2);
    context.SetValue("Template", QStringLiteral("replaced"));

    // The second "Template" overwrote slot 0 rather than moving to the end, and "template" counts
    // as a key of its own.
    EXPECT_EQ(KeysOf(context), (QStringList{"Template", "Selection", "template"}));
    EXPECT_EQ(context.IndexOfKey("template"), 2);
    EXPECT_EQ(context.GetValue("Template").toString(), "replaced");
    EXPECT_EQ(context.GetValue("template").toInt(), 2);
    EXPECT_EQ(context.GetValue("Selection").toStringList(), (QStringList{"a", "b"}));
}

TEST(ContextTest, MissingKeys)
{
    TContext context;
    context.SetValue("Template", 7);

    // Starts with a valid value to show that a failed lookup clears it to an invalid QVariant
    // instead of leaving the 3.
    QVariant value = 3;
    EXPECT_FALSE(context.TryGetValue("TEMPLATE", value));
    EXPECT_FALSE(value.isValid());
    EXPECT_TRUE(context.TryGetValue("Template", value));
    EXPECT_EQ(value.toInt(), 7);

    ExpectInvalidKey([&] { context.GetValue("Other"); });
}

TEST(ContextTest, EmptyKeyIsRejectedAndChangesNothing)
{
    TContext context;
    context.SetValue("Template", 7);
    ExpectInvalidKey([&] { context.SetValue("", 1); });
    ExpectInvalidKey([&] { (void)context.WithValue("", 1); });
    EXPECT_EQ(KeysOf(context), QStringList{"Template"});
}

TEST(ContextTest, WithValueAndCloneAreIndependent)
{
    TContext original;
    original.SetValue("Template", 1);

    const TContext extended = original.WithValue("Selection", 2);
    EXPECT_EQ(original.IndexOfKey("Selection"), -1);
    EXPECT_EQ(KeysOf(extended), (QStringList{"Template", "Selection"}));

    const TContext replaced = original.WithValue("Template", 5);
    EXPECT_EQ(original.GetValue("Template").toInt(), 1);
    EXPECT_EQ(replaced.GetValue("Template").toInt(), 5);

    // Both sides are changed after the copy, so data shared in either direction would show up.
    TContext clone = original.Clone();
    clone.SetValue("Template", 9);
    original.SetValue("Other", 3);
    EXPECT_EQ(original.GetValue("Template").toInt(), 1);
    EXPECT_EQ(clone.IndexOfKey("Other"), -1);
}

} // namespace
