/*
 * Builds class configurations and queries a class registry for small hierarchies declared here.
 * For a class, the ancestry names a configuration class, an object of that class is made, and the
 * attributes are applied to it from the root down, so a later single value replaces an earlier one
 * while lists grow. A built configuration is kept and shared between callers, tests and threads. A
 * test that depends on the moment of creation therefore has a class that no other test reads.
 */
#include "Foundation/ClassConfig.h"
#include "Support/MarkingTranslator.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// ---- a configured hierarchy ----

class TConfigRoot
{
    KV_ROOT_CLASS(TConfigRoot)

public:
    virtual ~TConfigRoot() = default;
};

KV_DEFINE_CLASS(TConfigRoot, [](TClassInfoBuilder<TConfigRoot>& b) {
    // This attribute is what makes the hierarchy configurable: descendants that name no
    // configuration class of their own are configured with TDefaultClassConfig.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TDefaultClassConfig>()));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Tools")));
    b.Attribute(ClassPriorityAttribute(5));
    b.Attribute(ClassColorAttribute(QStringLiteral("#FF0000")));
})

class TConfigParent : public TConfigRoot
{
    KV_CLASS(TConfigParent, TConfigRoot)
};

KV_DEFINE_CLASS(TConfigParent, [](TClassInfoBuilder<TConfigParent>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ParentID")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("OldParentID")));
})

class TConfigChild : public TConfigParent
{
    KV_CLASS(TConfigChild, TConfigParent)
};

KV_DEFINE_CLASS(TConfigChild, [](TClassInfoBuilder<TConfigChild>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ChildID")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("OldChildID")));
    // Replaces the root's priority of 5 for this class and its descendants, while the category and
    // color set at the root still apply.
    b.Attribute(ClassPriorityAttribute(8));
})

class TConfigGrandChild : public TConfigChild
{
    KV_CLASS(TConfigGrandChild, TConfigChild)
};

KV_DEFINE_CLASS(TConfigGrandChild, [](TClassInfoBuilder<TConfigGrandChild>&) {})

const TDefaultClassConfig& DefaultConfigOf(TClass iClass)
{
    return GetClassConfig<TDefaultClassConfig>(iClass);
}

TEST(ClassConfigTest, AncestorsApplyFirstAndListsAccumulate)
{
    // A class ID and one other ID below a parent with its own of each.
    const TDefaultClassConfig& child = DefaultConfigOf(ClassOf<TConfigChild>());
    EXPECT_EQ(child.Class(), ClassOf<TConfigChild>());
    EXPECT_EQ(child.ID(), QStringLiteral("ChildID"));
    // Both parent and child set an ID and an other ID. The single ID ends as the child's, but the
    // other IDs are appended, the parent's first because it is applied first.
    EXPECT_EQ(child.OtherIDs(), (QStringList{"OldParentID", "OldChildID"}));
    EXPECT_EQ(child.Priority(), 8);

    // Without attributes of its own a class takes what its ancestors set;
    // what none sets keeps its default, the class's own name for the description.
    const TDefaultClassConfig& grandChild = DefaultConfigOf(ClassOf<TConfigGrandChild>());
    EXPECT_EQ(grandChild.ID(), QStringLiteral("ChildID"));
    EXPECT_EQ(grandChild.OtherIDs(), (QStringList{"OldParentID", "OldChildID"}));
    EXPECT_EQ(grandChild.Description(), QStringLiteral("TConfigGrandChild"));
    EXPECT_EQ(grandChild.Category(), QStringLiteral("Tools"));
    EXPECT_EQ(grandChild.Priority(), 8);
    EXPECT_EQ(grandChild.Color(), QStringLiteral("#FF0000"));

    const TDefaultClassConfig& root = DefaultConfigOf(ClassOf<TConfigRoot>());
    // No class ID is set at the root, so the ID falls back to the class name, just as the
    // description does.
    EXPECT_EQ(root.ID(), QStringLiteral("TConfigRoot"));
    EXPECT_EQ(root.Description(), QStringLiteral("TConfigRoot"));
    EXPECT_TRUE(root.OtherIDs().isEmpty());
    EXPECT_EQ(root.TypeDescription(), QString());
    EXPECT_EQ(root.Priority(), 5);
    EXPECT_EQ(root.FactoryClassAdapterClass(), nullptr);
}

// Read by the thread test alone, so its configuration does not exist yet when the threads ask for
// it.
class TConfigShared : public TConfigRoot
{
    KV_CLASS(TConfigShared, TConfigRoot)
};

KV_DEFINE_CLASS(TConfigShared, [](TClassInfoBuilder<TConfigShared>&) {})

TEST(ClassConfigTest, ConfigurationIsBuiltOnceForAllThreads)
{
    const TClass sharedClass = ClassOf<TConfigShared>();
    std::vector<std::future<const TClassConfig*>> askers;
    for (int i = 0; i < 8; ++i) {
        askers.push_back(std::async(std::launch::async, [sharedClass] {
            // The threads name the configuration class themselves, while the main thread goes
            // through GetClassConfig; both ways must end at the same object.
            return &GetOrCreateClassConfig(sharedClass, GetClassConfigClass(sharedClass));
        }));
    }
    const TClassConfig* first = &DefaultConfigOf(sharedClass);
    // Comparing addresses, not contents, shows that no thread got a second configuration. The get
    // call also raises here what an asker raised.
    for (auto& asker : askers)
        EXPECT_EQ(asker.get(), first);
    EXPECT_EQ(&DefaultConfigOf(sharedClass), first);
}

// ---- a configuration class of its own ----

class TTagAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TTaggedClassConfig : public TDefaultClassConfig
{
    KV_CLASS(TTaggedClassConfig, TDefaultClassConfig)

public:
    using TDefaultClassConfig::TDefaultClassConfig;

    const QStringList& Tags() const { return fTags; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override
    {
        // The inherited handling comes first so that the attributes TDefaultClassConfig knows,
        // such as the category, still take effect. Without this call the category expected from
        // the root would be missing.
        TInherited::HandleAttribute(iAttribute);
        if (const auto* tag = AttributeAs<TTagAttribute>(iAttribute))
            fTags.append(tag->Value());
    }

private:
    QStringList fTags;
};

KV_DEFINE_CLASS(TTaggedClassConfig, [](TClassInfoBuilder<TTaggedClassConfig>&) {})

class TTaggedBase : public TConfigRoot
{
    KV_CLASS(TTaggedBase, TConfigRoot)
};

KV_DEFINE_CLASS(TTaggedBase, [](TClassInfoBuilder<TTaggedBase>& b) { b.Attribute(TTagAttribute(QStringLiteral("base"))); })

class TTagged : public TTaggedBase
{
    KV_CLASS(TTagged, TTaggedBase)
};

KV_DEFINE_CLASS(TTagged, [](TClassInfoBuilder<TTagged>& b) {
    b.Attribute(TTagAttribute(QStringLiteral("first")));
    // Placed between two tags on purpose: the configuration class has to be determined before
    // attributes are applied, or "base" and "first" would be lost to an object that does not
    // collect tags.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TTaggedClassConfig>()));
    b.Attribute(TTagAttribute(QStringLiteral("second")));
})

// Holds its initialisation until the test lets it go.
class TSlowClassConfig : public TDefaultClassConfig
{
    KV_CLASS(TSlowClassConfig, TDefaultClassConfig)

public:
    using TDefaultClassConfig::TDefaultClassConfig;

    // Static because the test never holds the configuration object while it is being made. A
    // promise can be fulfilled once, so InitializeDefaults may run for one object of this class
    // per process.
    static inline std::promise<void> sEntered;
    static inline std::promise<void> sRelease;

protected:
    void InitializeDefaults() override
    {
        TInherited::InitializeDefaults();
        sEntered.set_value();
        // Bounded, so that a test that never releases it ends after ten seconds instead of
        // hanging.
        sRelease.get_future().wait_for(std::chrono::seconds(10));
    }
};

KV_DEFINE_CLASS(TSlowClassConfig, [](TClassInfoBuilder<TSlowClassConfig>&) {})

class TSlowlyConfigured : public TConfigRoot
{
    KV_CLASS(TSlowlyConfigured, TConfigRoot)
};

KV_DEFINE_CLASS(TSlowlyConfigured, [](TClassInfoBuilder<TSlowlyConfigured>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TSlowClassConfig>()));
})

// Creating an object reads its class's configuration: once a thread has
// read it, it reads it again without waiting for a configuration that
// another thread is still making.
TEST(ClassConfigTest, AKnownConfigurationIsReadWithoutWaitingForAnotherOnesCreation)
{
    std::promise<void> firstRead;
    std::promise<void> slowStarted;
    std::promise<bool> readAgain;
    // The order is fixed by the promises: the reader reads once, the slow creation starts and
    // stops halfway, then the reader reads again. The first read has to be on this same thread,
    // since the test is about what a thread has already read.
    std::thread reader([&] {
        const TDefaultClassConfig* first = &DefaultConfigOf(ClassOf<TConfigChild>());
        firstRead.set_value();
        slowStarted.get_future().wait();
        readAgain.set_value(&DefaultConfigOf(ClassOf<TConfigChild>()) == first);
    });
    // The slow creation may not start earlier, or the reader's first read could be the one that
    // has to wait.
    firstRead.get_future().wait();
    auto slow = std::async(std::launch::async, [] { return &DefaultConfigOf(ClassOf<TSlowlyConfigured>()); });
    TSlowClassConfig::sEntered.get_future().wait();
    slowStarted.set_value();
    std::future<bool> again = readAgain.get_future();
    // One second is far below the ten that the slow creation holds out, so a reader that waits for
    // it is reported as not ready.
    const bool readAtOnce = again.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    // Released before anything is checked: a blocked reader can go on only now, and both threads
    // must end before the checks. A failed check then leaves no joinable thread behind, whose
    // destructor would terminate the process.
    TSlowClassConfig::sRelease.set_value();
    slow.get();
    reader.join();
    EXPECT_TRUE(readAtOnce);
    EXPECT_TRUE(again.get());
}

TEST(ClassConfigTest, MostDerivedConfigurationClassWins)
{
    // TTagged also inherits the root's choice of TDefaultClassConfig, but its own attribute is
    // nearer and wins. Its parent TTaggedBase is not affected.
    EXPECT_EQ(GetClassConfigClass(ClassOf<TTagged>()), ClassOf<TTaggedClassConfig>());
    EXPECT_EQ(GetClassConfigClass(ClassOf<TTaggedBase>()), ClassOf<TDefaultClassConfig>());

    const TTaggedClassConfig& tagged = GetClassConfig<TTaggedClassConfig>(ClassOf<TTagged>());
    EXPECT_EQ(&tagged.ClassInfo(), ClassOf<TTaggedClassConfig>());
    // Every attribute of the ancestry, the root's first, each class's in order.
    EXPECT_EQ(tagged.Tags(), (QStringList{"base", "first", "second"}));
    EXPECT_EQ(tagged.Category(), QStringLiteral("Tools"));

    // As a base configuration it still serves; as another class it does not.
    EXPECT_EQ(&DefaultConfigOf(ClassOf<TTagged>()), &tagged);
    // TTaggedBase is configured with TDefaultClassConfig, which is not a TTaggedClassConfig, so
    // the request fails instead of giving a wrongly typed reference.
    EXPECT_THROW(GetClassConfig<TTaggedClassConfig>(ClassOf<TTaggedBase>()), EAssertionFailed);
}

class TUnconfigured
{
    KV_ROOT_CLASS(TUnconfigured)

public:
    virtual ~TUnconfigured() = default;
};

KV_DEFINE_CLASS(TUnconfigured, [](TClassInfoBuilder<TUnconfigured>&) {})

TEST(ClassConfigTest, ClassWithoutConfigurationClassFails)
{
    try {
        GetClassConfigClass(ClassOf<TUnconfigured>());
        FAIL() << "no exception";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Config class not set for TUnconfigured"));
    }
}

// ---- translated texts ----

class TTranslated : public TConfigRoot
{
    KV_CLASS(TTranslated, TConfigRoot)
};

KV_DEFINE_CLASS(TTranslated, [](TClassInfoBuilder<TTranslated>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Sample")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Sample type")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Sample description")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Sample category")));
    b.Attribute(ClassColorAttribute(QStringLiteral("#00FF00")));
})

TEST(ClassConfigTest, DescriptiveTextsAreTranslatedWhenBuilt)
{
    TMarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // The first request for this class has to fall between installing and removing the translator,
    // because the texts are translated while the configuration is built and then kept.
    const TDefaultClassConfig& config = DefaultConfigOf(ClassOf<TTranslated>());
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(config.TypeDescription(), QStringLiteral("xx:Sample type"));
    EXPECT_EQ(config.Description(), QStringLiteral("xx:Sample description"));
    EXPECT_EQ(config.Category(), QStringLiteral("xx:Sample category"));
    // The ID and the color are not texts for display and stay without the "xx:" mark.
    EXPECT_EQ(config.ID(), QStringLiteral("Sample"));
    EXPECT_EQ(config.Color(), QStringLiteral("#00FF00"));
}

// ---- the registry ----

class TFormBase
{
    KV_ROOT_CLASS(TFormBase)

public:
    virtual ~TFormBase() = default;
};
KV_DEFINE_CLASS(TFormBase, [](TClassInfoBuilder<TFormBase>&) {})

class TFormA : public TFormBase
{
    KV_CLASS(TFormA, TFormBase)
};
KV_DEFINE_CLASS(TFormA, [](TClassInfoBuilder<TFormA>&) {})

class TFormB : public TFormBase
{
    KV_CLASS(TFormB, TFormBase)
};
KV_DEFINE_CLASS(TFormB, [](TClassInfoBuilder<TFormB>&) {})

class TFormC : public TFormBase
{
    KV_CLASS(TFormC, TFormBase)
};
KV_DEFINE_CLASS(TFormC, [](TClassInfoBuilder<TFormC>&) {})

class TFormSubA : public TFormA
{
    KV_CLASS(TFormSubA, TFormA)
};
KV_DEFINE_CLASS(TFormSubA, [](TClassInfoBuilder<TFormSubA>&) {})

TEST(ClassRegistryTest, ClassesComeByPriorityThenRegistrationOrder)
{
    TClassRegistry registry;
    registry.RegisterClass(ClassOf<TFormA>(), 10);
    registry.RegisterClass(ClassOf<TFormB>(), 20);
    registry.RegisterClass(ClassOf<TFormC>(), 10);
    // B comes first with 20; A and C share 10 and keep the order in which they were registered.
    EXPECT_EQ(registry.GetClassesByClassType(ClassOf<TFormBase>()),
              (QList<TClass>{ClassOf<TFormB>(), ClassOf<TFormA>(), ClassOf<TFormC>()}));

    // Registered last but with priority 15, it goes between B with 20 and A with 10, so the
    // position is not simply the end.
    registry.RegisterClass(ClassOf<TFormSubA>(), 15);
    struct TRow
    {
        const char* Name;
        TClass ClassType;
        QList<TClass> Classes;
    };
    // A query gives the registered classes that are the asked class or descend from it. TFormBase
    // was never registered itself and so is missing from its own row, and a class with no
    // registered match gives an empty list.
    const TRow rows[] = {
        {"base", ClassOf<TFormBase>(), {ClassOf<TFormB>(), ClassOf<TFormSubA>(), ClassOf<TFormA>(), ClassOf<TFormC>()}},
        {"with descendant", ClassOf<TFormA>(), {ClassOf<TFormSubA>(), ClassOf<TFormA>()}},
        {"leaf", ClassOf<TFormC>(), {ClassOf<TFormC>()}},
        {"not registered", ClassOf<TConfigRoot>(), {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(registry.GetClassesByClassType(row.ClassType), row.Classes);
    }
}

} // namespace
