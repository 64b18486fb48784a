/*
 * Checks that a factory class adapter takes its answers from the attributes of the class it stands
 * for. The attributes reach it through the class configuration: GetClassConfig builds that for a
 * sample class, and CreateFactoryClassAdapter picks the adapter class named there, or raises if
 * none is named.
 */
#include "Classes/Objects/FactoryClassAdapter.h"

#include <gtest/gtest.h>

namespace {

// Fills in only what a concrete adapter must have; the answers under test come from the base
// class.
class TRecordingAdapter : public TBaseFactoryClassAdapter
{
    KV_CLASS(TRecordingAdapter, TBaseFactoryClassAdapter)

public:
    using TBaseFactoryClassAdapter::TBaseFactoryClassAdapter;

    void InitializeClass(IInstanceData*) override {}
    TRef<IInterface> CreateInstance(IInstanceData*) override { return {}; }

protected:
    ~TRecordingAdapter() override = default;
};

KV_DEFINE_CLASS(TRecordingAdapter, [](TClassInfoBuilder<TRecordingAdapter>&) {})

class TAdapted
{
    KV_ROOT_CLASS(TAdapted)

public:
    virtual ~TAdapted() = default;
};

KV_DEFINE_CLASS(TAdapted, [](TClassInfoBuilder<TAdapted>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TDefaultClassConfig>()));
    b.Attribute(FactoryClassAdapterClassAttribute(ClassOf<TRecordingAdapter>()));
    b.Attribute(ClassIDAttribute(QStringLiteral("Adapted")));
    // The attribute may be repeated, and each repeat adds one more accepted ID.
    b.Attribute(OtherClassIDAttribute(QStringLiteral("OldAdapted")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("Older")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("An adapted class")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Sample")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Samples")));
    b.Attribute(ClassPriorityAttribute(7));
    b.Attribute(ClassColorAttribute(QStringLiteral("#123456")));
})

class TNotAdapted
{
    KV_ROOT_CLASS(TNotAdapted)

public:
    virtual ~TNotAdapted() = default;
};

// Has a configuration class but no adapter class, so the configuration can be asked for and the
// missing adapter is the one difference from TAdapted.
KV_DEFINE_CLASS(TNotAdapted, [](TClassInfoBuilder<TNotAdapted>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TDefaultClassConfig>()));
})

TEST(FactoryClassAdapterTest, AnswersFromTheClassConfiguration)
{
    const TRef<IFactoryClass> adapter =
        CreateFactoryClassAdapter(GetClassConfig<TDefaultClassConfig>(ClassOf<TAdapted>()));
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->GetClassID(), QStringLiteral("Adapted"));
    EXPECT_EQ(adapter->GetClassDescription(), QStringLiteral("An adapted class"));
    EXPECT_EQ(adapter->GetClassTypeDescription(), QStringLiteral("Sample"));
    EXPECT_EQ(adapter->GetClassCategory(), QStringLiteral("Samples"));
    EXPECT_EQ(adapter->GetClassPriority(), 7);
    EXPECT_EQ(adapter->GetClassColor(), QStringLiteral("#123456"));
}

TEST(FactoryClassAdapterTest, SupportsExactlyTheClassIDAndOtherIDs)
{
    const TRef<IFactoryClass> adapter =
        CreateFactoryClassAdapter(GetClassConfig<TDefaultClassConfig>(ClassOf<TAdapted>()));
    struct TRow
    {
        const char* ID;
        bool Supported;
    };
    // IDs match with case, so "adapted" fails where "Adapted" succeeds. The C++ class name is no
    // ID, and an empty ID matches nothing.
    const TRow rows[] = {
        {"Adapted", true}, {"OldAdapted", true}, {"Older", true},
        {"adapted", false}, {"OLDADAPTED", false}, {"", false}, {"TAdapted", false},
    };
    for (const TRow& row : rows) {
        // Names the row in a failure message, as the expectation is the same line for each ID.
        SCOPED_TRACE(row.ID);
        EXPECT_EQ(adapter->SupportsClassID(QString::fromLatin1(row.ID)), row.Supported);
    }
}

TEST(FactoryClassAdapterTest, ClassWithoutAdapterClassHasNoAdapter)
{
    EXPECT_THROW(CreateFactoryClassAdapter(GetClassConfig<TDefaultClassConfig>(ClassOf<TNotAdapted>())),
                 EClassNotCreatable);
}

} // namespace
